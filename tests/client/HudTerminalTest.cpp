// The terminal's view of the shipped scene's heads-up display: the commands press its shown buttons and
// type into its fields, saying why when nothing is shown; the watch reports what appears and disappears;
// the JSON status carries what it shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/HudCommands.h"
#include "client/HudView.h"
#include "client/HudWatch.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "support/ClientSceneFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the commands against the real client scene, brought to the state of a loaded world with a
// living player. Requests to the server are observed as events queued in the client state, not as
// network traffic.
class HudTerminalTest : public test_support::ClientSceneFixture {
 protected:
  HudTerminalTest() {
    client = Start();
    hud = client->hudUI.get();
    // As once a world has loaded: the top bar is shown and the interface groups follow the UI mode.
    SceneState::loadedScene = true;
    UIState::OnSceneLoaded();
    client->clientState->SetClientUIMode(ClientUIMode::Alive);
    Frame();
    // Drops the events queued during the setup, so that the first TakeEvents returns only what a
    // test's own command caused.
    client->clientState->clientEvents.clear();
  }

  // Runs the line; the replies it gave.
  Lines Run(const std::string& line) {
    Lines replies;
    // True means the line was recognised as a command, even if it could not be carried out; the
    // reason for that arrives as a reply.
    EXPECT_TRUE(HudCommands::Run(line, [&](const std::string& reply) { replies.push_back(reply); })) << line;
    return replies;
  }

  // The client events queued since the last call, as "PlayerState 1", "UIAction Join", "Nickname Ann".
  Lines TakeEvents() {
    Lines sent;
    for (const auto& e : client->clientState->clientEvents) {
      // Event types other than these three are not reported, but they are discarded with the rest
      // when the queue is cleared.
      if (const auto* state = dynamic_cast<const VantrelSync::EventPlayerState*>(e.get())) {
        sent.push_back("PlayerState " + std::to_string(state->state));
      } else if (const auto* action = dynamic_cast<const VantrelSync::EventClientUIAction*>(e.get())) {
        sent.push_back("UIAction " + action->action);
      } else if (const auto* name = dynamic_cast<const VantrelSync::EventNickname*>(e.get())) {
        sent.push_back("Nickname " + name->nickname);
      }
    }
    client->clientState->clientEvents.clear();
    return sent;
  }

  // Gives the first dialog marked as shown, or nothing when all are closed.
  std::optional<std::string> OpenDialog() const {
    for (const HudView::Shown& dialog : HudView::Capture(*hud).dialogs)
      if (dialog.shown) return dialog.name;
    return std::nullopt;
  }

  ClientBehaviour* client = nullptr;
  HUDUI* hud = nullptr;
};

TEST_F(HudTerminalTest, CommandsPressTheShownControlsAndSayWhyWhenNoneIsShown) {
  // The slash has to come first; text with a slash further in is no command and is left for the
  // caller to handle.
  EXPECT_FALSE(HudCommands::Run("hello /there", [](const std::string&) {}));
  // A single nickname makes a people list with row 0 only, which is why "/follow 1" is refused
  // below.
  VantrelSync::EventComponentSetProperty::mapNicknames = {{1, "Ann"}};
  struct Step {
    const char* line;
    std::optional<ClientUIMode> mode;  // set before the line
    Lines replies;
    Lines sent;
    std::optional<std::string> open;  // the dialog open afterwards
  };
  // The steps build on each other and must stay in order. With the settings open, the first
  // "/about" only closes them, sending PlayerState 0, and the second opens the about dialog,
  // sending 1. "/people" behaves the same way, except that opening its list sends nothing.
  // "/spectate" closes the settings before it sends its action.
  const Step steps[] = {
      {"/nick Ann", {}, {"command /nick: no nickname field is shown: it is in the settings (/settings)"}, {}, {}},
      {"/settings", {}, {}, {"PlayerState 1"}, "settings"},
      {"/nick  Ann Lee ", {}, {}, {"Nickname Ann Lee"}, "settings"},
      {"/join",
       {},
       {"command /join: no Join button is shown: it is in the settings (/settings) while spectating"},
       {},
       "settings"},
      {"/spectate", {}, {}, {"PlayerState 0", "UIAction Spectate"}, {}},
      {"/settings", ClientUIMode::Spectating, {}, {"PlayerState 1"}, "settings"},
      {"/join", {}, {}, {"UIAction Join"}, "settings"},
      {"/about", {}, {}, {"PlayerState 0"}, {}},
      {"/about", {}, {}, {"PlayerState 1"}, "about"},
      {"/people", {}, {}, {"PlayerState 0"}, {}},
      {"/people", {}, {}, {}, "people"},
      {"/follow 1", {}, {"command /follow: no people row 1 is shown (/people lists them)"}, {}, "people"},
      {"/nick", {}, {"command /nick: the name follows the command: /nick NAME"}, {}, "people"},
      {"/bogus x",
       {},
       {"command /bogus: unknown; the commands are /settings /about /people /follow /nick /join /spectate "
        "/disconnect /hideui"},
       {},
       "people"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    // The mode is changed only where a step names one. Joining requires the spectating mode, so
    // the same "/join" is refused earlier and accepted later.
    if (step.mode) client->clientState->SetClientUIMode(*step.mode);
    EXPECT_EQ(Run(step.line), step.replies);
    EXPECT_EQ(TakeEvents(), step.sent);
    EXPECT_EQ(OpenDialog(), step.open);
  }
  // The outer spaces typed around the name are gone and the inner one is kept.
  EXPECT_EQ(client->clientState->nickName, "Ann Lee");

  // Row 0 of the open list is pressed as a click would.
  log.Clear();
  EXPECT_EQ(Run("/follow 0"), Lines{});
  EXPECT_TRUE(log.Contains("OnPeopleRowClicked: 0"));

  EXPECT_EQ(Run("/hideui"), Lines{});
  // Hiding takes effect in two places, the flag on the display and the mode in the client state,
  // and both have to change.
  EXPECT_FALSE(hud->enableUI);
  EXPECT_EQ(client->clientState->clientUIMode(), ClientUIMode::UIHidden);
}

TEST_F(HudTerminalTest, TheWatchReportsWhatAppearsAndDisappearsAndTheStatusWhatIsShown) {
  HudWatch watch;
  // The first call has nothing to compare with, so it reports what is already shown. The second
  // finds no difference and returns nothing.
  const Lines first = watch.Changes(*hud);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], "hud progress " + hud->connectingText->text());
  EXPECT_EQ(watch.Changes(*hud), Lines{});

  engine::GameObject* progress = hud->connectingText->gameObject();
  hud->textLatency->SetText("Latency\n120ms");
  hud->imageLatency->gameObject()->SetActive(true);
  hud->OpenSettings();
  progress->SetActive(false);
  // The progress text that disappears produces no line, while a warning or dialog is reported both
  // when it appears and when it goes. The label's line break is written out.
  EXPECT_EQ(watch.Changes(*hud), (Lines{"hud warning latency on Latency\\n120ms", "hud dialog settings open"}));

  VantrelSync::EventComponentSetProperty::mapNicknames = {{3, "Ann"}, {4, "Bo"}};
  HUDUI::ClearChatMessages();
  HUDUI::AddChatMessage("Player 12 joined the game.");
  HUDUI::AddChatMessage("Player 13 joined the game.");
  // Unlike the watch, a capture keeps no history: it describes the display at this moment. It
  // names the people even though their list is not open.
  nlohmann::json json = HudView::Capture(*hud).ToJson();
  EXPECT_TRUE(json["progress"].is_null());
  EXPECT_EQ(json["warnings"], nlohmann::json::array({"latency"}));
  EXPECT_EQ(json["people"], nlohmann::json::array({"Ann", "Bo"}));
  EXPECT_EQ(json["chatLines"], nlohmann::json::array({"Player 12, 13 joined the game."}));
  EXPECT_EQ(json["playerCount"], hud->textPlayerCount->text());
  EXPECT_EQ(json["uiMode"], "Alive");
  // The world is still covered.
  EXPECT_EQ(json["fade"], 1.0);

  // Several changes are made before a single call to check the order of the report: progress,
  // warnings, dialogs, then people. The rows are listed only now, because the names were set while
  // the list was closed.
  hud->imageLatency->gameObject()->SetActive(false);
  hud->CloseSettings();
  hud->OpenPeople();
  progress->SetActive(true);
  EXPECT_EQ(watch.Changes(*hud),
            (Lines{"hud progress " + hud->connectingText->text(), "hud warning latency off Latency\\n120ms",
                   "hud dialog settings closed", "hud dialog people open", "hud people 0 Ann", "hud people 1 Bo"}));
  EXPECT_EQ(HudView::Capture(*hud).ToJson()["warnings"], nlohmann::json::array());
}

}  // namespace
