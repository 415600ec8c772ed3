// A round restart seen through the receiver: the server's frame count starts again while the client clock
// stands a whole round ahead. The objects of the new round must be placed where the server puts them, not
// extrapolated by their velocity over the length of the old round.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "events/EventRegistration.h"
#include "events/EventType.h"
#include "events/VantrelSyncTransform.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/StatePacketBuilder.h"

namespace {

using engine::Vector3;
using test_support::StatePacketBuilder;
using VantrelSync::EventType;

constexpr int kServerRate = 25;
// The old round ends here, after five minutes of server frames.
constexpr int32_t kRoundEndFrame = 7500;
// Frames of the old round the client sees, enough for its clock to settle.
constexpr int32_t kOldRoundFrames = 100;
// Frames of the new round: well past the 27 packets after which large offsets resynchronise anyway.
constexpr int32_t kNewRoundFrames = 75;
constexpr double kDelay = 0.05;
// The client clock runs up to a server frame behind or a quarter frame ahead of the newest entry.
constexpr float kFramesOfTravel = 1.5f;
constexpr float kFloatSlack = 0.01f;

struct Mover {
  Vector3 start;
  Vector3 velocity;  // world units per server second
};
const std::array<Mover, 2> kMovers{{{{-50, 0, 20}, {2, 0, 0}}, {{0, 1, 10}, {0, 0, -1.5f}}}};

// Where a mover is at a frame of its round: each round starts the track over.
Vector3 MoverAt(size_t i, int32_t frame) {
  return kMovers[i].start + kMovers[i].velocity * (static_cast<float>(frame) / kServerRate);
}

class RoundRestartTest : public test_support::EngineTest {
 protected:
  RoundRestartTest() {
    test_support::ResetReceiverStatics();
    VantrelSync::RegisterEventClasses();
    SceneStateClient::logFirstFrame = false;
    engine::GameObject* camera = engine::GameObject::Create("ClientCamera");
    camera->AddComponent<engine::Camera>();
    receiver = std::make_unique<SceneStateClient>(kServerRate, &cs, camera);
    for (size_t i = 0; i < kMovers.size(); ++i) {
      engine::GameObject* obj = engine::GameObject::Create("Mover" + std::to_string(i));
      objects.push_back(obj);
      ids.push_back(obj->AddComponent<VantrelSync::VantrelSyncTransform>()->objId);
    }
    SceneState::loadedScene = true;
    cs.handshakeStage = HandshakeStage::Completed;
  }

  std::vector<uint8_t> StatePacket(int32_t frame, const std::vector<uint8_t>& events) const {
    StatePacketBuilder b;
    b.Header(0, frame).Events(events).Replaced({});
    b.ObjectsInView(static_cast<uint8_t>(kMovers.size()))
        .Flags(StatePacketBuilder::kFloatsBitpack, StatePacketBuilder::kOrigin)
        .OriginProjection(0, 0, 0);
    for (size_t i = 0; i < kMovers.size(); ++i)
      b.EntryFloats(static_cast<uint16_t>(ids[i]), MoverAt(i, frame), {0, 0, 0}, 1.0f);
    b.EndOfEntries().End();
    return b.bytes();
  }

  // Plays the old round's last frames and the new round's first ones, 1/25 s apart, the new round's first
  // packet carrying `restartEvents`, and checks every placement once an object has entries of the new round.
  void PlayThroughRestart(const std::vector<uint8_t>& restartEvents) {
    std::multimap<double, std::vector<uint8_t>> inFlight;
    double sentAt = 0;
    for (int32_t f = kRoundEndFrame - kOldRoundFrames; f <= kRoundEndFrame; ++f, sentAt += 1.0 / kServerRate)
      inFlight.emplace(sentAt + kDelay, StatePacket(f, {}));
    const double restartArrives = sentAt + kDelay;
    for (int32_t f = 1; f <= kNewRoundFrames; ++f, sentAt += 1.0 / kServerRate)
      inFlight.emplace(sentAt + kDelay, StatePacket(f, f == 1 ? restartEvents : std::vector<uint8_t>{}));

    int checked = 0, misplaced = 0;
    float worst = 0;
    for (double now = 0; !inFlight.empty(); now += kFrame) {
      Frame();
      ClientCore::timeFrameStart = static_cast<float>(now);
      while (!inFlight.empty() && inFlight.begin()->first <= now) {
        PacketReader reader(inFlight.begin()->second);
        ASSERT_TRUE(receiver->OnClientReceiveState(reader, true));
        inFlight.erase(inFlight.begin());
      }
      // What the client core does each frame.
      cs.gameTime += engine::Time::deltaTime();
      receiver->StartFrame(cs);
      receiver->SyncMovingObjects(cs, static_cast<float>(cs.gameTime - SceneState::gameTime));
      if (now < restartArrives) continue;

      const int32_t frame = receiver->frameCount;
      for (size_t i = 0; i < kMovers.size(); ++i) {
        // Until its first entry of the new round an object is left where it was.
        if (SceneStateClient::visibleObjectsState[static_cast<size_t>(ids[i])].currentFrame > frame) continue;
        ++checked;
        const float error = (objects[i]->transform()->position() - MoverAt(i, frame)).magnitude();
        worst = std::max(worst, error);
        if (error > kMovers[i].velocity.magnitude() * kFramesOfTravel / kServerRate + kFloatSlack) ++misplaced;
      }
    }
    EXPECT_GT(checked, kNewRoundFrames) << "the new round's objects were placed";
    EXPECT_EQ(misplaced, 0) << "placements off by up to " << worst;
    EXPECT_FALSE(log.Contains("LargeDeltaFrames")) << "the clock followed the restart at once";
  }

  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
  std::vector<engine::GameObject*> objects;
  std::vector<int16_t> ids;
};

TEST_F(RoundRestartTest, TheClientResynchronisesByItselfWhenTheFrameCountIsReset) {
  PlayThroughRestart({static_cast<uint8_t>(EventType::ResetFrameCount)});
}

// As the dev server restarts a round: a time resynchronisation follows the reset.
TEST_F(RoundRestartTest, AResyncFromTheServerAfterTheResetKeepsThePlacements) {
  PlayThroughRestart(
      {static_cast<uint8_t>(EventType::ResetFrameCount), static_cast<uint8_t>(EventType::ResyncTime), 0});
}

}  // namespace
