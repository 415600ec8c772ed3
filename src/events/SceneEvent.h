#pragma once
// The replicated event record: one type byte and a body. Servers send them inside state packets and the
// handshake; the client sends a few of its own (chat, nickname, interface actions, player state).
//
// Concrete events derive from SceneEvent (or EventToGameObject / EventToComponent, EventTargets.h),
// set their type code in their constructor, override GetDataSize, Receive and Send for their body, and
// Execute, where the event changes the client's scene.
//
// CreateEvent builds events through a table of factories, one per type code, filled by
// RegisterFactory / Register<T>() when the game starts (objects of a static library that only register
// themselves would be dropped by the linker, so registration is an explicit call). A class whose
// received records start from other values than its default constructor gives (a sound's volume, a
// template's activation) registers a factory that sets them.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "events/EventType.h"
#include "events/EventValueText.h"
#include "events/WireString.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"

namespace VantrelSync {

class SceneEvent {
 public:
  using EventType = VantrelSync::EventType;
  using Factory = std::unique_ptr<SceneEvent> (*)();

  // Log switches of the tools panel.
  static inline bool logRPC = false;         // invoke-method events
  static inline bool logProperties = false;  // property, enable and client-state property events
  static inline bool logAnims = false;       // animation events
  static inline bool logSounds = false;      // sound, sound-stop and material events

  // The EventType code of the concrete class.
  uint8_t type;
  // In-use marker of EventPool: an entry above 0 is in use.
  int32_t refCount = 0;

  explicit SceneEvent(EventType eventType) : type(static_cast<uint8_t>(eventType)) {}
  virtual ~SceneEvent() = default;

  // Bytes Send writes, the type byte included.
  virtual int32_t GetDataSize() const { return 1; }
  // Reads the body; the caller has already read the type byte to choose the class.
  virtual void Receive(PacketReader& reader) { (void)reader; }
  // Writes the type byte, then the body.
  virtual void Send(PacketWriter& writer) const { writer.WriteByte(type); }
  // true: done with (also after a failure that was reported); false: the target is not there yet, keep
  // the event and execute it again later.
  virtual bool Execute() = 0;

  // One console line about this event; events addressed to an object prefix its id.
  virtual void ConsoleMessage(std::string_view message) const;

  // A fresh event of the class with that code, fields at their defaults; nothing (and an error log) for
  // a code without one.
  static std::unique_ptr<SceneEvent> CreateEvent(uint8_t eventType);

  static void RegisterFactory(EventType eventType, Factory factory);
  // Registers T under the code its default constructor sets.
  template <class T>
  static void Register() {
    RegisterFactory(static_cast<EventType>(T().type), [] { return std::unique_ptr<SceneEvent>(new T()); });
  }

  // Clears the log switches; the factory table stays (it describes the program, not a session).
  static void ResetStatics();

 private:
  static inline std::array<Factory, static_cast<size_t>(EventType::CoreEventsCount)> factories{};
};

}  // namespace VantrelSync
