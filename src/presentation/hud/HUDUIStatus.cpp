// The connection status displays of the heads-up display: the progress line (each finished line goes to
// the chat), the five warning indicators, the player count and the statistics panel with the developer
// timing line. They read the state other parts keep and change only their own texts and objects. Texts
// are written only when they change, so a settled frame allocates nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>

#include "connection/NetworkEncrpytion.h"
#include "connection/ServerConfig.h"
#include "platform/core/Time.h"
#include "platform/math/MathFormat.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace {

constexpr float kMillisecondsPerSecond = 1000.0f;

float RealTime() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

// Truncated toward zero, and kept within the integers (a long stall or a broken clock gives no
// undefined conversion).
int32_t Truncated(float value) {
  if (std::isnan(value)) return 0;
  constexpr auto kMax = static_cast<float>(std::numeric_limits<int32_t>::max());
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  if (value <= -kMax) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t Milliseconds(float seconds) { return Truncated(seconds * kMillisecondsPerSecond); }

// Shows or hides an indicator's image; returns whether it is shown.
bool Indicate(engine::Image* image, bool shown) {
  if (image) image->gameObject()->SetActive(shown);
  return shown;
}

}  // namespace

void HUDUI::UpdateWarningIndicators() {
  const ClientCore* client = clientBehaviour.get();
  const ClientState* cs = clientState();
  if (!client || !cs || !client->sceneState || !cs->doneHandshake()) return;
  const SceneStateClient& scene = *client->sceneState;
  const bool interrupted = client->connectionInterrupted;

  if (Indicate(imageConnectionInterrupted, interrupted)) {
    std::string& text = Scratch().append("Connection Interrupted\n");
    text.append(std::to_string(Milliseconds(RealTime() - scene.timeLastServerStateReceived))).append("ms");
    ShowText(textConnectionInterrupted, text);
  }
  if (Indicate(imageSyncClocks, !ClientStats::firstSyncAcquired && !interrupted)) {
    std::string& text = Scratch().append("Synchronizing Clocks... ");
    if (ClientStats::clockSyncDelta != 0) {
      text.append(std::to_string(Milliseconds(ClientStats::clockSyncDelta))).append("ms");
    }
    ShowText(textSyncClocks, text);
  }
  // The interface toggle freezes the indicators of this connection's quality.
  if (cs->clientUIMode() == ClientUIMode::UIHidden) return;

  if (Indicate(imageLatency, client->lagSpiking)) {
    ShowText(textLatency, Scratch().append("Latency\n").append(std::to_string(client->latency)).append("ms"));
  }
  if (Indicate(imageUnstableConnection, !scene.ConnectionStable() && !interrupted)) {
    std::string& text = Scratch().append("Late Packet\n");
    ShowText(textUnstableConnection, text.append(std::to_string(Milliseconds(scene.timeBetweenPackets))).append("ms"));
  }
  // Shown for one frame per change; a change while interrupted shows in the first frame after it.
  const bool outOfOrder = scene.outOfOrderFrames != lastOutOfOrderFrames && !interrupted;
  if (outOfOrder) lastOutOfOrderFrames = scene.outOfOrderFrames;
  Indicate(imageOutOfOrder, outOfOrder);
}

std::string HUDUI::ReceivingLine() const {
  const ClientState* cs = clientState();
  if (!cs) return {};
  std::string line = "Receiving " + HandshakeStageName(cs->handshakeStage);
  if (cs->batchSentCount > 0) {
    const int64_t total = static_cast<int64_t>(cs->batchSentCount) + cs->batchSentRemaining;
    const int64_t percent = total == 0 ? 0 : static_cast<int64_t>(cs->batchSentCount) * 100 / total;
    line.append(" ").append(std::to_string(percent)).append("%");
  }
  return line;
}

std::string HUDUI::ConnectingLine(ConnectingStage stage) const {
  switch (stage) {
    case ConnectingStage::DownloadingConfig: return "Downloading Config...";
    case ConnectingStage::AutoSelectingRegion: return "Finding nearest Regional Hub Server...";
    case ConnectingStage::RequestingClientCACertificate:
      return "Requesting CA Certificate from " + NetworkEncrpytion::ServerShortName() + "...";
    case ConnectingStage::ConnectingToServer: return "Connecting to: " + NetworkEncrpytion::ServerShortName() + "...";
    case ConnectingStage::FailedToGetClientCACertificate: return "Failed To Retrieve CA Certificate";
    case ConnectingStage::FailedToConnect: return "Failed To Connect!";
    case ConnectingStage::Connected: {
      const ClientState* cs = clientState();
      if (cs && cs->handshakeStage == HandshakeStage::PersistentEvents) return "Receiving and Loading Scene...";
      return ReceivingLine();
    }
    case ConnectingStage::Disconnecting: return "Disconnecting...";
    case ConnectingStage::Disconnected: return "Disconnected";
  }
  return {};
}

void HUDUI::UpdateConnectingText() {
  const ClientCore* client = clientBehaviour.get();
  const ClientState* cs = clientState();
  engine::TextLabel* line = connectingText.get();
  if (!client || !cs || !line) return;
  const ConnectingStage stage = client->connectingStage;
  const bool shown = !cs->doneHandshake() || stage > ConnectingStage::Connected;
  line->gameObject()->SetActive(shown);
  if (!shown) return;

  const float now = RealTime();
  if (stage != lastConnectingStage) {
    timeLastConnectingStage = now;
    secondsLastElipises = Truncated(now);
    lastConnectingStage = stage;
    // The finished stage's line, dots included, stays readable in the chat; the first line of a new
    // attempt and of leaving would only repeat what the next line says.
    if (stage != ConnectingStage::DownloadingConfig && stage != ConnectingStage::ConnectingToServer &&
        stage != ConnectingStage::Disconnecting) {
      AddChatMessage(line->text());
    }
    line->SetText(ConnectingLine(stage));
    return;
  }
  if (Truncated(now) != secondsLastElipises) {
    // Server refusals end the handshake: nothing is being waited for.
    if (cs->handshakeStage <= HandshakeStage::ConnectionRefused_BadHeader) line->SetText(line->text() + ".");
    secondsLastElipises = Truncated(now);
    return;
  }
  if (stage != ConnectingStage::Connected || cs->batchSentCount == lastReceivedBatchCount) return;
  if (cs->handshakeStage == HandshakeStage::PersistentEvents) {
    ShowText(line, "Receiving and Loading Scene...");
  } else {
    lastReceivedBatchCount = cs->batchSentCount;
    ShowText(line, ReceivingLine());
  }
}

void HUDUI::UpdatePlayerCount() {
  engine::TextLabel* count = textPlayerCount.get();
  if (!count || SceneState::playerCount == lastPlayerCount) return;
  count->SetText(std::to_string(SceneState::playerCount));
  lastPlayerCount = SceneState::playerCount;
}

void HUDUI::UpdateDemoStats() {
  ClientCore* client = clientBehaviour.get();
  if (!client || !client->sceneState) return;
  const SceneStateClient& scene = *client->sceneState;

  const auto slot = static_cast<size_t>(frameCount % DemoStatsFrames);
  frameTimes[slot] = engine::Time::unscaledDeltaTime();
  const int64_t bits = static_cast<int64_t>(scene.receivedBytesLength) * ServerConfig::configData.serverFrameRate * 8;
  frameKbps[slot] = static_cast<float>(bits / 1024);

  const auto n = static_cast<size_t>(std::min(frameCount, DemoStatsFrames));
  float fps = 0;
  float kbps = 0;
  if (n > 0) {
    const float seconds = std::accumulate(frameTimes.begin(), frameTimes.begin() + n, 0.0f);
    // Frames that took no measurable time give no rate.
    if (seconds > 0) fps = static_cast<float>(n) / seconds;
    kbps = std::accumulate(frameKbps.begin(), frameKbps.begin() + n, 0.0f) / static_cast<float>(n);
  }

  if (demoStatsEnabled) {
    ShowText(frameText, Scratch().append(std::to_string(Truncated(fps))).append("\nFPS"));
    ShowText(visobjsText, Scratch().append(std::to_string(scene.objectsInView)).append("\nVisObjs"));
    ShowText(bandwidthText, Scratch().append(std::to_string(Truncated(kbps))).append("\nKbps"));
    ShowText(latencyText, Scratch().append(std::to_string(client->LatenciesMedian())).append("ms\nLatency"));
    ShowText(playersText, Scratch().append(engine::FormatGrouped(SceneState::playerCount)).append("\nPlayers"));
    ShowText(entitiesText,
             Scratch().append(engine::FormatGrouped(SceneState::movingObjectsCount)).append("\nEntities"));
  }

  engine::TextLabel* timing = textDebug.get();
  if (!timing || !timing->gameObject()->activeInHierarchy()) return;
  const auto ms = [](float seconds) { return seconds * kMillisecondsPerSecond; };
  std::string& text = Scratch();
  text.append("R:").append(engine::FormatFixed(ms(ClientStats::timeNetReceive), 1));
  text.append(" S:").append(engine::FormatFixed(ms(ClientStats::timeNetSend), 1));
  text.append(" C:").append(engine::FormatFixed(ms(ClientStats::timeClientUpdate), 1));
  text.append(" GO:").append(engine::FormatFixed(ms(ClientStats::timeGameObjectsUpdate), 1));
  text.append(" D:").append(engine::FormatFixed(ms(ClientStats::timeRendering), 0));
  text.append(" F:").append(engine::FormatFixed(ms(ClientStats::timeFrame), 0));
  ShowText(timing, text);
}
