// The worked examples of docs/protocol.md, byte for byte: each is built with the client's own writer or
// read by the client's own receiver. The hex text is the document's; change both together.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientStateSetProperty.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentEnableWithPosition.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventComponentSetPropertyProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventRegistration.h"
#include "events/EventResetFrameCount.h"
#include "events/EventResyncTime.h"
#include "events/EventSound.h"
#include "events/EventSoundStop.h"
#include "events/EventTimeScale.h"
#include "events/EventWorldSize.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/transport/LittleEndian.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using VantrelSync::SceneEvent;

// Sets the time step behind the expected velocities: frames 100 and 101 lie 1/25 s = 0.04 s apart,
// so a ball that moves 0.0235 along x between them must show a velocity of about 0.5867.
constexpr int kServerFrameRate = 25;
// The example world: two balls and an avatar, ids 0 to 2.
constexpr int32_t kMovingObjects = 3;
// Also the index of the avatar in the moving-object list, so it must stay below kMovingObjects.
constexpr int16_t kAvatar = 2;
// The world box of the world-size example, over which the camera and sound positions are quantised.
const Vector3 kWorldMin(-100, 0, -100);
const Vector3 kWorldMax(100, 50, 100);

// White space runs as one space, so an example may wrap across lines in the document.
std::string Collapsed(std::string_view text) {
  // A space is added only after some other character, which drops leading white space, and the
  // single trailing one that can remain is removed at the end. " 0F |\n 02 " becomes "0F | 02".
  std::string out;
  for (const char c : text) {
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // takes for bytes above 0x7F in UTF-8 text.
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The file is read and collapsed once, on first use, and shared by all the tests of the process.
// If it cannot be opened the text stays empty, and every example is then reported as not found.
const std::string& Document() {
  static const std::string text = [] {
    std::ifstream file(std::string(VANTREL_TEST_RESOURCES) + "/../docs/protocol.md");
    std::stringstream content;
    content << file.rdbuf();
    return Collapsed(content.str());
  }();
  return text;
}

// The bytes of an example, which must stand in the document as written here: pairs of hex digits, with
// spaces and "|" between fields.
std::vector<uint8_t> Documented(std::string_view text) {
  // The lookup compares the separators too, so a "|" moved in only one of the two places fails
  // here even though the bytes are equal. A miss is recorded without stopping, and the bytes are
  // still decoded for the caller.
  EXPECT_NE(std::string::npos, Document().find(Collapsed(text))) << "not in docs/protocol.md: " << text;
  std::vector<uint8_t> bytes;
  std::string digits;
  for (const char c : text) {
    // Whatever is not a hex digit is skipped without ending a pair, so only the digits and their
    // order decide the bytes. Words must not be put into an example: their letters a to f would be
    // read as digits.
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) continue;
    digits += c;
    if (digits.size() == 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(digits, nullptr, 16)));
      digits.clear();
    }
  }
  // A digit left without a partner means a nibble is missing somewhere, and the pairs after that
  // point have been read shifted.
  EXPECT_TRUE(digits.empty()) << "odd number of hex digits in " << text;
  return bytes;
}

std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  // Room for two digits, a space and the terminating zero.
  char pair[4];
  for (const uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", b);
    text += pair;
  }
  return text;
}

void ExpectDocumented(std::string_view documented, std::span<const uint8_t> actual) {
  // Both sides are printed in one uniform form before they are compared, so the field separators
  // drop out and a failure shows the two packets as readable hex instead of byte vectors.
  EXPECT_EQ(Hex(Documented(documented)), Hex(actual));
}

// The document prints decoded values with four decimals.
template <class V>
void ExpectNear(const V& expected, const V& actual) {
  // Half a unit of the fourth decimal: a printed 0.5867 stands for anything from 0.58665 to
  // 0.58675.
  constexpr float kPrinted = 0.00005f;
  EXPECT_NEAR(expected.x, actual.x, kPrinted);
  EXPECT_NEAR(expected.y, actual.y, kPrinted);
  EXPECT_NEAR(expected.z, actual.z, kPrinted);
  // The branch is chosen at compile time, because Vector3 has no w and an ordinary if would not
  // compile for it.
  if constexpr (std::is_same_v<V, Quaternion>) {
    EXPECT_NEAR(expected.w, actual.w, kPrinted);
  }
}

// Much of the receiver's state is static and would carry over from one test to the next, so the
// constructor puts it back to a known start. Event classes are registered here because records are
// turned into objects by their type byte, and the world box is set because positions are quantised
// over it and the WorldSize record is written from it.
class ProtocolDocumentExamplesTest : public test_support::EngineTest {
 protected:
  ProtocolDocumentExamplesTest() {
    test_support::ResetReceiverStatics();
    VantrelSync::RegisterEventClasses();
    engine::PlayerPrefs::Open(":memory:");
    SceneState::isServer = false;
    VantrelSync::EventWorldSize::worldMin = kWorldMin;
    VantrelSync::EventWorldSize::worldMax = kWorldMax;
  }

  // A receiver as the client has it when the packets start to arrive; events are listed, not executed.
  void StartReceiver(HandshakeStage stage) {
    // The stage decides how the receiver takes the first packet, so a test can begin in the middle
    // of the handshake. It must then supply by hand whatever the skipped stages would have set up.
    state.handshakeStage = stage;
    receiver = std::make_unique<SceneStateClient>(kServerFrameRate, &state, nullptr);
    receiver->inspectEvent = [this](const SceneEvent& e) {
      events.push_back(e.type);
      // The avatar is copied out, so that its fields can be checked after the receiver has
      // finished with the event.
      if (const auto* avatar = dynamic_cast<const VantrelSync::EventAvatar*>(&e)) receivedAvatar = *avatar;
    };
  }

  // Looks the packet up in the document and feeds it to the receiver as if it had just arrived.
  // The result is the receiver's own: true for the handshake and state packets below, false for a
  // terminal stage.
  bool Receive(std::string_view documented) {
    const std::vector<uint8_t> bytes = Documented(documented);
    PacketReader reader(bytes);
    return receiver->OnClientReceiveState(reader, true);
  }

  static const PredictPosRotScale& Object(size_t id) { return SceneStateClient::visibleObjectsState[id]; }

  ClientState state;
  std::unique_ptr<SceneStateClient> receiver;
  std::vector<uint8_t> events;
  VantrelSync::EventAvatar receivedAvatar;
};

TEST_F(ProtocolDocumentExamplesTest, HelloPacket) {
  // The 64-bit id travels low byte first, so the low half 0x000004D2 appears as D2 04 00 00 and
  // the high half 0x0A000001 follows as 01 00 00 0A.
  state.SetPlayerID(0x0A000001000004D2);  // 1234@10.0.0.1
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestPlayer;
  std::array<uint8_t, 1400> buffer{};
  PacketWriter writer(buffer);
  state.WriteHello(writer, {{"HandshakeType", "A"}, {"Nickname", "Ann"}});
  // The writer sends this build's version; the example is for version 1.2.3.
  little_endian::Store(buffer.data() + 6, ClientState::VersionToUInt("1.2.3"));

  ExpectDocumented(
      "00 00 | 56 4E 54 52 | 03 08 10 00 | 00 | D2 04 00 00 | 01 00 00 0A | 02 |"
      " 0D 48 61 6E 64 73 68 61 6B 65 54 79 70 65 | 01 41 |"
      " 08 4E 69 63 6B 6E 61 6D 65 | 03 41 6E 6E",
      writer.Written());
}

TEST_F(ProtocolDocumentExamplesTest, ClientStatePacket) {
  engine::GameObject* cameraObject = engine::GameObject::Create("ClientCamera");
  auto* lens = cameraObject->AddComponent<engine::Camera>();
  // 60 degrees is a third of 180 and goes out as a third of 65535: 0x5555.
  lens->SetFieldOfView(60);
  lens->SetAspect(16.0f / 9.0f);
  // Each axis is a fraction of the world box times 65535: x is at 100/200, giving 0x7FFF, y at
  // 10/50, giving 0x3333, and z at 80/200, giving 0x6666.
  cameraObject->transform()->SetPosition(Vector3(0, 10, -20));
  // Only x, y and z are sent, with 0x7FFF standing for zero. x becomes 32767 + 0.2588 * 32767 =
  // 41247 = 0xA11F, sent as 1F A1.
  cameraObject->transform()->SetRotation(Quaternion(0.25881904f, 0, 0, 0.96592583f));  // 30 degrees down
  state.SetClientCamera(cameraObject);
  // The first packet after the avatar stage, one frame of 1/60 s into the new clock.
  state.gameTime = 1.0 / 60.0;
  state.clientRoundTripTime = 0.05f;
  // Each axis takes one byte with 7F as the centre, so 0 is sent as 7F and 1 as FE.
  state.inputState.movement = {0, 1};
  state.inputState.buttonDown[0] = 1;
  // Buttons are packed as bits, lowest first: button 0 gives 01 in the first byte and button 12 is
  // bit 4 of the second, 10.
  state.inputState.buttonDown[12] = 1;
  state.inputState.triggerLeft = 0.5f;
  auto chat = std::make_unique<VantrelSync::EventChatMessage>();
  chat->message = "hi";
  // The queued event closes the packet as 0F 02 68 69, the same record that EventRecords checks on
  // its own.
  state.AddClientEvent(std::move(chat), false);

  std::array<uint8_t, 1400> buffer{};
  PacketWriter writer(buffer);
  state.WriteState(writer, false);

  ExpectDocumented(
      "01 00 | 2A | 31 | 06 | FF 7F 33 33 66 66 1F A1 FF 7F FF 7F | 55 55 E3 38 |"
      " 7F FE 01 10 7F | 01 0F 02 68 69",
      writer.Written());
  engine::Object::DestroyImmediate(cameraObject);
}

TEST_F(ProtocolDocumentExamplesTest, HandshakeMessages) {
  // One receiver runs through all the stages, so the messages depend on each other and their order
  // must not change.
  StartReceiver(HandshakeStage::MovingObjectList);
  struct Step {
    const char* message;
    HandshakeStage stageAfter;
  };
  // The first byte of a message is its stage. A list then gives how many entries are still to come
  // and how many this message holds: 3 and 2, then 1 and 1. The stage moves on only when none
  // remain, which is why the first message leaves it unchanged. An empty list still needs its
  // message to move on.
  const Step steps[] = {
      {"00 | 03 00 | 02 00 | 0B 8F 6D 06 | 70 1A C6 63", HandshakeStage::MovingObjectList},
      {"00 | 01 00 | 01 00 | EB 0B C2 B7", HandshakeStage::StationaryObjectList},
      {"01 | 00 00 | 00 00", HandshakeStage::PersistentEvents},
      {"02 | 01 00 | 01 00 | 13 00 00 C8 C2 00 00 00 00 00 00 C8 C2 00 00 C8 42 00 00 48 42 00 00 C8 42",
       HandshakeStage::Avatar},
      {"03 | 04 02 00 03 00 D2 04 00 00 01 00 00 0A 00 00 00 00 00 00 00 00 00 00 94 C1"
       " 00 00 00 00 00 00 00 00 00 00 00 00 00",
       HandshakeStage::LastAnimations},
      {"04 | 00 00 | 00 00", HandshakeStage::Nicknames},
      {"05 | 00 00 | 00 00", HandshakeStage::Completed},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.message);
    EXPECT_TRUE(Receive(step.message));
    EXPECT_EQ(step.stageAfter, state.handshakeStage);
  }

  EXPECT_EQ(kMovingObjects, SceneState::movingObjectsCount);
  // Names arrive as hashes only, and an object's id is its place in the list counted across
  // messages: the single entry of the second message gets id 2.
  const auto& ids = *SceneState::mapServerIds;
  EXPECT_EQ(0, ids.at(NameHash("Balls/Ball_0")));
  EXPECT_EQ(1, ids.at(NameHash("Balls/Ball_1")));
  EXPECT_EQ(kAvatar, ids.at(NameHash("Avatars/Avatar_0")));
  EXPECT_EQ(kWorldMin, VantrelSync::EventWorldSize::worldMin);
  EXPECT_EQ(kWorldMax, VantrelSync::EventWorldSize::worldMax);
  EXPECT_EQ(kAvatar, receivedAvatar.avatarID);
  EXPECT_EQ(3, receivedAvatar.clientID);
  EXPECT_EQ(0x0A000001000004D2u, receivedAvatar.playerID);
  EXPECT_EQ(Vector3(0, 0, -18.5f), receivedAvatar.pos);
  // The rotation arrives as twelve zero bytes. The w of 1 is not on the wire and has to be
  // restored by the receiver.
  EXPECT_EQ(Quaternion::identity(), receivedAvatar.rot);
  EXPECT_EQ(0, receivedAvatar.clientUIMode);
  EXPECT_EQ(3, state.clientID);  // the avatar stage starts the session over for this client id
  EXPECT_EQ(0, state.packetNumber);
}

TEST_F(ProtocolDocumentExamplesTest, TerminalStage) {
  StartReceiver(HandshakeStage::Nicknames);
  // The stage byte is the whole message. The stage is stored even though the call returns false,
  // so the reason can be read from the state afterwards.
  EXPECT_FALSE(Receive("0A"));
  EXPECT_EQ(HandshakeStage::ServerDisconnected_ServerFull, state.handshakeStage);
}

TEST_F(ProtocolDocumentExamplesTest, StatePacketsAndObjectEntries) {
  StartReceiver(HandshakeStage::Completed);
  // The handshake is skipped here, so the object count, the list and the avatar's id are set as
  // its messages would have left them.
  SceneState::movingObjectsCount = kMovingObjects;
  SceneState::movingObjects.resize(kMovingObjects);
  SceneState::movingObjects[kAvatar].allowScale = true;
  state.avatarID = kAvatar;

  // After the stage byte come frame 100 and the player count, then the events up to FF, an empty
  // replaced list, the number of objects in view, the flags and the origin (10, 0, -20) as 16-bit
  // integers. The entries end with the id FF FF, and the packet with the letters END.
  EXPECT_TRUE(
      Receive("06 | 01 00 | 64 00 00 00 | 02 00 | 0F 02 68 69 | FF | 00 | 03 | 2A | 08 | 0A 00 00 00 EC FF |"
              " 00 00 DE 3F 81 7F 80 FF 7F FF 2B ED FF 03 10 |"
              " 01 00 06 FF 6B 3F 80 7F 8C |"
              " 02 00 DE 00 00 00 00 00 00 00 00 00 00 94 C1 FF 7F FF 7F FF 7F 00 10 |"
              " FF FF | 45 4E 44"));
  EXPECT_EQ(std::vector<uint8_t>{static_cast<uint8_t>(VantrelSync::EventType::ChatMessage)}, events);
  EXPECT_EQ(100, receiver->frameCount);
  EXPECT_EQ(2, SceneState::playerCount);
  ExpectNear(Vector3(12.5001f, 1.0000f, -20), Object(0).posB);
  ExpectNear(Quaternion(0, 0.4997f, 0, 0.8662f), Object(0).rotB);
  EXPECT_EQ(1.0f, Object(0).lastScale);
  ExpectNear(Vector3(-30.0012f, 0.5000f, 5.0008f), Object(1).posB);
  // Compared exactly, unlike the balls: the avatar's position is sent as full floats in world
  // coordinates, so nothing is lost to quantisation.
  EXPECT_EQ(Vector3(0, 0, -18.5f), Object(kAvatar).posB);
  EXPECT_EQ(Quaternion::identity(), Object(kAvatar).rotB);
  EXPECT_EQ(1.0f, Object(kAvatar).lastScale);

  // This packet can only be read after the one before it, whose entries are the base for its
  // deltas. Ball 0 shrinks from 15 bytes to 6, and ball 1, which has not changed, to 3. The avatar
  // is sent in full again.
  EXPECT_TRUE(
      Receive("06 | 02 00 | 65 00 00 00 | 02 00 | FF | 00 | 03 | 2A | 08 | 0A 00 00 00 EC FF |"
              " 00 E0 F9 03 D2 E7 |"
              " 01 00 00 |"
              " 02 00 DE 00 00 00 00 00 00 00 00 00 00 90 C1 FF 7F FF 7F FF 7F 00 10 |"
              " FF FF | 45 4E 44"));
  EXPECT_EQ(101, receiver->frameCount);
  ExpectNear(Vector3(12.5235f, 1.0000f, -20.0156f), Object(0).posB);
  // The change in position over one server frame of 0.04 s: -0.0156 / 0.04 gives about -0.39 along
  // z.
  ExpectNear(Vector3(0.5867f, 0, -0.3906f), Object(0).vel);
  ExpectNear(Quaternion(0, 0.5736f, 0, 0.8192f), Object(0).rotB);
  EXPECT_EQ(1.0f, Object(0).lastScale);
  EXPECT_EQ(0.0f, Object(0).scaleVel);
  ExpectNear(Vector3(-30.0012f, 0.5000f, 5.0008f), Object(1).posB);
  // An entry without changes keeps the old position and must bring the velocity to zero, or the
  // ball would drift on between packets.
  EXPECT_EQ(Vector3::zero(), Object(1).vel);
  EXPECT_EQ(Vector3(0, 0, -18), Object(kAvatar).posB);

  // Entries have no length of their own, so a misread one would put the rest of the packet out of
  // step, which the receiver reports in the log.
  EXPECT_FALSE(log.Contains("ERROR"));
  EXPECT_FALSE(log.Contains("WARNING"));
  EXPECT_FALSE(state.compressionDeltaRefresh);
}

struct EventExample {
  const char* name;
  const char* hex;
  std::function<std::unique_ptr<SceneEvent>()> make;
};

template <class T>
std::unique_ptr<SceneEvent> Make(const std::function<void(T&)>& fill) {
  // T has to be named by the caller, since it cannot be deduced from a generic lambda. The lambda
  // sees the concrete type, while the caller gets the base class.
  auto e = std::make_unique<T>();
  fill(*e);
  return e;
}

TEST_F(ProtocolDocumentExamplesTest, EventRecords) {
  using namespace VantrelSync;
  // The first byte of each record is its event type, running from 00 to 16 in hex without gaps.
  // Strings are preceded by a length byte, and numbers are sent low byte first.
  const EventExample examples[] = {
      {"LoadScene", "00 | 09 44 65 6D 6F 57 6F 72 6C 64",
       [] { return Make<EventLoadScene>([](auto& e) { e.scene_name = "DemoWorld"; }); }},
      {"InstantiatePrefabPool", "01 | 04 42 61 6C 6C | 03 00",
       [] {
         return Make<EventInstantiatePrefabPool>([](auto& e) {
           e.prefab = "Ball";
           e.count = 3;
         });
       }},
      {"InstantiatePrefab", "02 | 04 42 61 6C 6C | 06 42 61 6C 6C 5F 39",
       [] {
         return Make<EventInstantiatePrefab>([](auto& e) {
           e.prefab = "Ball";
           e.name = "Ball_9";
         });
       }},
      {"ResyncTime", "03 | 28", [] { return Make<EventResyncTime>([](auto& e) { e.delay_ms = 40; }); }},
      {"Avatar",
       "04 | 02 00 | 03 00 | D2 04 00 00 | 01 00 00 0A | 00 00 00 00 00 00 00 00 00 00 94 C1 |"
       " 00 00 00 00 00 00 00 00 00 00 00 00 | 00",
       [] {
         return Make<EventAvatar>([](auto& e) {
           e.avatarID = kAvatar;
           e.clientID = 3;
           e.playerID = 0x0A000001000004D2;
           e.pos = Vector3(0, 0, -18.5f);
           e.rot = Quaternion::identity();
           e.clientUIMode = 0;
         });
       }},
      {"Anim", "05 | 07 00 | 02",
       [] {
         return Make<EventAnim>([](auto& e) {
           e.obj_id = 7;
           e.anim_id = 2;
         });
       }},
      {"Sound", "06 | 07 00 | 04 00 | BF | 00 00 FF 7F FF FF",
       [] {
         return Make<EventSound>([](auto& e) {
           e.obj_id = 7;
           e.clip_id = 4;
           e.volume_loop = 0xBF;
           // Quantised over the world box: the lower edge gives 00 00, the middle of the height FF
           // 7F and the upper edge FF FF.
           e.pos = Vector3(-100, 25, 100);
         });
       }},
      {"SoundStop", "07 | 07 00", [] { return Make<EventSoundStop>([](auto& e) { e.obj_id = 7; }); }},
      {"Material", "08 | 07 00 | 01",
       [] {
         return Make<EventMaterial>([](auto& e) {
           e.obj_id = 7;
           e.material_id = 1;
         });
       }},
      {"ComponentSetProperty", "09 | 07 00 | 02 | 8D 73 12 CC | 03 41 6E 6E",
       [] {
         return Make<EventComponentSetProperty>([](auto& e) {
           e.obj_id = 7;
           e.component_idx = 2;
           // Properties and methods are named on the wire by a four-byte hash, so both ends must
           // hash the same spelling.
           e.property_hash = NameHash("text");
           e.value = "Ann";
         });
       }},
      {"ComponentSetPropertyProperty",
       "0A | 07 00 | 01 | 43 0A C2 B6 | 0B 32 35 35 3B 30 3B 30 3B 32 35 35 | 31 16 04 BA",
       [] {
         return Make<EventComponentSetPropertyProperty>([](auto& e) {
           e.obj_id = 7;
           e.component_idx = 1;
           e.property_hash = NameHash("material");
           e.value = "255;0;0;255";
           // Sent after the value, not next to the first hash.
           e.property2_hash = NameHash("color");
         });
       }},
      {"ComponentInvokeMethod", "0B | 07 00 | 03 | F6 56 C9 0B",
       [] {
         return Make<EventComponentInvokeMethod>([](auto& e) {
           e.obj_id = 7;
           e.component_idx = 3;
           e.method_hash = NameHash("Open");
         });
       }},
      {"ComponentInvokeMethodWithArgs", "0C | 07 00 | 03 | 91 0F D9 20 | 03 32 2E 35",
       [] {
         return Make<EventComponentInvokeMethodWithArgs>([](auto& e) {
           e.obj_id = 7;
           e.component_idx = 3;
           e.method_hash = NameHash("SetSpeed");
           // Arguments and property values travel as text: 2.5 is the three characters 32 2E 35.
           e.args = "2.5";
         });
       }},
      {"ClientUIAction", "0D | 04 4A 6F 69 6E",
       [] { return Make<EventClientUIAction>([](auto& e) { e.action = "Join"; }); }},
      {"ClientStateSetProperty", "0E | 44 90 AD A8 | 01 33",
       [] {
         return Make<EventClientStateSetProperty>([](auto& e) {
           e.property_hash = NameHash("clientUIMode");
           e.value = "3";
         });
       }},
      {"ChatMessage", "0F | 02 68 69", [] { return Make<EventChatMessage>([](auto& e) { e.message = "hi"; }); }},
      {"PlayerState", "10 | 01", [] { return Make<EventPlayerState>([](auto& e) { e.state = 1; }); }},
      {"Nickname", "11 | 03 41 6E 6E", [] { return Make<EventNickname>([](auto& e) { e.nickname = "Ann"; }); }},
      {"ResetFrameCount", "12", [] { return Make<EventResetFrameCount>([](auto&) {}); }},
      {"WorldSize", "13 | 00 00 C8 C2 00 00 00 00 00 00 C8 C2 | 00 00 C8 42 00 00 48 42 00 00 C8 42",
       [] { return Make<EventWorldSize>([](auto&) {}); }},
      {"ComponentEnable", "14 | 07 00 | 02 | FF",
       [] {
         return Make<EventComponentEnable>([](auto& e) {
           e.obj_id = 7;
           e.component_idx = 2;
           // True is sent as FF, not 01.
           e.value = true;
         });
       }},
      {"ComponentEnableWithPosition", "15 | 07 00 | 02 | FF | 00 00 80 3F 00 00 00 40 00 00 40 40",
       [] {
         return Make<EventComponentEnableWithPosition>([](auto& e) {
           e.obj_id = 7;
           e.component_idx = 2;
           e.value = true;
           // Three full floats, where Sound sends its position in 16 bits per axis.
           e.pos = Vector3(1, 2, 3);
         });
       }},
      {"TimeScale", "16 | 00 00 00 3F", [] { return Make<EventTimeScale>([](auto& e) { e.timeScale = 0.5f; }); }},
  };
  for (const EventExample& example : examples) {
    SCOPED_TRACE(example.name);
    const std::unique_ptr<SceneEvent> built = example.make();
    EXPECT_EQ(EventTypeName(built->type), example.name);
    // Ample room: the longest record here, Avatar, takes 38 bytes.
    std::array<uint8_t, 300> buffer{};
    PacketWriter writer(buffer);
    built->Send(writer);
    ExpectDocumented(example.hex, writer.Written());
    // The announced size includes the type byte, so ResetFrameCount, which has no fields, still
    // counts 1.
    EXPECT_EQ(built->GetDataSize(), static_cast<int32_t>(writer.Length()));

    // The receiver reads the same record back to the same fields.
    const std::vector<uint8_t> record = Documented(example.hex);
    PacketReader reader(record);
    // The type byte is consumed here to choose the class, so Receive starts at the first field.
    const std::unique_ptr<SceneEvent> read = SceneEvent::CreateEvent(reader.ReadByte());
    // An assertion that ends the test, because the lines below use the pointer.
    ASSERT_NE(nullptr, read);
    read->Receive(reader);
    EXPECT_FALSE(reader.HasFailedReads());
    // Every byte must be used up: in a packet, the next event's type is read from wherever this
    // one stops.
    EXPECT_EQ(record.size(), reader.GetBytesRead());
    // The buffer can be reused because the first record has already been compared. Writing the
    // received event out again checks its fields without a separate comparison for each type.
    PacketWriter again(buffer);
    read->Send(again);
    ExpectDocumented(example.hex, again.Written());
  }
}

}  // namespace
