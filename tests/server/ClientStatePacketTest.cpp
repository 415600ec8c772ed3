// The per-frame state packet as the client's own ClientState::WriteState writes it parses back to the
// same fields in every block combination, and every malformed packet is rejected with its reason.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventWorldSize.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/transport/PacketWriter.h"
#include "replication/BitPacker.h"
#include "replication/ClientState.h"
#include "server/ClientStatePacket.h"
#include "support/EngineFixture.h"

namespace {

using devserver::ClientStateFormat;
using devserver::ClientStatePacket;
using devserver::PacketRejection;
using VantrelSync::EventWorldSize;
using Bytes = std::vector<uint8_t>;

// The lossy camera position is coded as a fraction of this box, so its sides of 200, 60 and 200
// set the precision the tests expect per axis.
const engine::Vector3 kWorldMin{-100, -10, -100};
const engine::Vector3 kWorldMax{100, 50, 100};
const engine::Vector3 kCameraPosition{10.25f, 2.5f, -30.75f};

// Offsets in a packet that carries every block: header, settings, lossy camera, FOV/aspect, input with
// both triggers and a touch, then the event count and the first event's type byte.
constexpr size_t kFlagsAt = 4;
// The settings take 12 bytes, with SphericalK in the last four, at offset 8.
constexpr size_t kSettingsAt = 5;
// Adds up to 42. It holds only while all the optional blocks are present and the camera is lossy;
// leaving one out moves the count forward.
constexpr size_t kEventCountAt = 5 + 12 + 12 + 4 + 9;
constexpr size_t kFirstEventAt = kEventCountAt + 1;

// Selects what goes into a test packet; the defaults leave the optional blocks out. The tests use
// designated initializers, which must follow the declaration order, so reordering these fields
// breaks them. In buttons, bits 12 and 13 bring the trigger values along, and bit 14 or 15 the
// touch position.
struct Options {
  bool settings = false;
  bool fovChange = false;
  bool events = false;
  bool disconnect = false;
  bool deltaRefresh = false;
  bool lossless = false;
  uint16_t buttons = 0;
};

// ClientState and EventWorldSize hold static settings that outlive a test, so the fixture resets
// them before and after each one. The world bounds set here must be the ones Format gives the
// parser, or lossy positions would decode to other places.
class ClientStatePacketTest : public test_support::EngineTest {
 protected:
  ClientStatePacketTest() {
    ClientState::ResetStatics();
    EventWorldSize::ResetStatics();
    EventWorldSize::worldMin = kWorldMin;
    EventWorldSize::worldMax = kWorldMax;
  }
  ~ClientStatePacketTest() override {
    ClientState::ResetStatics();
    EventWorldSize::ResetStatics();
  }

  // The client's camera looks back over its shoulder: w < 0, so the client flips the rotation's sign.
  static engine::Quaternion CameraRotation() {
    // A quaternion and its negation are the same orientation, so picking the one with negative w
    // changes the sign only and guarantees that the client has something to flip.
    const engine::Quaternion q = engine::Quaternion::Euler(10, 200, 5);
    return q.w < 0 ? q : engine::Quaternion(-q.x, -q.y, -q.z, -q.w);
  }

  // Fills a client state with known values and returns the bytes WriteState makes of it. Input
  // values are set whatever the options say, so a test can tell a value that was left out from one
  // that was sent.
  Bytes Write(ClientState& state, const Options& o) {
    engine::GameObject* go = engine::GameObject::Create("ClientCamera");
    go->transform()->SetPositionAndRotation(kCameraPosition, CameraRotation());
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetFieldOfView(75);
    camera->SetAspect(1.5f);
    state.SetClientCamera(go);
    // The camera is at 75, so a remembered 60 counts as a change and brings the FOV/aspect block,
    // while 75 leaves it out. The aspect never differs, yet it travels in the same block.
    state.clientCamLastFOV = o.fovChange ? 60.0f : 75.0f;
    state.clientCamLastAspect = 1.5f;
    state.lastGameTimeSent = 10.0;
    // 0.05 after the last send, which is the interframe time the parsed packet must show.
    state.gameTime = 10.05;
    state.clientRoundTripTime = 0.128f;
    state.disconnectRequest = o.disconnect;
    state.compressionDeltaRefresh = o.deltaRefresh;
    ClientState::SendCameraLossless = o.lossless;
    ClientState::globalSettingsChanged = o.settings;
    state.inputState.movement = {0.5f, -1.0f};
    state.inputState.triggerLeft = 0.25f;
    state.inputState.triggerRight = 1.0f;
    state.inputState.touchNow = {0.25f, 0.75f};
    for (int i = 0; i < InputState::ButtonCount; ++i) {
      // Bit i of the mask presses button i, so the mask the parser reports can be compared with
      // the option directly.
      if ((o.buttons >> i) & 1) state.inputState.buttonDown[static_cast<size_t>(i)] = 1.0f;
    }
    if (o.events) {
      auto chat = std::make_unique<VantrelSync::EventChatMessage>();
      // Longer than the 255 characters that arrive, to show that the client cuts the text and the
      // events behind it still parse.
      chat->message = std::string(300, 'c');
      auto nickname = std::make_unique<VantrelSync::EventNickname>();
      nickname->nickname = "Ann";
      auto action = std::make_unique<VantrelSync::EventClientUIAction>();
      action->action = "Follow 3";
      auto away = std::make_unique<VantrelSync::EventPlayerState>();
      away->state = 1;
      state.AddClientEvent(std::move(chat), false);
      state.AddClientEvent(std::move(nickname), false);
      state.AddClientEvent(std::move(action), true);
      state.AddClientEvent(std::move(away), false);
    }
    std::array<uint8_t, 1400> buffer{};
    PacketWriter writer(buffer);
    state.WriteState(writer, true);
    EXPECT_FALSE(writer.HasFailedWrites());
    // Copies the bytes out, because the writer's buffer ends with this call.
    return {writer.Written().begin(), writer.Written().end()};
  }

  // A packet with every block, lossy camera.
  Bytes FullPacket() {
    ClientState state;
    // 0xF000 sets both trigger bits and the touch bits, which gives the input block its full size
    // and makes the offset constants valid.
    return Write(state, {.settings = true, .fovChange = true, .events = true, .buttons = 0xF000});
  }

  // The parser is told the camera form through this format, so the flag must match the
  // SendCameraLossless value the packet was written with.
  static ClientStateFormat Format(bool lossless = false) { return {lossless, kWorldMin, kWorldMax}; }
};

TEST_F(ClientStatePacketTest, ClientPacketsParseBackInEveryBlockCombination) {
  const Options cases[] = {
      {},
      {.settings = true},
      {.fovChange = true},
      {.events = true},
      {.disconnect = true, .deltaRefresh = true},
      {.lossless = true, .buttons = 0x0003},
      {.buttons = 0x3000},  // both triggers, no touch
      {.buttons = 0x8000},  // touch, no triggers
      {.settings = true, .fovChange = true, .events = true, .deltaRefresh = true, .lossless = true, .buttons = 0xF00F},
  };
  // These statics reach the server only in cases that send settings. The fractional 7.9 is
  // deliberate: it arrives as 7.
  ClientState::bitpackFlags = 0x12;
  ClientState::encodingFlags = 0x34;
  ClientState::allowedVisibleObjects = 255;
  ClientState::visibilityClipDistance = 300;
  ClientState::farMaxDeltaFactor = 7.9f;
  ClientState::CameraBackoffDistance = 4;
  ClientState::CameraNearDistance = 2;
  ClientState::SphericalK = 12.5f;
  int caseIndex = 0;
  for (const Options& o : cases) {
    SCOPED_TRACE(caseIndex++);
    // A fresh state per case restarts the numbering, which is why each ordinary packet below has
    // number 1.
    ClientState state;
    const Bytes bytes = Write(state, o);
    ClientStatePacket p;
    ASSERT_EQ(devserver::ParseClientState(bytes, Format(o.lossless), p), PacketRejection::None);

    // A disconnect request takes the place of the packet number as -1.
    EXPECT_EQ(p.packetNumber, o.disconnect ? -1 : 1);
    EXPECT_EQ(p.disconnectRequest(), o.disconnect);
    EXPECT_EQ(p.interframeCode, 127);
    // Times travel as one byte, so the decoded value may be off by one of 255 steps.
    EXPECT_NEAR(p.interframeTime, 0.05f, ClientState::MaxInterframeTime / 255);
    EXPECT_EQ(p.roundTripCode, 127);
    EXPECT_NEAR(p.roundTripTime, 0.128f, ClientState::MaxForecastTime / 255);
    EXPECT_EQ(p.deltaRefresh, o.deltaRefresh);

    ASSERT_EQ(p.settings.has_value(), o.settings);
    if (o.settings) {
      EXPECT_EQ(p.settings->bitpackFlags, 0x12);
      EXPECT_EQ(p.settings->encodingFlags, 0x34);
      EXPECT_EQ(p.settings->allowedVisibleObjects, 255);
      // The distance is scaled to 16 bits over 0 to 1023 and cut, not rounded: 300 * 65535 / 1023
      // is about 19218.5, so the code is 19218.
      EXPECT_EQ(p.settings->visibilityClipCode, static_cast<uint16_t>(300.0f * 65535.0f / 1023.0f));
      EXPECT_NEAR(p.settings->visibilityClipDistance, 300.0f, 1023.0f / 65535.0f);
      EXPECT_EQ(p.settings->farMaxDeltaFactor, 7);
      EXPECT_EQ(p.settings->cameraBackoffDistance, 4);
      EXPECT_EQ(p.settings->cameraNearDistance, 2);
      EXPECT_EQ(p.settings->sphericalK, 12.5f);
    }

    // The client sends the rotation turned to w >= 0: the same orientation as the camera's.
    const engine::Quaternion sent = CameraRotation();
    const engine::Quaternion& got = p.cameraRotation;
    EXPECT_GE(got.w, 0.0f);
    // The absolute dot product of two unit quaternions is 1 when they are the same orientation,
    // whichever sign each has.
    EXPECT_NEAR(std::fabs(sent.x * got.x + sent.y * got.y + sent.z * got.z + sent.w * got.w), 1.0f, 1e-4f);
    EXPECT_EQ(p.cameraLossless, o.lossless);
    if (o.lossless) {
      EXPECT_EQ(p.cameraPosition, kCameraPosition);
      // Lossless floats come back exactly, so the flipped sign can be checked without a tolerance.
      EXPECT_EQ(got.x, -sent.x);
    } else {
      EXPECT_EQ(p.cameraCodes[0], BitPacker::Pack16(kCameraPosition.x, kWorldMin.x, kWorldMax.x));
      // One 16-bit step of the 200 wide axis, about 0.003; y gets a finer one from its range of
      // 60.
      EXPECT_NEAR(p.cameraPosition.x, kCameraPosition.x, 200.0f / 65535);
      EXPECT_NEAR(p.cameraPosition.y, kCameraPosition.y, 60.0f / 65535);
      EXPECT_NEAR(p.cameraPosition.z, kCameraPosition.z, 200.0f / 65535);
    }

    ASSERT_EQ(p.fovAspect.has_value(), o.fovChange);
    if (o.fovChange) {
      EXPECT_NEAR(p.fovAspect->fov, 75.0f, 180.0f / 65535);
      EXPECT_NEAR(p.fovAspect->aspect, 1.5f, 8.0f / 65535);
    }

    EXPECT_EQ(p.input.buttonMask, o.buttons);
    EXPECT_EQ(p.input.movementCodeX, BitPacker::Pack8R(0.5f, 1.0f, 0.5f));
    EXPECT_NEAR(p.input.movement.x, 0.5f, 2.0f / 254);
    EXPECT_EQ(p.input.movement.y, -1.0f);
    // Write sets the left trigger to 0.25 in all cases, but without bit 12 the value isn't sent
    // and must read as 0.
    EXPECT_NEAR(p.input.triggerLeft, (o.buttons & 0x1000) ? 0.25f : 0.0f, 1.0f / 255);
    EXPECT_EQ(p.input.triggerRight, (o.buttons & 0x2000) ? 1.0f : 0.0f);
    EXPECT_EQ(p.input.hasTouch, o.buttons >= 0x4000);
    if (o.buttons >= 0x4000) {
      // Touch has 12 bits per axis and is cut: 0.25 * 4095 = 1023.75 becomes 1023, and 0.75 * 4095
      // = 3071.25 becomes 3071.
      EXPECT_EQ(p.input.touchCodeX, static_cast<uint16_t>(0.25f * 4095));
      EXPECT_EQ(p.input.touchCodeY, static_cast<uint16_t>(0.75f * 4095));
      EXPECT_NEAR(p.input.touch.y, 0.75f, 1.0f / 4095);
    }

    // Must stop here on a mismatch, since the events are indexed below. They are expected in the
    // order Write queued them.
    ASSERT_EQ(p.events.size(), o.events ? 4u : 0u);
    if (o.events) {
      using namespace VantrelSync;
      // The type is asserted before each cast, because a static_cast to the wrong event class
      // would be undefined behaviour.
      ASSERT_EQ(p.events[0]->type, static_cast<uint8_t>(EventType::ChatMessage));
      EXPECT_EQ(static_cast<EventChatMessage&>(*p.events[0]).message, std::string(255, 'c'));
      ASSERT_EQ(p.events[1]->type, static_cast<uint8_t>(EventType::Nickname));
      EXPECT_EQ(static_cast<EventNickname&>(*p.events[1]).nickname, "Ann");
      ASSERT_EQ(p.events[2]->type, static_cast<uint8_t>(EventType::ClientUIAction));
      EXPECT_EQ(static_cast<EventClientUIAction&>(*p.events[2]).action, "Follow 3");
      ASSERT_EQ(p.events[3]->type, static_cast<uint8_t>(EventType::PlayerState));
      EXPECT_EQ(static_cast<EventPlayerState&>(*p.events[3]).state, 1);
    }
  }
}

// The packet announces four events, so a cut at any length leaves something promised but absent,
// and the parser must notice before it reads past the end.
TEST_F(ClientStatePacketTest, EveryTruncationIsTooShort) {
  const Bytes good = FullPacket();
  // Guards the offset constants: if the layout shifts, this byte is no longer the event count of
  // 4.
  ASSERT_EQ(good[kEventCountAt], 4);
  ClientStatePacket p;
  ASSERT_EQ(devserver::ParseClientState(good, Format(), p), PacketRejection::None);
  for (size_t length = 0; length < good.size(); ++length) {
    const Bytes cut(good.begin(), good.begin() + static_cast<long>(length));
    EXPECT_EQ(devserver::ParseClientState(cut, Format(), p), PacketRejection::TooShort) << "length " << length;
  }
}

TEST_F(ClientStatePacketTest, MalformedPacketsAreRejectedWithTheirReason) {
  const Bytes good = FullPacket();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  uint8_t nanBytes[4];
  std::memcpy(nanBytes, &nan, sizeof nanBytes);
  struct Case {
    const char* what;
    // Offset and new value of each byte to overwrite in the good packet.
    std::vector<std::pair<size_t, uint8_t>> bytes;
    PacketRejection reason;
  };
  // The packet number is little-endian, so FE FF is -2; of the negative numbers only -1 has a
  // meaning. A count of 3 leaves the fourth event's bytes over, while 5 runs out of data looking
  // for a fifth. Types 0, 4 and 9 exist but belong to the server, which is a different reason from
  // an unknown type such as 23.
  const std::vector<Case> cases = {
      {"packet number 0", {{0, 0}, {1, 0}}, PacketRejection::BadRequest},
      {"packet number -2", {{0, 0xFE}, {1, 0xFF}}, PacketRejection::BadRequest},
      {"reserved flag bit", {{kFlagsAt, static_cast<uint8_t>(good[kFlagsAt] | 0x10)}}, PacketRejection::BadFlags},
      {"SphericalK NaN",
       {{kSettingsAt + 8, nanBytes[0]},
        {kSettingsAt + 9, nanBytes[1]},
        {kSettingsAt + 10, nanBytes[2]},
        {kSettingsAt + 11, nanBytes[3]}},
       PacketRejection::BadFloat},
      {"more events than a frame queues",
       {{kEventCountAt, ClientStatePacket::MaxEvents + 1}},
       PacketRejection::TooManyEvents},
      {"fewer events than sent", {{kEventCountAt, 3}}, PacketRejection::TrailingBytes},
      {"more events than sent", {{kEventCountAt, 5}}, PacketRejection::TooShort},
      {"load scene from a client", {{kFirstEventAt, 0}}, PacketRejection::ServerEventType},
      {"avatar from a client", {{kFirstEventAt, 4}}, PacketRejection::ServerEventType},
      {"component property from a client", {{kFirstEventAt, 9}}, PacketRejection::ServerEventType},
      {"type 23", {{kFirstEventAt, 23}}, PacketRejection::UnknownEventType},
      {"type 200", {{kFirstEventAt, 200}}, PacketRejection::UnknownEventType},
  };
  ClientStatePacket p;
  for (const Case& c : cases) {
    // Each case patches its own copy, so the damage doesn't add up from one case to the next.
    Bytes bad = good;
    for (const auto& [at, value] : c.bytes) bad[at] = value;
    EXPECT_EQ(devserver::ParseClientState(bad, Format(), p), c.reason) << c.what;
  }

  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_EQ(devserver::ParseClientState(trailing, Format(), p), PacketRejection::TrailingBytes);
}

TEST_F(ClientStatePacketTest, LosslessCameraMustBeFinite) {
  ClientState state;
  Bytes bytes = Write(state, {.lossless = true});
  ClientStatePacket p;
  ASSERT_EQ(devserver::ParseClientState(bytes, Format(true), p), PacketRejection::None);
  const float inf = std::numeric_limits<float>::infinity();
  // Without settings the camera follows the 5 header bytes directly, and x takes the first 4 of
  // it.
  std::memcpy(&bytes[5 + 4], &inf, sizeof inf);  // camera y
  EXPECT_EQ(devserver::ParseClientState(bytes, Format(true), p), PacketRejection::BadFloat);
}

TEST_F(ClientStatePacketTest, GarbageNeverReadsOutsideThePacket) {
  // The sanitizers watch the reads; a random packet may parse, but only to bounded content.
  std::mt19937 random(11);
  ClientStatePacket p;
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 0 to 95, so empty packets and ones shorter than the header occur too.
    Bytes noise(random() % 96);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    // Clearing the high flag bits in about half the packets removes the reserved 0x10, so more of
    // them get past the flag check to the later blocks. The modulo keeps the index inside packets
    // shorter than five bytes: with 3 bytes it touches index 1.
    if (!noise.empty() && (random() & 1)) noise[kFlagsAt % noise.size()] &= 0x0F;
    // Chosen independently of the noise, so both camera forms are tried on arbitrary bytes.
    const bool lossless = (random() & 1) != 0;
    if (devserver::ParseClientState(noise, Format(lossless), p) == PacketRejection::None) {
      EXPECT_LE(p.events.size(), ClientStatePacket::MaxEvents);
    }
  }
}

}  // namespace
