/*
 * Covers the fields shared by events aimed at a component: a two-byte object id, then one byte for
 * the component. Plain tests run readers and writers over small arrays, while the fixture tests
 * bind an event to components of a real game object. Binding fills in an index and an offset, and
 * Send adds the two to form the component byte. The last test finds reflected properties and
 * methods by the hash of their names.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "events/EventTargets.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Collider.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using namespace VantrelSync;

namespace {

// Adds no fields of its own, so its record is the bare 4 bytes: type 20 (ComponentEnable), object
// id and component.
class TargetEvent : public EventToComponent {
 public:
  TargetEvent() : EventToComponent(EventType::ComponentEnable) {}
  bool Execute() override { return true; }
};

std::vector<uint8_t> SentBy(const SceneEvent& event) {
  std::array<uint8_t, 16> buffer{};
  PacketWriter writer(buffer);
  event.Send(writer);
  // Checked on each send, so GetDataSize cannot drift from what Send writes.
  EXPECT_EQ(writer.Length(), static_cast<size_t>(event.GetDataSize()));
  return {writer.Written().begin(), writer.Written().end()};
}

// The id is low + 256 * high, read as signed: 0x34 + 256 * 0x12 = 4660. With 00 80 the top bit is
// set, which gives -32768.
TEST(EventTargetsTest, ObjectIdIsLowByteThenHighByte) {
  struct Case {
    uint8_t low;
    uint8_t high;
    int16_t id;
  };
  for (const Case c :
       {Case{0x34, 0x12, 4660}, Case{0xFF, 0xFF, -1}, Case{0xFE, 0x1F, 8190}, Case{0x00, 0x80, -32768}}) {
    SCOPED_TRACE(c.id);
    const std::array<uint8_t, 2> bytes{c.low, c.high};
    PacketReader reader(bytes);
    EXPECT_EQ(ReceiveObjectId(reader), c.id);
    EXPECT_FALSE(reader.HasFailedReads());

    std::array<uint8_t, 2> out{};
    PacketWriter writer(out);
    SendObjectId(writer, c.id);
    EXPECT_EQ(out, bytes);
  }
}

TEST(EventTargetsTest, ObjectIdCutShortKeepsTheLowByteAndFails) {
  const std::array<uint8_t, 1> bytes{0x34};
  PacketReader reader(bytes);
  // The missing high byte counts as 0, so the result looks like a normal id, 52. A caller can tell
  // the difference only from HasFailedReads.
  EXPECT_EQ(ReceiveObjectId(reader), 0x34);
  EXPECT_TRUE(reader.HasFailedReads());
}

TEST(EventTargetsTest, RecordsCarryTypeIdAndComponentByte) {
  // The type byte is absent because Receive expects it to have been consumed already; SentBy below
  // shows it in front again.
  const std::array<uint8_t, 3> body{0x34, 0x12, 7};
  PacketReader reader(body);
  TargetEvent event;
  event.Receive(reader);
  EXPECT_EQ(event.obj_id, 4660);
  EXPECT_EQ(event.component_idx, 7);
  EXPECT_EQ(reader.GetBytesRead(), 3u);
  EXPECT_EQ(SentBy(event), (std::vector<uint8_t>{20, 0x34, 0x12, 7}));
}

// The sum wraps within one byte: 0 - 1 gives 255, 255 + 1 gives 0, and 2 - 258 = -256 gives 0 too.
// The event's own index stays as it was; the offset is applied only to the byte sent.
TEST(EventTargetsTest, ComponentByteAddsTheOffsetModulo256) {
  struct Case {
    uint8_t index;
    int32_t offset;
    uint8_t sent;
  };
  for (const Case c : {Case{3, -1, 2}, Case{0, -1, 255}, Case{5, 0, 5}, Case{255, 1, 0}, Case{2, -258, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.index) << " " << c.offset);
    TargetEvent event;
    event.obj_id = 9;
    event.component_idx = c.index;
    event.client_idx_offset = c.offset;
    EXPECT_EQ(SentBy(event), (std::vector<uint8_t>{20, 9, 0, c.sent}));
  }
}

class EventTargetsBindTest : public test_support::EngineTest {};

// Each Rigidbody or HingeJoint at or before the target lowers the offset by one. The AudioSource
// has index 4 with two such components ahead of it, so its offset is -2 and the byte sent would be
// 2. The order of the AddComponent calls fixes the indices, with Transform at 0. "Collider" finds
// the BoxCollider through its base type.
TEST_F(EventTargetsBindTest, RigidBodiesAndHingeJointsUpToTheTargetLowerTheOffset) {
  engine::GameObject* door = engine::GameObject::Create("Door");
  door->AddComponent<engine::Rigidbody>();    // 1
  door->AddComponent<engine::BoxCollider>();  // 2
  door->AddComponent<engine::HingeJoint>();   // 3
  door->AddComponent<engine::AudioSource>();  // 4

  struct Case {
    const char* type;
    uint8_t index;
    int32_t offset;
  };
  for (const Case c : {Case{"Transform", 0, 0}, Case{"Rigidbody", 1, -1}, Case{"BoxCollider", 2, -1},
                       Case{"Collider", 2, -1}, Case{"HingeJoint", 3, -2}, Case{"AudioSource", 4, -2}}) {
    SCOPED_TRACE(c.type);
    TargetEvent event;
    // A leftover offset must be replaced, not added to.
    event.client_idx_offset = 17;
    ASSERT_TRUE(event.BindComponent(door, c.type));
    EXPECT_EQ(event.component_idx, c.index);
    EXPECT_EQ(event.client_idx_offset, c.offset);
  }
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "BindComponent"));
}

TEST_F(EventTargetsBindTest, MissingComponentIsLoggedAndNotBound) {
  engine::GameObject* door = engine::GameObject::Create("Door");
  door->AddComponent<engine::BoxCollider>();
  TargetEvent event;
  event.component_idx = 6;
  EXPECT_FALSE(event.BindComponent(door, "AudioSource"));
  // The count of 2 is the Transform plus the BoxCollider. A failed bind leaves the component index
  // at its earlier value, so the return value has to be checked.
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "BindComponent: Component AudioSource not found on Door searched: 2"));
  EXPECT_EQ(event.component_idx, 6);
  EXPECT_EQ(event.client_idx_offset, 0);
}

TEST_F(EventTargetsBindTest, ConsoleLineNamesTheObjectAndTheRecordSize) {
  // Console text is static, so it is cleared first for the exact comparison and again at the end
  // for later tests.
  ClientCore::ResetStatics();
  SceneState::isServer = false;
  TargetEvent event;
  event.obj_id = -1;
  event.ConsoleMessage("EnableComponent: component == null!");
  EXPECT_EQ(ClientCore::consoleText, "[-1]: EnableComponent: component == null! (4 bytes)");
  ClientCore::ResetStatics();
  SceneState::ResetStatics();
}

}  // namespace

namespace {

TEST(EventTargetsTest, MembersAreFoundByTheHashOfTheirNames) {
  using test_support::DerivedSample;
  using test_support::Sample;
  const engine::TypeInfo& derived = DerivedSample::StaticType();

  struct PropertyCase {
    const char* name;
    const engine::TypeInfo& declaredBy;
  };
  for (const PropertyCase& c : {PropertyCase{"extra", derived}, PropertyCase{"speed", Sample::StaticType()},
                                PropertyCase{"instances", Sample::StaticType()}}) {
    SCOPED_TRACE(c.name);
    // Looking up through the derived type also finds members declared on its base; declaringType
    // tells which of the two it was.
    const engine::PropertyInfo* found = FindPropertyByHash(derived, NameHash(c.name));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), c.name);
    EXPECT_EQ(&found->declaringType(), &c.declaredBy);
  }
  // The hash depends on case, so "Speed" does not find "speed".
  EXPECT_EQ(FindPropertyByHash(derived, NameHash("Speed")), nullptr);

  struct MethodCase {
    const char* name;
    size_t arguments;
    bool found;
  };
  // A method matches only if both the name hash and the argument count agree: "Add" is found with
  // 2 arguments but not with 1. "speed" is a property, so the method lookup passes over it.
  for (const MethodCase& c :
       {MethodCase{"Add", 2, true}, MethodCase{"Add", 1, false}, MethodCase{"Fail", 0, true},
        MethodCase{"Twice", 1, true}, MethodCase{"Rename", 0, false}, MethodCase{"speed", 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.name << "/" << c.arguments);
    const engine::MethodInfo* method = FindMethodByHash(derived, NameHash(c.name), c.arguments);
    EXPECT_EQ(method != nullptr, c.found);
    if (method) {
      EXPECT_EQ(method->name(), c.name);
    }
  }
}

}  // namespace
