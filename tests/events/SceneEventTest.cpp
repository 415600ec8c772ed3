/*
 * Checks how scene events are built from a type byte, what the base record writes and reads, and
 * which side prints console lines. Two small event classes serve as subjects, one on the plain
 * base and one on the base that addresses an object. The registered factories, the console text
 * and the server flag are static state, so the fixture resets them before each test and starts it
 * as a client.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "connection/ClientCore.h"
#include "events/EventTargets.h"
#include "events/SceneEvent.h"
#include "platform/services/LogCapture.h"
#include "replication/SceneState.h"

using namespace VantrelSync;

namespace {

class NoteEvent : public SceneEvent {
 public:
  uint8_t volume = 0;
  NoteEvent() : SceneEvent(EventType::Sound) {}
  bool Execute() override { return true; }
};

class ObjectNoteEvent : public EventToGameObject {
 public:
  ObjectNoteEvent() : EventToGameObject(EventType::Anim) {}
  bool Execute() override { return true; }
};

class SceneEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientCore::ResetStatics();
    SceneState::ResetStatics();
    SceneEvent::ResetStatics();
    // Set after the SceneState reset, so that the reset cannot overwrite it.
    SceneState::isServer = false;
  }
  void TearDown() override {
    ClientCore::ResetStatics();
    SceneState::ResetStatics();
  }

  engine::LogCapture log;
};

TEST_F(SceneEventTest, UnknownTypeBytesCreateNothing) {
  struct Case {
    int code;
    const char* named;
  };
  // Code 23 is reported by the name CoreEventsCount, 200 and 255 by their number, and all three
  // must be refused.
  for (const Case c : {Case{23, "CoreEventsCount"}, Case{200, "200"}, Case{255, "255"}}) {
    SCOPED_TRACE(c.code);
    // Without this, an error from an earlier code could count towards the exact total of one
    // below.
    log.Clear();
    EXPECT_EQ(SceneEvent::CreateEvent(static_cast<uint8_t>(c.code)), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, std::string("CreateEvent: unknown event type: ") + c.named), 1u);
  }
}

TEST_F(SceneEventTest, CreateEventMakesAFreshEventFromTheRegisteredFactory) {
  SceneEvent::RegisterFactory(EventType::Sound, [] {
    auto e = std::make_unique<NoteEvent>();
    // The constructor leaves volume at 0, so reading 63 later proves that this factory made the
    // event.
    e->volume = 63;
    return std::unique_ptr<SceneEvent>(std::move(e));
  });
  SceneEvent::Register<ObjectNoteEvent>();

  const std::unique_ptr<SceneEvent> first = SceneEvent::CreateEvent(6);
  const std::unique_ptr<SceneEvent> second = SceneEvent::CreateEvent(6);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both events are still alive here, so different addresses mean two separate objects and not one
  // handed out twice.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->type, 6);
  EXPECT_EQ(dynamic_cast<NoteEvent&>(*first).volume, 63);

  const std::unique_ptr<SceneEvent> anim = SceneEvent::CreateEvent(static_cast<uint8_t>(EventType::Anim));
  ASSERT_NE(dynamic_cast<ObjectNoteEvent*>(anim.get()), nullptr);
  EXPECT_EQ(anim->type, 5);
}

TEST_F(SceneEventTest, KnownCodeWithoutAClassCreatesNothingAndSaysSo) {
  EXPECT_EQ(SceneEvent::CreateEvent(0), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CreateEvent: no class registered for event type: LoadScene"));
  // A known code without a class must not be mistaken for an unknown one, so the other message has
  // to be absent.
  EXPECT_FALSE(log.Contains("unknown event type"));
}

TEST_F(SceneEventTest, BaseRecordIsTheTypeByteAlone) {
  NoteEvent event;
  std::array<uint8_t, 8> buffer{};
  PacketWriter writer(buffer);
  event.Send(writer);
  EXPECT_EQ(std::vector<uint8_t>(writer.Written().begin(), writer.Written().end()), std::vector<uint8_t>{6});
  EXPECT_EQ(event.GetDataSize(), 1);

  const std::array<uint8_t, 2> body{9, 9};
  PacketReader reader(body);
  event.Receive(reader);
  // The two bytes offered stay unread, because the base record has nothing after its type byte.
  EXPECT_EQ(reader.GetBytesRead(), 0u);
}

TEST_F(SceneEventTest, ConsoleLinesNameTheAddressedObjectAndTheRecordSize) {
  NoteEvent plain;
  plain.ConsoleMessage("hello");
  EXPECT_EQ(ClientCore::consoleText, "hello");

  ClientCore::ResetStatics();
  ObjectNoteEvent addressed;
  addressed.obj_id = 42;
  addressed.ConsoleMessage("hello");
  // The plain record is 1 byte, and the addressed one comes to 3.
  EXPECT_EQ(ClientCore::consoleText, "[42]: hello (3 bytes)");
  EXPECT_TRUE(log.Contains("ConsoleMessage: [42]: hello"));
}

TEST_F(SceneEventTest, ConsoleLinesAreWrittenOnlyByTheClient) {
  SceneState::isServer = true;
  ObjectNoteEvent addressed;
  addressed.ConsoleMessage("hello");
  NoteEvent plain;
  plain.ConsoleMessage("hello");
  // A count still at 0 after two messages shows that neither kind of event wrote a line on the
  // server.
  EXPECT_EQ(ClientCore::consoleLine, 0);
}

}  // namespace
