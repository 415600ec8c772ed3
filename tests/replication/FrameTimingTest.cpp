/*
 * Steps SceneStateClient::StartFrame through simulated server frames and checks how it corrects
 * the client clock: by snaps after a start, by larger moves until the first synchronisation, by 1
 * ms steps afterwards, and by a resync when the offset stays too large. The fixture puts the
 * client clock at a chosen offset before each measurement, so a correction made in one does not
 * carry into the next, and window fills follow from the number of measurements. Much of the state
 * is static. Tables whose rows need a fresh start therefore call Restart first, then Settle where
 * a synchronised receiver is needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/Time.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

constexpr int kServerRate = 25;
// Normal spacing of state packets at 25 Hz.
constexpr float kGap = 0.04f;
// Spacing of a late packet (above the 0.16 s limit).
constexpr float kLateGap = 0.2f;

// Holds one receiver and the client state it works on, with counters that play the server's part.
class FrameTimingTest : public test_support::EngineTest {
 protected:
  // StartFrame does nothing before the handshake is completed, so the stage is set here. Restart
  // leaves cs alone: a value a test writes there, such as frameCount, lasts across the rows of a
  // table.
  FrameTimingTest() {
    HUDUI::ResetStatics();
    SpawnRoot::ResetStatics();
    cs.handshakeStage = HandshakeStage::Completed;
    Restart();
  }

  // A fresh receiver on a fresh connection, for each case of a table.
  void Restart() {
    // The old receiver goes before the statics are reset, so nothing its destructor does to them
    // can outlast the reset. The new one is built on the clean statics.
    receiver = nullptr;
    test_support::ResetReceiverStatics();
    engine::Time::SetTimeScale(1.0f);
    log.Clear();
    receiver = std::make_unique<SceneStateClient>(kServerRate, &cs, nullptr);
    // StartFrame is also inert without a loaded scene, so this must be set again after each reset.
    SceneState::loadedScene = true;
    frame = 100;
    arrival = 0;
  }

  // The client clock that gives offset d.
  static double ClockFor(float d) {
    // Offset 0 is the target, which lies JitterWindowOffset server frames behind the server's
    // time. A positive d puts the client clock ahead of the target, and correcting it needs a
    // negative move.
    return SceneState::gameTime -
           static_cast<double>(SceneStateClient::JitterWindowOffset * SceneState::interframeTime) +
           static_cast<double>(d);
  }

  // One client frame in which a new server frame has arrived `gap` seconds after the previous one and the
  // client clock stands at offset d. Returns how far StartFrame moved the client clock.
  double Measure(float d, float gap = kGap) {
    Frame();
    ++frame;
    receiver->frameCount = frame;
    // The first frame after Restart is 101, at 101 / 25 = 4.04 s. Server time advances 0.04 s per
    // measurement whatever the gap, which changes only the arrival time.
    SceneState::gameTime = frame / static_cast<double>(kServerRate);
    arrival += gap;
    receiver->timeLastServerStateReceived = arrival;
    // Placing the clock anew each time discards earlier corrections, so repeated calls with one d
    // feed the window a constant offset.
    cs.gameTime = ClockFor(d);
    const double before = cs.gameTime;
    receiver->StartFrame(cs);
    return cs.gameTime - before;
  }

  void MeasureMany(int count, float d) {
    for (int i = 0; i < count; ++i) Measure(d);
  }

  // The three initial snaps and a full window on target.
  void Settle() {
    MeasureMany(3 + 8, 0.0f);
    // A failed ASSERT returns from Settle only; the calling test runs on.
    ASSERT_TRUE(receiver->syncAcquired);
  }

  // The receiver keeps a pointer to cs. Members are destroyed in reverse order, so cs must stay
  // declared before receiver to outlive it.
  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
  int32_t frame = 100;
  float arrival = 0;
};

TEST_F(FrameTimingTest, OnTargetSettlesAfterThreeSnapsAndEightOffsetsThenWidensWindow) {
  // The first three measurements snap the clock onto the target wherever it stood.
  for (float d : {0.25f, -0.5f, 0.125f}) {
    // The returned move is a difference of two doubles and gets a tolerance. The clock itself must
    // equal the target exactly.
    EXPECT_NEAR(Measure(d), -d, 1e-7);
    EXPECT_EQ(cs.gameTime, ClockFor(0.0f));
  }
  EXPECT_EQ(receiver->jitterWindowResetCount, 3);
  // Snaps record no offset, so the window is still empty and needs eight more measurements.
  EXPECT_EQ(receiver->deltaFrameCount, 0);

  MeasureMany(7, 0.0f);
  EXPECT_FALSE(receiver->syncAcquired);
  EXPECT_EQ(receiver->currentJitterWindowFrames(), 8);

  Measure(0.0f);
  EXPECT_TRUE(receiver->syncAcquired);
  EXPECT_TRUE(ClientStats::firstSyncAcquired);
  EXPECT_EQ(receiver->countJitterNudges, 0);
  EXPECT_EQ(ClientStats::clockSyncDelta, 0.0f);
  // Settling doubles the window from 8 to 16 offsets without counting a nudge or another reset.
  EXPECT_EQ(receiver->currentJitterWindowFrames(), 16);
  EXPECT_EQ(receiver->jitterWindowResetCount, 3);
  EXPECT_TRUE(receiver->ConnectionStable());
}

TEST_F(FrameTimingTest, StartFrameIsInertWithoutWorldHandshakeOrNewFrame) {
  struct Case {
    const char* name;
    bool loadedScene;
    HandshakeStage stage;
    bool newFrame;
  };
  const Case cases[] = {
      {"no world scene", false, HandshakeStage::Completed, true},
      {"handshake running", true, HandshakeStage::Avatar, true},
      {"no new server frame", true, HandshakeStage::Completed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneState::loadedScene = c.loadedScene;
    cs.handshakeStage = c.stage;
    if (c.newFrame) receiver->frameCount = ++frame;
    // The arrival time moves on in all three cases, so in the last one only the unchanged frame
    // number can hold StartFrame back.
    receiver->timeLastServerStateReceived = arrival += kGap;
    cs.gameTime = 3.25;
    const int32_t lastFrame = receiver->lastFrameDataRecived;
    const float processed = receiver->timeLastServerStateProcessed;
    // A marker value: a measurement would overwrite lastDelta with the offset it found.
    SceneStateClient::lastDelta = 0.5f;

    receiver->StartFrame(cs);

    EXPECT_EQ(cs.gameTime, 3.25);
    EXPECT_EQ(receiver->lastFrameDataRecived, lastFrame);
    EXPECT_EQ(receiver->timeLastServerStateProcessed, processed);
    EXPECT_EQ(receiver->deltaFrameCount, 0);
    EXPECT_EQ(receiver->jitterWindowResetCount, 0);
    EXPECT_EQ(SceneStateClient::lastDelta, 0.5f);
    // Bring the receiver's frame record back in step for the next case.
    receiver->lastFrameDataRecived = receiver->frameCount = frame;
  }
}

// With the window off, the clock takes the server's time itself, not the target behind it. The
// offset is still measured against that target, hence 0.02.
TEST_F(FrameTimingTest, WithoutJitterWindowTheClientClockFollowsTheServerClock) {
  receiver->jitterwindow = false;
  Measure(0.02f);
  EXPECT_EQ(cs.gameTime, SceneState::gameTime);
  EXPECT_NEAR(SceneStateClient::lastDelta, 0.02f, 1e-6f);
  EXPECT_EQ(receiver->jitterWindowResetCount, 0);
}

TEST_F(FrameTimingTest, LatePacketsAreSkippedOnlyAtNormalTimeScaleAndAtMostFourInARow) {
  struct Case {
    float timeScale;
    bool recorded[5];  // for five consecutive late packets
  };
  const Case cases[] = {
      {1.0f, {false, false, false, false, true}},
      {0.5f, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    Restart();
    engine::Time::SetTimeScale(c.timeScale);
    // Three snaps and one recorded offset. Five more make at most six, so the window of eight does
    // not fill and empty the count under test.
    MeasureMany(4, 0.0f);
    for (int i = 0; i < 5; ++i) {
      const int32_t count = receiver->deltaFrameCount;
      const int32_t unstable = receiver->unstableFrames;
      Measure(0.003f, kLateGap);
      EXPECT_FALSE(receiver->ConnectionStable());
      EXPECT_EQ(receiver->deltaFrameCount, count + (c.recorded[i] ? 1 : 0)) << "late packet " << i;
      EXPECT_EQ(receiver->unstableFrames, unstable + (c.recorded[i] ? 0 : 1)) << "late packet " << i;
    }
    // The fifth late packet in a row is recorded and ends the run. At half time scale no run
    // begins.
    EXPECT_EQ(receiver->countDelayedPacketsInARow, 0);
    Measure(0.0f);
    EXPECT_TRUE(receiver->ConnectionStable());
  }
}

TEST_F(FrameTimingTest, BeforeFirstSyncAFullWindowCatchesUpOrHalvesTheOffset) {
  struct Case {
    float d;
    double clockMove;
    bool firstSync;
    bool syncAcquired;
  };
  const Case cases[] = {
      {-0.030f, +0.030, false, false},  // far behind: all at once
      {+0.030f, -0.015, false, false},  // ahead: half of it
      {-0.006f, +0.003, false, false},  // behind but within 10 ms: half of it
      {-0.003f, +0.0015, true, false},  // close: half of it, and counts as first synchronisation
      {+0.0015f, 0.0, true, true},      // within 2 ms: settled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    Restart();
    // Ten measurements leave the window one short, so the next one fills it with eight equal
    // offsets whose mean is c.d.
    MeasureMany(3 + 7, c.d);
    const double move = Measure(c.d);
    EXPECT_NEAR(move, c.clockMove, 1e-7);
    EXPECT_EQ(ClientStats::firstSyncAcquired, c.firstSync);
    EXPECT_EQ(receiver->syncAcquired, c.syncAcquired);
    // A correction empties the window, because its offsets were measured against the old clock.
    // Without a move the eight stay.
    EXPECT_EQ(receiver->deltaFrameCount, c.clockMove == 0.0 ? 8 : 0);
    EXPECT_EQ(receiver->countJitterNudges, c.clockMove == 0.0 ? 0 : 1);
  }
}

TEST_F(FrameTimingTest, WindowWidensAfterMoreThanSevenNudgesWithoutSettling) {
  MeasureMany(3, 0.0f);
  for (int nudge = 1; nudge <= 8; ++nudge) {
    EXPECT_EQ(receiver->currentJitterWindowFrames(), 8);
    // Each correction empties the window, so eight measurements make exactly one nudge. The
    // seventh still leaves a window of 8; the eighth widens it to 16.
    MeasureMany(8, 0.03f);
    EXPECT_EQ(receiver->countJitterNudges, nudge);
  }
  EXPECT_FALSE(ClientStats::firstSyncAcquired);
  EXPECT_EQ(receiver->currentJitterWindowFrames(), 16);
}

TEST_F(FrameTimingTest, AfterSyncTheClockMovesOneMillisecondPerFullWindowOutsideTwoMilliseconds) {
  struct Case {
    float d;
    double clockMove;
  };
  const Case cases[] = {{+0.005f, -0.001}, {-0.005f, +0.001}, {+0.0015f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    Restart();
    Settle();
    // 24 more offsets: the last 16 form a window holding only d, whatever was emptied before.
    MeasureMany(23, c.d);
    const double move = Measure(c.d);
    EXPECT_NEAR(ClientStats::clockSyncDelta, c.d, 1e-8f);
    EXPECT_NEAR(move, c.clockMove, 1e-9);
    // Without a move nothing is emptied: 8 from Settle plus 24 make 32.
    EXPECT_EQ(receiver->deltaFrameCount, c.clockMove == 0.0 ? 32 : 0);
    EXPECT_TRUE(receiver->syncAcquired);
  }
}

TEST_F(FrameTimingTest, TrimmedMeanIgnoresTheLowestAndHighestQuarter) {
  Settle();
  // The window now holds eight zeros; eight outliers fill it, four on each side.
  for (float d : {-0.5f, -0.4f, -0.3f, -0.2f, 0.2f, 0.3f, 0.4f, 0.5f}) Measure(d);
  // A quarter of 16 is four, so the four negative and four positive outliers drop out and the mean
  // is taken over eight zeros.
  EXPECT_EQ(ClientStats::clockSyncDelta, 0.0f);
  EXPECT_TRUE(receiver->syncAcquired);
  EXPECT_EQ(receiver->deltaFrameCount, 16);
}

TEST_F(FrameTimingTest, TwentySevenLargeOffsetsResyncAndSnapTheClock) {
  struct Case {
    float d;
    const char* shown;
  };
  const Case cases[] = {
      {10.5f, "10500ms"},
      {-12.3456f, "-12345ms"},  // toward zero
      {std::numeric_limits<float>::infinity(), "-2147483648ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Restart();
    Settle();
    cs.frameCount = 4321;
    MeasureMany(26, c.d);
    EXPECT_EQ(receiver->countConsistentlyLargeDeltaFrames, 26);
    EXPECT_TRUE(receiver->syncAcquired);
    // Offsets this large are counted but not recorded, so the window keeps the eight from Settle.
    EXPECT_EQ(receiver->deltaFrameCount, 8);

    // The resync schedules a snap, which the same measurement carries out.
    const int32_t resets = receiver->jitterWindowResetCount;
    Measure(c.d);
    EXPECT_TRUE(log.Contains(std::string("[4321] Client ResyncTime: LargeDeltaFrames d=") + c.shown));
    EXPECT_FALSE(receiver->syncAcquired);
    EXPECT_EQ(receiver->countConsistentlyLargeDeltaFrames, 0);
    EXPECT_EQ(receiver->deltaFrameCount, 0);
    EXPECT_EQ(receiver->jitterWindowResetCount, resets + 1);
    // The snap must assign the target. Subtracting the offset would give NaN in the infinite case.
    EXPECT_EQ(cs.gameTime, ClockFor(0.0f));
    EXPECT_EQ(receiver->initialResetSyncFrames, 0);
  }
}

TEST_F(FrameTimingTest, ServerSlowdownResyncsAfterTwoSecondsAboveFiftyMilliseconds) {
  Settle();
  cs.frameCount = 77;
  // 1.9 s of frames 60 ms off, broken once by a good frame: the timer starts again.
  MeasureMany(60, 0.06f);
  // One good offset sets the timer to zero. Otherwise the first 60 measurements would add to the
  // next 114 and the resync would come too early.
  Measure(0.0f);
  EXPECT_EQ(receiver->serverSlowdownResyncTimer, 0.0f);
  MeasureMany(114, 0.06f);
  EXPECT_TRUE(receiver->syncAcquired);
  EXPECT_FALSE(log.Contains("serverSlowdown"));

  MeasureMany(10, 0.06f);
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "[77] Client ResyncTime: serverSlowdown d=60ms"), 1);
  EXPECT_FALSE(receiver->syncAcquired);
  // Not synchronised any more: the timer stays at rest however long the offset lasts.
  EXPECT_EQ(receiver->serverSlowdownResyncTimer, 0.0f);
}

TEST_F(FrameTimingTest, ServerSlowdownTimerRunsOnlyOnceSynchronised) {
  // Three snaps and seven offsets, one short of a full window, so synchronisation is not yet
  // possible.
  MeasureMany(3 + 7, 0.06f);
  EXPECT_FALSE(receiver->syncAcquired);
  EXPECT_EQ(receiver->serverSlowdownResyncTimer, 0.0f);
}

// A delay moves the clock back at once, 40 ms giving -0.04 s, and schedules nothing. Delay 0
// leaves the clock alone, schedules one snap and clears the count of large offsets.
TEST_F(FrameTimingTest, ServerResyncEventMovesTheClockBackOrSchedulesASnap) {
  struct Case {
    uint8_t delay;
    double clockMove;
    int32_t pendingSnaps;
  };
  const Case cases[] = {{40, -0.04, 0}, {0, 0.0, 1}};
  for (const Case& c : cases) {
    // Streamed as a uint8_t, the delay would print as a character.
    SCOPED_TRACE(static_cast<int>(c.delay));
    Restart();
    Settle();
    // Gives the message its delta: -12.5 ms is cut toward zero to -12. It is the ninth offset in a
    // window of 16, so it causes no nudge.
    Measure(-0.0125f);
    cs.frameCount = 900;
    receiver->countConsistentlyLargeDeltaFrames = 5;
    const double before = cs.gameTime;

    SceneStateClient::ResyncTime(true, c.delay);

    EXPECT_TRUE(log.Contains("[900] Server ResyncTime: delta=-12ms delay=" + std::to_string(c.delay) + "ms"));
    EXPECT_NEAR(cs.gameTime - before, c.clockMove, 1e-12);
    EXPECT_FALSE(receiver->syncAcquired);
    EXPECT_EQ(receiver->deltaFrameCount, 0);
    EXPECT_EQ(receiver->countJitterNudges, 0);
    EXPECT_EQ(receiver->initialResetSyncFrames, c.pendingSnaps);
    EXPECT_EQ(receiver->countConsistentlyLargeDeltaFrames, c.pendingSnaps == 1 ? 0 : 5);
  }
}

TEST_F(FrameTimingTest, InternalResyncPrintsNothing) {
  Settle();
  // The first argument tells a server event from an internal call. An internal one stays silent
  // but still schedules the snap.
  SceneStateClient::ResyncTime(false, 0);
  EXPECT_FALSE(log.Contains("ResyncTime"));
  EXPECT_EQ(receiver->initialResetSyncFrames, 1);
}

TEST_F(FrameTimingTest, SetTimeScaleDropsSyncAndPrintsTheValue) {
  struct Case {
    float scale;
    const char* shown;
  };
  const Case cases[] = {{0.5f, "0.5"}, {2.0f, "2"}, {0.1f, "0.1"}, {1e-05f, "1E-05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Restart();
    Settle();
    SceneStateClient::SetTimeScale(c.scale);
    EXPECT_EQ(engine::Time::timeScale(), c.scale);
    EXPECT_FALSE(receiver->syncAcquired);
    EXPECT_EQ(receiver->deltaFrameCount, 0);
    EXPECT_TRUE(log.Contains(std::string("ConsoleMessage: EventTimeScale: ") + c.shown));
  }
}

// Both commands are static and act on the current receiver. With none, SetTimeScale must leave
// even the engine's time scale at the 1.0 set by Restart.
TEST_F(FrameTimingTest, ClockCommandsWithoutReceiverDoNothing) {
  receiver = nullptr;
  SceneStateClient::ResyncTime(true, 40);
  SceneStateClient::SetTimeScale(0.5f);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(log.Contains("ResyncTime"));
  EXPECT_FALSE(log.Contains("EventTimeScale"));
}

}  // namespace
