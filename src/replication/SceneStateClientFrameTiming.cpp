// The jitter window: keeps the client clock JitterWindowOffset server frames behind the server clock
// despite network jitter, and the clock commands of the server (resync, time scale).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/EventValueText.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/reflection/TypeOf.h"
#include "replication/ClientState.h"
#include "replication/SceneStateClient.h"

namespace {

// Offsets this large are not jitter: the clocks disagree wholesale and are not averaged.
constexpr float LargeDelta = 10.0f;
// Consecutive large offsets tolerated before the clock is resynchronised (about a second of frames).
constexpr int32_t MaxLargeDeltaFrames = 26;
// Once synchronised, an offset above this for longer than ServerSlowdownSeconds means the server fell
// behind real time; the window alone would take too long to follow it.
constexpr float ServerSlowdownDelta = 0.05f;
constexpr float ServerSlowdownSeconds = 2.0f;
// Late packets skipped in a row; the next one is recorded so a lasting slowdown still moves the window.
constexpr int32_t MaxDelayedPacketsInARow = 3;
// Window size until the clock first settles: reacts quicker while far from the target.
constexpr int NarrowWindowFrames = 8;
// Nudges after which the window widens even without settling, so a noisy link stops chasing jitter.
constexpr int32_t MaxNarrowWindowNudges = 7;
// Before the first settling, a client clock this far behind the target catches up at once.
constexpr float FirstCatchUpBehind = -0.01f;
// A mean this close to the target counts as the first synchronisation even while still nudging.
constexpr float FirstSyncNear = 0.004f;
// Once synchronised, the clock moves in steps small enough not to show.
constexpr float SyncedNudge = 0.001f;

// Seconds as whole milliseconds truncated toward zero.
int32_t WholeMilliseconds(float seconds) { return engine::Mathf::TruncateToInt(seconds * 1000.0f); }

SceneStateClient* OwningReceiver() { return dynamic_cast<SceneStateClient*>(SceneState::instance); }

}  // namespace

int SceneStateClient::currentJitterWindowFrames() const {
  return ClientStats::firstSyncAcquired || countJitterNudges > MaxNarrowWindowNudges ? JitterWindowFrames
                                                                                     : NarrowWindowFrames;
}

bool SceneStateClient::ConnectionStable() const { return timeBetweenPackets <= MaxTimeBetweenPackets; }

void SceneStateClient::ResetJitterWindow(ClientState& cs) {
  deltaFrameCount = 0;
  countJitterNudges = 0;
  serverSlowdownResyncTimer = 0;
  ++jitterWindowResetCount;
  cs.gameTime = gameTime - JitterWindowOffset * interframeTime;
}

void SceneStateClient::StartFrame(ClientState& cs) {
  if (!loadedScene || !cs.doneHandshake()) return;
  if (frameCount == lastFrameDataRecived) return;
  lastFrameDataRecived = frameCount;

  timeBetweenPackets = timeLastServerStateReceived - timeLastServerStateProcessed;
  timeLastServerStateProcessed = timeLastServerStateReceived;

  const float d = JitterWindowOffset * interframeTime + static_cast<float>(cs.gameTime - gameTime);
  lastDelta = d;

  if (std::fabs(d) < LargeDelta) {
    if (timeBetweenPackets > MaxTimeBetweenPackets && engine::Time::timeScale() == 1.0f &&
        countDelayedPacketsInARow <= MaxDelayedPacketsInARow) {
      ++countDelayedPacketsInARow;
      ++unstableFrames;
    } else {
      deltaTimes[static_cast<size_t>(deltaFrameCount % currentJitterWindowFrames())] = d;
      ++deltaFrameCount;
      countConsistentlyLargeDeltaFrames = 0;
      countDelayedPacketsInARow = 0;
    }
  } else if (countConsistentlyLargeDeltaFrames++ >= MaxLargeDeltaFrames) {
    ResyncTime(false, 0);
    ClientCore::ConsoleMessage("[" + std::to_string(cs.frameCount) + "] Client ResyncTime: LargeDeltaFrames d=" +
                               std::to_string(WholeMilliseconds(d)) + "ms");
  }

  if (std::fabs(d) > ServerSlowdownDelta && syncAcquired) {
    serverSlowdownResyncTimer += engine::Time::unscaledDeltaTime();
    if (serverSlowdownResyncTimer > ServerSlowdownSeconds) {
      ResyncTime(false, 0);
      ClientCore::ConsoleMessage("[" + std::to_string(cs.frameCount) + "] Client ResyncTime: serverSlowdown d=" +
                                 std::to_string(WholeMilliseconds(d)) + "ms");
    }
  } else {
    serverSlowdownResyncTimer = 0;
  }

  // Mean of the window; once full, the lowest and highest quarters are left out.
  const int window = currentJitterWindowFrames();
  float m = 0;
  if (deltaFrameCount < window) {
    if (deltaFrameCount > 0) {
      float sum = 0;
      for (int i = 0; i < deltaFrameCount; ++i) sum += deltaTimes[static_cast<size_t>(i)];
      m = sum / static_cast<float>(deltaFrameCount);
    }
  } else {
    const auto size = static_cast<std::ptrdiff_t>(window);
    std::copy(deltaTimes.begin(), deltaTimes.begin() + size, deltaTimesSorted.begin());
    std::sort(deltaTimesSorted.begin(), deltaTimesSorted.begin() + size);
    float sum = 0;
    for (int i = window / 4; i < 3 * window / 4; ++i) sum += deltaTimesSorted[static_cast<size_t>(i)];
    m = sum / static_cast<float>(3 * window / 4 - window / 4);
    ClientStats::clockSyncDelta = m;
  }

  if (!jitterwindow) {
    cs.gameTime = gameTime;
    return;
  }
  if (initialResetSyncFrames >= 1) {
    ResetJitterWindow(cs);
    --initialResetSyncFrames;
    return;
  }
  if (deltaFrameCount < currentJitterWindowFrames()) return;

  if (!ClientStats::firstSyncAcquired && m < FirstCatchUpBehind) {
    deltaFrameCount = 0;
    cs.gameTime -= m;
    ++countJitterNudges;
    return;
  }
  if (std::fabs(m) <= JitterNudgeActivate) {
    countJitterNudges = 0;
    syncAcquired = true;
    ClientStats::firstSyncAcquired = true;
    return;
  }
  deltaFrameCount = 0;
  const float n = syncAcquired ? (m >= 0 ? SyncedNudge : -SyncedNudge) : m * JitterNudgeProporion;
  cs.gameTime -= n;
  ++countJitterNudges;
  if (std::fabs(m) < FirstSyncNear) ClientStats::firstSyncAcquired = true;
}

void SceneStateClient::ResyncTime(bool from_server_event, uint8_t delay_ms) {
  SceneStateClient* receiver = OwningReceiver();
  if (receiver == nullptr || receiver->clientState == nullptr) return;
  ClientState& cs = *receiver->clientState;
  receiver->syncAcquired = false;
  receiver->deltaFrameCount = 0;
  receiver->countJitterNudges = 0;
  if (from_server_event)
    ClientCore::ConsoleMessage("[" + std::to_string(cs.frameCount) +
                               "] Server ResyncTime: delta=" + std::to_string(WholeMilliseconds(lastDelta)) +
                               "ms delay=" + std::to_string(delay_ms) + "ms");
  if (delay_ms != 0) {
    cs.gameTime -= delay_ms * 0.001;
  } else {
    // The next measurement snaps the clock.
    receiver->serverSlowdownResyncTimer = 0;
    receiver->initialResetSyncFrames = 1;
    receiver->countConsistentlyLargeDeltaFrames = 0;
  }
}

void SceneStateClient::RestartClock() {
  SceneStateClient* receiver = OwningReceiver();
  if (receiver == nullptr || receiver->clientState == nullptr) return;
  // The server clock of frame 0, until the new round's first state arrives.
  SceneState::gameTime = 0;
  // Snapped at once, so nothing is extrapolated over the old round, and again onto the target at the new
  // round's first accepted frame: the reset itself is no new frame to measure.
  receiver->ResetJitterWindow(*receiver->clientState);
  receiver->lastFrameDataRecived = receiver->frameCount;
  ResyncTime(false, 0);
}

void SceneStateClient::SetTimeScale(float timeScale) {
  SceneStateClient* receiver = OwningReceiver();
  if (receiver == nullptr) return;
  receiver->syncAcquired = false;
  receiver->deltaFrameCount = 0;
  engine::Time::SetTimeScale(timeScale);
  ClientCore::ConsoleMessage("EventTimeScale: " + VantrelSync::ObjectToString(engine::ToValue(timeScale)));
}
