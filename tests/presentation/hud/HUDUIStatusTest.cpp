// The connection status displays: the progress line through the stages with its dots and percentages
// and its hand-over to the chat, the warning indicators, the player count and the statistics panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/ServerConfig.h"
#include "platform/ui/Image.h"
#include "presentation/hud/HUDFixture.h"
#include "presentation/hud/HUDUI.h"

namespace {

using engine::GameObject;

// Exact in binary, so real times and their differences are exact too.
constexpr double kStep = 0.125;

class HUDUIStatusTest : public hud_test::HUDTest {
 protected:
  // The text and stage are set before the frame, so the first update already sees them. The
  // progress line shows only the part of the server name before the first dot, "eu1".
  HUDUIStatusTest() {
    ServerConfig::configData.serverCommonName = "eu1.vantrel.net";
    hud->connectingText->SetText("Starting");
    core->connectingStage = ConnectingStage::DownloadingConfig;
    Frame(kStep);  // the first frame after the scene load empties the chat
  }

  // Reads the clock as of the last frame; a test that needs the time of the coming frame must add
  // its length.
  static float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
  void Handshake(HandshakeStage stage) { cs().handshakeStage = stage; }
  // Reads the image object's own active flag, which does not depend on its parents.
  bool Shown(const engine::Ref<engine::Image>& image) const { return image->gameObject()->activeSelf(); }
  static std::string Text(const engine::Ref<engine::TextLabel>& label) { return label->text(); }
};

// The steps form one continuous run: the line, its dots and the chat carry over from step to step,
// so a step cannot be moved or removed without changing those after it.
TEST_F(HUDUIStatusTest, ProgressLineFollowsTheStagesWithDotsAndHandsFinishedLinesToTheChat) {
  struct Step {
    double wait;  // seconds before the frame
    ConnectingStage stage;
    HandshakeStage handshake;
    int batches, remaining;
    const char* line;    // null: the line is hidden
    const char* toChat;  // the line handed to the chat in this frame, if any
  };
  using CS = ConnectingStage;
  using HS = HandshakeStage;
  // A wait of 0.75 s or more adds one dot, while 0.125 s adds none. The percentage is sent / (sent
  // + remaining): 30 and 90 give 30 / 120 = 25%, and 3 and 0 give 100%. With both at zero no
  // percentage is shown. A finished line goes to the chat with the dots it had gained.
  const Step steps[] = {
      // The remembered stage starts at DownloadingConfig: the scene's text gets dots until a change.
      {1.0, CS::DownloadingConfig, HS::MovingObjectList, 0, 0, "Starting.", nullptr},
      {0.125, CS::AutoSelectingRegion, HS::MovingObjectList, 0, 0, "Finding nearest Regional Hub Server...",
       "Starting."},
      {1.0, CS::AutoSelectingRegion, HS::MovingObjectList, 0, 0, "Finding nearest Regional Hub Server....", nullptr},
      {0.125, CS::RequestingClientCACertificate, HS::MovingObjectList, 0, 0, "Requesting CA Certificate from eu1...",
       "Finding nearest Regional Hub Server...."},
      // A new attempt does not repeat the certificate line in the chat.
      {0.125, CS::ConnectingToServer, HS::MovingObjectList, 0, 0, "Connecting to: eu1...", nullptr},
      {0.75, CS::ConnectingToServer, HS::MovingObjectList, 0, 0, "Connecting to: eu1....", nullptr},
      {0.125, CS::Connected, HS::MovingObjectList, 0, 0, "Receiving MovingObjectList", "Connecting to: eu1...."},
      {0.125, CS::Connected, HS::MovingObjectList, 30, 90, "Receiving MovingObjectList 25%", nullptr},
      {0.125, CS::Connected, HS::StationaryObjectList, 3, 0, "Receiving StationaryObjectList 100%", nullptr},
      {0.125, CS::Connected, HS::PersistentEvents, 4, 9, "Receiving and Loading Scene...", nullptr},
      {0.125, CS::Connected, HS::Completed, 4, 9, nullptr, nullptr},
      {0.125, CS::Disconnecting, HS::Completed, 4, 9, "Disconnecting...", nullptr},
      {0.125, CS::Disconnected, HS::Completed, 4, 9, "Disconnected", "Disconnecting..."},
      // A server refusal ends the handshake: no more dots.
      {1.0, CS::Disconnected, HS::ServerDisconnected_Kicked, 4, 9, "Disconnected", nullptr},
      {0.125, CS::FailedToConnect, HS::ConnectionRefused_BadHeader, 0, 0, "Failed To Connect!", "Disconnected"},
      {1.0, CS::FailedToConnect, HS::ConnectionRefused_BadHeader, 0, 0, "Failed To Connect!.", nullptr},
  };
  // Collects the lines expected so far. The whole chat is compared after each step, so a line that
  // is repeated, or handed over too early, fails at the step that caused it.
  std::vector<std::string> chat;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line ? step.line : "hidden");
    // Stage, handshake and batch counts are all set before the frame, so the HUD sees them change
    // together.
    core->connectingStage = step.stage;
    Handshake(step.handshake);
    cs().batchSentCount = step.batches;
    cs().batchSentRemaining = step.remaining;
    Frame(step.wait);
    EXPECT_EQ(hud->connectingText->gameObject()->activeSelf(), step.line != nullptr);
    if (step.line) {
      EXPECT_EQ(Text(hud->connectingText), step.line);
    }
    if (step.toChat) chat.emplace_back(step.toChat);
    EXPECT_EQ(HUDUI::chatMessages, chat);
  }
}

TEST_F(HUDUIStatusTest, IndicatorsStaySilentUntilTheHandshakeIsDone) {
  // Every warning condition is set at once while the handshake is still at Nicknames, so only the
  // unfinished handshake can keep the four indicators hidden.
  Handshake(HandshakeStage::Nicknames);
  core->connectionInterrupted = true;
  core->lagSpiking = true;
  scene().timeBetweenPackets = 1;
  scene().outOfOrderFrames = 3;
  Frames(3, kStep);
  // Takes the addresses of the references, so the loop reads the HUD's own members.
  for (const auto* image :
       {&hud->imageConnectionInterrupted, &hud->imageLatency, &hud->imageUnstableConnection, &hud->imageOutOfOrder}) {
    EXPECT_FALSE(Shown(*image));
  }
  EXPECT_TRUE(Shown(hud->imageSyncClocks)) << "left as the scene has it";
  EXPECT_EQ(Text(hud->textConnectionInterrupted), "");
}

TEST_F(HUDUIStatusTest, IndicatorsShowTheirConditionsWithTheirFigures) {
  core->connectingStage = ConnectingStage::Connected;

  // 0.0125 s is 12.5 ms and appears as 12ms, not rounded up. A delta of zero leaves the figure
  // out, and once the first sync is acquired the indicator disappears.
  ClientStats::clockSyncDelta = 0.0125f;
  Frame(kStep);
  EXPECT_TRUE(Shown(hud->imageSyncClocks));
  EXPECT_EQ(Text(hud->textSyncClocks), "Synchronizing Clocks... 12ms");
  ClientStats::clockSyncDelta = 0;
  Frame(kStep);
  EXPECT_EQ(Text(hud->textSyncClocks), "Synchronizing Clocks... ");
  ClientStats::firstSyncAcquired = true;

  core->lagSpiking = true;
  core->latency = 250;
  // Given in seconds and shown in milliseconds, 0.25 as 250ms, while the latency above is already
  // in milliseconds.
  scene().timeBetweenPackets = 0.25f;
  // The indicator reacts to a change of this counter, not to its value: it shows in the frame
  // where 0 becomes 1 and is gone in the next, with the counter still at 1.
  scene().outOfOrderFrames = 1;
  Frame(kStep);
  EXPECT_FALSE(Shown(hud->imageSyncClocks));
  EXPECT_TRUE(Shown(hud->imageLatency));
  EXPECT_EQ(Text(hud->textLatency), "Latency\n250ms");
  EXPECT_TRUE(Shown(hud->imageUnstableConnection));
  EXPECT_EQ(Text(hud->textUnstableConnection), "Late Packet\n250ms");
  EXPECT_TRUE(Shown(hud->imageOutOfOrder));
  Frame(kStep);
  EXPECT_FALSE(Shown(hud->imageOutOfOrder)) << "one frame per change";

  // While interrupted: only the interruption, with its age; an out-of-order change waits for the end.
  core->connectionInterrupted = true;
  // This alone would bring the clock indicator back, so its staying hidden below is due to the
  // interruption.
  ClientStats::firstSyncAcquired = false;
  // The coming frame moves the clock on by kStep, so that is added before subtracting the age. At
  // the moment the HUD computes it, the age is exactly 1.5 s, hence 1500ms.
  scene().timeLastServerStateReceived = Now() + static_cast<float>(kStep) - 1.5f;
  // The change from 1 to 2 is not used up during the interruption, so the indicator appears in the
  // first frame after it ends.
  scene().outOfOrderFrames = 2;
  Frame(kStep);
  EXPECT_TRUE(Shown(hud->imageConnectionInterrupted));
  EXPECT_EQ(Text(hud->textConnectionInterrupted), "Connection Interrupted\n1500ms");
  EXPECT_FALSE(Shown(hud->imageSyncClocks));
  EXPECT_FALSE(Shown(hud->imageUnstableConnection));
  EXPECT_FALSE(Shown(hud->imageOutOfOrder));
  core->connectionInterrupted = false;
  Frame(kStep);
  EXPECT_FALSE(Shown(hud->imageConnectionInterrupted));
  EXPECT_TRUE(Shown(hud->imageOutOfOrder));
}

// Checked in both directions: a latency warning does not appear while the interface is hidden, and
// one already shown does not go away. The interruption indicator keeps following its condition
// throughout.
TEST_F(HUDUIStatusTest, HiddenInterfaceFreezesAllButTheInterruptionAndClockIndicators) {
  cs().SetClientUIMode(ClientUIMode::UIHidden);
  core->lagSpiking = true;
  core->connectionInterrupted = true;
  scene().outOfOrderFrames = 1;
  Frame(kStep);
  EXPECT_TRUE(Shown(hud->imageConnectionInterrupted));
  EXPECT_FALSE(Shown(hud->imageSyncClocks));
  EXPECT_FALSE(Shown(hud->imageLatency));

  cs().SetClientUIMode(ClientUIMode::Alive);
  Frame(kStep);
  EXPECT_TRUE(Shown(hud->imageLatency));
  cs().SetClientUIMode(ClientUIMode::UIHidden);
  // Both conditions end while the interface is hidden. The interruption then clears, and the clock
  // indicator returns because this test never acquires a first sync.
  core->lagSpiking = false;
  core->connectionInterrupted = false;
  Frame(kStep);
  EXPECT_TRUE(Shown(hud->imageLatency)) << "frozen";
  EXPECT_FALSE(Shown(hud->imageConnectionInterrupted));
  EXPECT_TRUE(Shown(hud->imageSyncClocks));
}

TEST_F(HUDUIStatusTest, PlayerCountIsWrittenOnlyWhenItChanges) {
  EXPECT_EQ(Text(hud->textPlayerCount), "0") << "the first frame writes it";
  SceneState::playerCount = 3;
  Frame(kStep);
  EXPECT_EQ(Text(hud->textPlayerCount), "3");
  // Foreign text shows whether the HUD writes: it survives a frame with the count still at 3 and
  // is replaced once the count becomes 4.
  hud->textPlayerCount->SetText("changed elsewhere");
  Frame(kStep);
  EXPECT_EQ(Text(hud->textPlayerCount), "changed elsewhere");
  SceneState::playerCount = 4;
  Frame(kStep);
  EXPECT_EQ(Text(hud->textPlayerCount), "4");
}

TEST_F(HUDUIStatusTest, StatisticsPanelShowsZeroRatesUntilFramesAreCounted) {
  hud->demoStatsEnabled = true;
  ServerConfig::configData.serverFrameRate = 25;
  scene().receivedBytesLength = 1000;  // 1000 × 25 × 8 / 1024 = 195 kilobits per second
  scene().objectsInView = 17;
  SceneState::playerCount = 1234;
  SceneState::movingObjectsCount = 12345;
  // Every slot holds 40, so the displayed latency is 40ms whichever slots are used.
  core->latencyTimesCircular.assign(ClientStats::CircularLength, 40);

  // A fresh scene load whose frames are not counted yet.
  engine::Ref<engine::Image> overlay = hud->imageFadeOverlay;
  // Without the overlay the frames are not counted, so frameCount stays at 0 and both rates read
  // zero although bytes have arrived. The other figures do not depend on the count and appear at
  // once, with thousands separated by commas.
  hud->imageFadeOverlay = nullptr;
  hud->frameCount = 0;
  Frames(3, kStep);
  EXPECT_EQ(Text(hud->frameText), "0\nFPS");
  EXPECT_EQ(Text(hud->bandwidthText), "0\nKbps");
  EXPECT_EQ(Text(hud->visobjsText), "17\nVisObjs");
  EXPECT_EQ(Text(hud->latencyText), "40ms\nLatency");
  EXPECT_EQ(Text(hud->playersText), "1,234\nPlayers");
  EXPECT_EQ(Text(hud->entitiesText), "12,345\nEntities");

  // With the overlay back, frames are counted again, and a step of 0.125 s gives 1 / 0.125 = 8
  // frames per second.
  hud->imageFadeOverlay = overlay;
  Frames(3, kStep);
  EXPECT_EQ(Text(hud->frameText), "8\nFPS");
  EXPECT_EQ(Text(hud->bandwidthText), "195\nKbps");
}

TEST_F(HUDUIStatusTest, TimingLineShowsMillisecondsWhileItIsShown) {
  // The times are in seconds and shown in milliseconds. The first four keep one decimal, so
  // 0.00125 becomes 1.3; D and F are rounded to whole numbers, 4.5 to 5 and 16.67 to 17.
  ClientStats::timeNetReceive = 0.00125f;
  ClientStats::timeNetSend = 0.0005f;
  ClientStats::timeClientUpdate = 0.002f;
  ClientStats::timeGameObjectsUpdate = 0.0001f;
  ClientStats::timeRendering = 0.0045f;
  ClientStats::timeFrame = 1.0f / 60.0f;
  Frame(kStep);
  // The text is still empty after a frame with all the times set, so the line is not written while
  // its object is inactive.
  EXPECT_EQ(Text(hud->textDebug), "") << "hidden";
  hud->textDebug->gameObject()->SetActive(true);
  Frame(kStep);
  EXPECT_EQ(Text(hud->textDebug), "R:1.3 S:0.5 C:2.0 GO:0.1 D:5 F:17");
}

}  // namespace
