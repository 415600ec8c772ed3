#pragma once
// Builds server state packets byte by byte, in wire order, for tests, fuzz seeds and benchmarks.
// Each call appends one section; nothing is checked, so malformed packets are as easy to write as
// good ones. A typical packet:
//
//   StatePacketBuilder b;
//   b.Header(echo, frame).NoEvents().Replaced({}).ObjectsInView(1).Flags(kFloatsBitpack, kOrigin)
//       .OriginProjection(0, 0, 0).EntryFloats(5, {1, 2, 3}, {0, 0, 0}).EndOfEntries().End();
//   PacketReader reader(b.bytes());

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/math/Vector3.h"

namespace test_support {

class StatePacketBuilder {
 public:
  // Stage byte of a state packet.
  static constexpr uint8_t kStateStage = 6;
  // Ends the event list.
  static constexpr uint8_t kEndOfEvents = 255;
  // Ends the object entries.
  static constexpr uint16_t kEndOfEntries = 0xFFFF;

  // Bitpack flags.
  static constexpr uint8_t kPos12 = 0, kPos14 = 1, kPos16 = 2, kPos32 = 3;
  static constexpr uint8_t kRS8 = 0, kRS10 = 4, kRS12 = 8, kRS16 = 12, kRS32 = 16;
  static constexpr uint8_t kCompressDelta = 32;
  static constexpr uint8_t kSendVisibility = 128;
  // Float positions and rotations, no flag byte per entry: the simplest entries to write by hand.
  static constexpr uint8_t kFloatsBitpack = kPos32 | kRS32;
  // Encoding flags.
  static constexpr uint8_t kOrigin = 0, kOriginInverse = 1, kNDC = 2, kSpherical = 3;
  static constexpr uint8_t kQuatRaw = 0, kQuatArcSin = 4, kQuatSmallest = 8;
  static constexpr uint8_t kPackX = 16;

  // Stage 6, the echoed client packet number, the server frame and the player count.
  StatePacketBuilder& Header(int16_t echo, int32_t frame, uint16_t players = 1) {
    Byte(kStateStage);
    Short(echo);
    Int(frame);
    return UShort(players);
  }

  // Event records (each a type byte and its body) followed by the list's end byte.
  StatePacketBuilder& Events(std::span<const uint8_t> records) { return Bytes(records).Byte(kEndOfEvents); }
  StatePacketBuilder& NoEvents() { return Byte(kEndOfEvents); }

  StatePacketBuilder& Replaced(std::initializer_list<int16_t> ids) {
    Byte(static_cast<uint8_t>(ids.size()));
    for (const int16_t id : ids) Short(id);
    return *this;
  }

  // 0 ends a well-formed packet right here.
  StatePacketBuilder& ObjectsInView(uint8_t count) { return Byte(count); }
  StatePacketBuilder& Flags(uint8_t bitpack, uint8_t encoding) { return Byte(bitpack).Byte(encoding); }

  // Only when the bitpack flags carry kSendVisibility.
  StatePacketBuilder& Visibility(float farthest, float lookAtX, float lookAtZ, float lookAtClipDistanceSq,
                                 std::initializer_list<int16_t> gridCells) {
    Float(farthest);
    Float(lookAtX);
    Float(lookAtZ);
    Float(lookAtClipDistanceSq);
    Byte(static_cast<uint8_t>(gridCells.size()));
    for (const int16_t cell : gridCells) Short(cell);
    return *this;
  }

  // The projecting camera: position and the x, y, z of its rotation (w is rebuilt by the client).
  StatePacketBuilder& NdcProjection(const engine::Vector3& position, const engine::Vector3& rotationXYZ) {
    Float(position.x);
    Float(position.y);
    Float(position.z);
    Float(rotationXYZ.x);
    Float(rotationXYZ.y);
    return Float(rotationXYZ.z);
  }
  StatePacketBuilder& OriginProjection(int16_t ox, int16_t oy, int16_t oz) { return Short(ox).Short(oy).Short(oz); }

  // One entry as raw bytes after its id word (bits 0-11 the id, 12-15 extra position bits).
  StatePacketBuilder& Entry(uint16_t idWord, std::span<const uint8_t> body) { return UShort(idWord).Bytes(body); }
  StatePacketBuilder& Entry(uint16_t idWord, std::initializer_list<uint8_t> body) {
    return Entry(idWord, std::span<const uint8_t>(body.begin(), body.size()));
  }
  // A full entry under kFloatsBitpack without delta compression, for an object that is not scalable
  // (the avatar's entry has this layout too).
  StatePacketBuilder& EntryFloats(uint16_t id, const engine::Vector3& position, const engine::Vector3& rotationXYZ) {
    UShort(id);
    Float(position.x);
    Float(position.y);
    Float(position.z);
    Float(rotationXYZ.x);
    Float(rotationXYZ.y);
    return Float(rotationXYZ.z);
  }
  // The same for a scalable object.
  StatePacketBuilder& EntryFloats(uint16_t id, const engine::Vector3& position, const engine::Vector3& rotationXYZ,
                                  float scale) {
    return EntryFloats(id, position, rotationXYZ).Float(scale);
  }

  StatePacketBuilder& EndOfEntries() { return UShort(kEndOfEntries); }
  // The end marker "END"; EndMarker('E', 'N', 'X') writes a damaged one.
  StatePacketBuilder& End() { return EndMarker('E', 'N', 'D'); }
  StatePacketBuilder& EndMarker(char c0, char c1, char c2) {
    return Byte(static_cast<uint8_t>(c0)).Byte(static_cast<uint8_t>(c1)).Byte(static_cast<uint8_t>(c2));
  }

  // Little-endian primitives.
  StatePacketBuilder& Byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  StatePacketBuilder& Short(int16_t value) { return UShort(static_cast<uint16_t>(value)); }
  StatePacketBuilder& UShort(uint16_t value) {
    Byte(static_cast<uint8_t>(value & 0xFF));
    return Byte(static_cast<uint8_t>(value >> 8));
  }
  StatePacketBuilder& Int(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    UShort(static_cast<uint16_t>(bits & 0xFFFF));
    return UShort(static_cast<uint16_t>(bits >> 16));
  }
  StatePacketBuilder& Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
  StatePacketBuilder& Bytes(std::span<const uint8_t> raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace test_support
