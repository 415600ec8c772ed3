// A minute of a 25 Hz server feeding a 60 Hz client over a jittery, lossy link, all on the manual
// clock: the client clock must settle behind the server clock and stay there, and the moving objects
// must be placed where they are at the client clock, moving smoothly and jumping only when replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/VantrelSyncTransform.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/transport/PacketReader.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/StatePacketBuilder.h"

namespace {

using engine::Vector3;
using test_support::StatePacketBuilder;

constexpr int kServerRate = 25;
constexpr double kDuration = 60.0;
// The server has been running a while: its clock is far from the client's at connection.
constexpr int32_t kFirstFrame = 5000;
// The server's first frame goes out half a second into the run.
constexpr double kServerStart = 0.5;
// One-way latency floor, and the uniform spread added to it per packet.
constexpr double kBaseDelay = 0.03;
constexpr double kJitter = 0.04;
constexpr double kLoss = 0.02;
constexpr uint32_t kSeed = 20261222;

// Requirements.
constexpr double kSyncWithin = 10.0;
// The client clock's true offset from its target: what a measurement would read on average, known here
// from the link's delays.
constexpr double kClockLimit = 0.005;
// The trimmed mean of 16 offsets spread over 57 ms (40 ms of jitter, 17 ms of frame quantisation) has a
// sampling deviation of about 4 ms by itself: with the clock on target it leaves +-5 ms in about a fifth
// of the windows. Over the run it must average out, and no window may stray beyond four deviations.
constexpr float kMeanAverageLimit = 0.001f;
constexpr float kMeanLimit = 0.016f;
// After synchronisation the clock moves by at most 1 ms per nudge.
constexpr double kNudgeAllowance = 0.001;
// Rounding of float positions a few hundred units from the origin.
constexpr float kFloatSlack = 0.001f;

struct Mover {
  Vector3 start;
  Vector3 velocity;  // world units per server second
};
const std::array<Mover, 3> kMovers{{
    {{-100, 0, 50}, {5, 0, 0}},
    {{0, 2, 30}, {0, 0, 3}},
    {{10, 0, 40}, {-2, 0, 2}},
}};

// The object is replaced by one on a track shifted by `offset` from that server frame on; the id goes
// into that frame's replaced list only.
struct Replacement {
  size_t mover;
  int32_t frame;
  Vector3 offset;
};
const std::array<Replacement, 2> kReplacements{{
    {2, kFirstFrame + 750, {-60, 0, 40}},
    {1, kFirstFrame + 1125, {30, 0, -20}},
}};

double SecondsOf(int32_t frame) { return (frame - kFirstFrame) / static_cast<double>(kServerRate); }

// Where mover i is at server time `seconds` after the first frame, on the track it follows from server
// frame `trackFrame` on.
Vector3 MoverAt(size_t i, double seconds, int32_t trackFrame) {
  Vector3 p = kMovers[i].start + kMovers[i].velocity * static_cast<float>(seconds);
  for (const Replacement& r : kReplacements)
    if (r.mover == i && trackFrame >= r.frame) p = p + r.offset;
  return p;
}

class ReceiverSimulationTest : public test_support::EngineTest {
 protected:
  ReceiverSimulationTest() {
    test_support::ResetReceiverStatics();
    SceneStateClient::logFirstFrame = false;

    engine::GameObject* camera = engine::GameObject::Create("ClientCamera");
    camera->AddComponent<engine::Camera>();
    receiver = std::make_unique<SceneStateClient>(kServerRate, &cs, camera);
    for (size_t i = 0; i < kMovers.size(); ++i) {
      engine::GameObject* obj = engine::GameObject::Create("Mover" + std::to_string(i));
      objects.push_back(obj);
      // Registers the object as a moving one.
      ids.push_back(obj->AddComponent<VantrelSync::VantrelSyncTransform>()->objId);
    }
    SceneState::loadedScene = true;
    cs.handshakeStage = HandshakeStage::Completed;
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int16_t>(i));
  }

  // Full float entries for every mover, without delta compression.
  std::vector<uint8_t> StatePacket(int32_t frame) const {
    StatePacketBuilder b;
    b.Header(0, frame).NoEvents();
    const Replacement* replaced = nullptr;
    for (const Replacement& r : kReplacements)
      if (r.frame == frame) replaced = &r;
    if (replaced)
      b.Replaced({ids[replaced->mover]});
    else
      b.Replaced({});
    b.ObjectsInView(static_cast<uint8_t>(kMovers.size()))
        .Flags(StatePacketBuilder::kFloatsBitpack, StatePacketBuilder::kOrigin)
        .OriginProjection(0, 0, 0);
    for (size_t i = 0; i < kMovers.size(); ++i)
      b.EntryFloats(static_cast<uint16_t>(ids[i]), MoverAt(i, SecondsOf(frame), frame), {0, 0, 0}, 1.0f);
    b.EndOfEntries().End();
    return b.bytes();
  }

  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
  std::vector<engine::GameObject*> objects;
  std::vector<int16_t> ids;
};

TEST_F(ReceiverSimulationTest, ClockSettlesAndObjectsMoveSmoothlyOverJitterAndLoss) {
  std::mt19937 random(kSeed);
  std::uniform_real_distribution<double> jitter(0.0, kJitter);
  std::bernoulli_distribution lost(kLoss);
  std::multimap<double, std::vector<uint8_t>> inFlight;
  int32_t nextFrame = kFirstFrame;
  int packetsLost = 0;
  // A replaced mark travels in one packet. When that packet is lost, the object's next entry cannot be
  // told from motion and it glides across the jump: that entry is reported, not held to smoothness.
  std::array<int32_t, kMovers.size()> glidingEntry;
  glidingEntry.fill(-1);
  std::array<bool, kMovers.size()> markLost{};
  int glideFrames = 0;
  float glide = 0;

  double now = 0;
  double syncedAt = -1;
  int32_t resetsAtSync = 0;
  int lostSync = 0, resyncs = 0, meanOutside = 0, syncedFrames = 0, nudges = 0;
  int tooFast = 0, misplaced = 0, jumpsChecked = 0, jumpsOff = 0;
  float worstMean = 0, worstMove = 0, worstPlacement = 0;
  double worstNudge = 0, worstClock = 0, meanSum = 0;
  std::array<Vector3, kMovers.size()> previous{};
  std::array<bool, kMovers.size()> previousDisturbed{};
  bool havePrevious = false;

  while (now < kDuration) {
    Frame();
    now += kFrame;
    ClientCore::timeFrameStart = static_cast<float>(now);

    for (; kServerStart + SecondsOf(nextFrame) <= now; ++nextFrame) {
      const double arrival = kServerStart + SecondsOf(nextFrame) + kBaseDelay + jitter(random);
      if (lost(random)) {
        ++packetsLost;
        for (const Replacement& r : kReplacements)
          if (r.frame == nextFrame) markLost[r.mover] = true;
        continue;
      }
      for (size_t i = 0; i < kMovers.size(); ++i)
        if (markLost[i] && glidingEntry[i] < 0) glidingEntry[i] = nextFrame;
      inFlight.emplace(arrival, StatePacket(nextFrame));
    }
    while (!inFlight.empty() && inFlight.begin()->first <= now) {
      PacketReader reader(inFlight.begin()->second);
      EXPECT_TRUE(receiver->OnClientReceiveState(reader, true));
      inFlight.erase(inFlight.begin());
    }

    // What the client core does each frame.
    cs.gameTime += engine::Time::deltaTime();
    const double beforeStart = cs.gameTime;
    receiver->StartFrame(cs);
    const double nudge = cs.gameTime - beforeStart;
    if (receiver->framesReceived == 0 || now - receiver->timeLastServerStateReceived > 0.3) continue;
    receiver->SyncMovingObjects(cs, static_cast<float>(cs.gameTime - SceneState::gameTime));

    if (syncedAt < 0 && receiver->syncAcquired) {
      syncedAt = now;
      resetsAtSync = receiver->jitterWindowResetCount;
    }
    const bool synced = syncedAt >= 0;
    if (synced) {
      if (!receiver->syncAcquired) ++lostSync;
      if (receiver->jitterWindowResetCount != resetsAtSync) ++resyncs;
      ++syncedFrames;
      meanSum += ClientStats::clockSyncDelta;
      worstMean = std::max(worstMean, std::fabs(ClientStats::clockSyncDelta));
      if (std::fabs(ClientStats::clockSyncDelta) > 0.005f) ++meanOutside;
      // A packet waits the base delay, half the jitter and half a client frame on average.
      const double serverClock = kFirstFrame / static_cast<double>(kServerRate) + (now - kServerStart);
      const double expectedOffset = SceneStateClient::JitterWindowOffset * SceneState::interframeTime + cs.gameTime -
                                    serverClock + kBaseDelay + kJitter / 2 + kFrame / 2;
      worstClock = std::max(worstClock, std::fabs(expectedOffset));
      if (nudge != 0) {
        ++nudges;
        worstNudge = std::max(worstNudge, std::fabs(nudge));
      }
    }

    // The client clock in the server's seconds since the first frame.
    const double shownAt = cs.gameTime - kFirstFrame / static_cast<double>(kServerRate);
    for (size_t i = 0; i < kMovers.size(); ++i) {
      const PredictPosRotScale& st = SceneStateClient::visibleObjectsState[static_cast<size_t>(ids[i])];
      const Vector3 position = objects[i]->transform()->position();
      const float move = (position - previous[i]).magnitude();
      const bool gliding = st.currentFrame == glidingEntry[i];
      if (gliding) {
        ++glideFrames;
        glide = std::max(glide, move);
      }
      if (synced && st.firstFrame) {
        // A new track starts where its first entry puts it, without gliding there.
        ++jumpsChecked;
        if ((position - MoverAt(i, SecondsOf(st.currentFrame), st.currentFrame)).magnitude() > kFloatSlack) ++jumpsOff;
      }
      const bool disturbed = st.firstFrame || gliding;
      if (synced && havePrevious && !disturbed && !previousDisturbed[i]) {
        const float speed = kMovers[i].velocity.magnitude();
        worstMove = std::max(worstMove, move / (speed * static_cast<float>(kFrame)));
        if (move > speed * static_cast<float>(kFrame + kNudgeAllowance) + kFloatSlack) ++tooFast;
        const float error = (position - MoverAt(i, shownAt, st.currentFrame)).magnitude();
        worstPlacement = std::max(worstPlacement, error);
        if (error > kFloatSlack) ++misplaced;
      }
      previous[i] = position;
      previousDisturbed[i] = disturbed;
    }
    havePrevious = true;
  }

  const double averageMean = syncedFrames > 0 ? meanSum / syncedFrames : 0;
  std::printf(
      "simulation: %d packets, %d lost, %d late skipped; synced at %.2f s; after that %d nudges (largest %.4f s), "
      "clock within %.4f s of its target, trimmed mean averaging %.5f s, worst %.4f s, beyond 5 ms in %d of %d "
      "frames; moves at most %.3f x a frame's travel (%d too fast), placement within %.5f (%d off), "
      "%d jump frames (%d off); replacement marks lost: %d, glide up to %.2f per frame over %d frames\n",
      nextFrame - kFirstFrame, packetsLost, receiver->unstableFrames, syncedAt, nudges, worstNudge, worstClock,
      averageMean, worstMean, meanOutside, syncedFrames, worstMove, tooFast, worstPlacement, misplaced, jumpsChecked,
      jumpsOff, static_cast<int>(std::count(markLost.begin(), markLost.end(), true)), glide, glideFrames);

  ASSERT_GE(syncedAt, 0) << "never synchronised";
  EXPECT_LE(syncedAt, kSyncWithin);
  EXPECT_EQ(lostSync, 0);
  EXPECT_EQ(resyncs, 0);
  EXPECT_LE(worstClock, kClockLimit);
  EXPECT_LE(std::fabs(averageMean), kMeanAverageLimit);
  EXPECT_LE(worstMean, kMeanLimit);
  EXPECT_LE(worstNudge, kNudgeAllowance + 1e-9);
  EXPECT_EQ(tooFast, 0);
  EXPECT_EQ(misplaced, 0);
  EXPECT_GT(jumpsChecked, 0);
  EXPECT_EQ(jumpsOff, 0);
  EXPECT_EQ(receiver->outOfOrderFrames, 0);
  // Every packet decoded in step, and every object placed.
  for (const char* report : {"ReceiveState ERROR", "ReceiveState WARNING", "HasFailedReads", "SyncMovingObjects:"})
    EXPECT_FALSE(log.Contains(report)) << report;
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
}

}  // namespace
