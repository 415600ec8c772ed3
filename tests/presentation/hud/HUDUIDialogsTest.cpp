// The dialogs of the heads-up display: the toggles with their away and back events, closing by a click
// or touch on the world, the people list and following from it, joining and the nickname, and the
// share, link, sound, statistics and tools buttons.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "events/EventComponentSetProperty.h"
#include "events/VantrelSyncReceiver.h"
#include "platform/components/AudioListener.h"
#include "platform/core/Transform.h"
#include "platform/services/Clipboard.h"
#include "platform/ui/Toggle.h"
#include "presentation/hud/HUDFixture.h"
#include "presentation/hud/HUDUI.h"

namespace {

using engine::GameObject;
using engine::TouchPhase;
using test_support::kOnDialog;
using test_support::kOnSettingsButton;
using test_support::kOnWorld;

// The values index the array in DialogObject, so the order here and there must stay the same.
enum Dialog { Settings, About, Credits, People };

// Keeps the copied text in memory, so the share test can read back what the HUD wrote without
// touching the system clipboard.
class MemoryClipboard final : public engine::ClipboardBackend {
 public:
  void SetText(std::string_view text) override { text_ = text; }
  std::string GetText() override { return text_; }

 private:
  std::string text_;
};

class HUDUIDialogsTest : public hud_test::HUDTest {
 protected:
  // The client id is set after the first frame. The nickname tests depend on it: with no nickname
  // set, the HUD shows "Player 12", built from this 12.
  HUDUIDialogsTest() {
    Frame();
    cs().clientID = 12;
  }

  GameObject* DialogObject(Dialog d) const {
    // Built on each call from the HUD's current pointers, in the order of the enum.
    const std::array<GameObject*, 4> dialogs{hud->canvasSettings, hud->canvasAbout, hud->canvasCredits,
                                             hud->canvasPeople};
    return dialogs[static_cast<size_t>(d)];
  }
  // The one open dialog, if any.
  std::optional<Dialog> OpenDialog() const {
    std::optional<Dialog> open;
    // The loop goes through all four dialogs instead of stopping at the first open one, so a
    // second open dialog fails the test. The expectation is a non-fatal one because a fatal
    // assertion cannot be used in a function that returns a value.
    for (Dialog d : {Settings, About, Credits, People}) {
      if (DialogObject(d)->activeSelf()) {
        EXPECT_FALSE(open) << "two dialogs open";
        open = d;
      }
    }
    return open;
  }

  // An avatar with its name tag four levels down, registered as the server would; the tag shows `name`.
  VantrelSync::VantrelSyncReceiver* AddPlayer(const std::string& avatarName, const std::string& name) {
    GameObject* avatar = GameObject::Create(avatarName);
    auto* receiver = avatar->AddComponent<VantrelSync::VantrelSyncReceiver>();
    engine::Transform* level = avatar->transform();
    // Each part becomes the child of the one before, so after the loop `level` is the NameTag,
    // four levels below the receiver on the avatar. A row's click has to find its way from the tag
    // back up to that receiver.
    for (const char* part : {"Armature", "Hips", "Spine", "NameTag"}) {
      GameObject* child = GameObject::Create(part);
      child->transform()->SetParent(level, false);
      level = child->transform();
    }
    // It is the tag, not the avatar, that is registered, and its id is the key of the nickname.
    // The follow event carries the receiver's objId instead, which is why the receiver is
    // returned.
    const int16_t tagId = SceneState::RegisterMovingObject(level->gameObject());
    VantrelSync::EventComponentSetProperty::mapNicknames[tagId] = name;
    return receiver;
  }
};

// Each case puts the HUD in a starting state, presses one button handler and compares both the
// dialog left open and the exact events in their order.
TEST_F(HUDUIDialogsTest, TogglesCloseAnOpenDialogFirstAndTellTheServerAboutAwayAndBack) {
  struct Case {
    const char* name;
    std::optional<Dialog> before;
    void (HUDUI::*press)();
    std::optional<Dialog> after;
    std::vector<std::string> sent;
  };
  // "PlayerState 1" reports the player away and "PlayerState 0" back. Settings, about and credits
  // report both, the people list neither. Credits pressed over about closes one dialog and opens
  // the other, so it sends 0 and then 1.
  const Case cases[] = {
      {"settings opens", std::nullopt, &HUDUI::OnSettingsClicked, Settings, {"PlayerState 1"}},
      {"settings pressed again closes", Settings, &HUDUI::OnSettingsClicked, std::nullopt, {"PlayerState 0"}},
      {"settings while about is open closes about only",
       About,
       &HUDUI::OnSettingsClicked,
       std::nullopt,
       {"PlayerState 0"}},
      {"about while credits are open closes credits", Credits, &HUDUI::OnAboutClicked, std::nullopt, {"PlayerState 0"}},
      {"people opens without a state", std::nullopt, &HUDUI::OnPeopleClicked, People, {}},
      {"settings while people are open closes people", People, &HUDUI::OnSettingsClicked, std::nullopt, {}},
      {"credits replace about", About, &HUDUI::OnCreditsClicked, Credits, {"PlayerState 0", "PlayerState 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog is activated directly and not through the HUD, so no event of its opening mixes
    // with those of the press.
    if (c.before) DialogObject(*c.before)->SetActive(true);
    std::invoke(c.press, hud);
    EXPECT_EQ(OpenDialog(), c.after);
    EXPECT_EQ(TakeEvents(), c.sent);
    // Closing the leftover dialog can send an event of its own; it is taken out here so that the
    // next case starts with an empty list.
    hud->CloseAllDialogs();
    TakeEvents();
  }
}

// Same rule as in the table above, but with the settings button clicked at its screen position:
// one click may close about or open the settings, never both.
TEST_F(HUDUIDialogsTest, SettingsButtonWhileAboutIsOpenNeedsASecondPress) {
  aboutButton->Press();
  events->Click(kOnSettingsButton);
  EXPECT_EQ(OpenDialog(), std::nullopt);
  events->Click(kOnSettingsButton);
  EXPECT_EQ(OpenDialog(), Settings);
}

// The field is filled when the dialog opens, so the settings must be closed and opened again
// before a changed nickname appears. Until one is set, the field shows the default made from the
// client id.
TEST_F(HUDUIDialogsTest, OpeningTheSettingsShowsTheDisplayedNickname) {
  hud->OpenSettings();
  EXPECT_EQ(hud->inputFieldNickName->text(), "Player 12");
  EXPECT_TRUE(log.Contains("clientState Nickname = "));

  hud->CloseSettings();
  cs().nickName = "Ann";
  hud->OpenSettings();
  EXPECT_EQ(hud->inputFieldNickName->text(), "Ann");
}

TEST_F(HUDUIDialogsTest, ClickOrTouchOnTheWorldClosesDialogs) {
  struct Case {
    const char* name;
    bool mobile;
    engine::Vector2 at;
    bool aboutOpen, peopleOpen;  // afterwards, with both open before
  };
  // The desktop closes the first open dialog; a phone closes them all.
  for (const Case& c : {Case{"desktop click on the world", false, kOnWorld, false, true},
                        Case{"desktop click on the dialog", false, kOnDialog, true, true},
                        Case{"touch on the world", true, kOnWorld, false, false},
                        Case{"touch on the dialog", true, kOnDialog, true, true}}) {
    SCOPED_TRACE(c.name);
    engine::Application::SetMobilePlatform(c.mobile);
    // Both are activated directly because the toggles would not leave two dialogs open together.
    // With two open, the desktop case can show that about closes first and people stays.
    hud->canvasAbout->SetActive(true);
    hud->canvasPeople->SetActive(true);
    if (c.mobile) {
      // A touch needs two frames, one that sees it begin and one that sees it end at the same
      // place.
      touchscreen->QueueTouch(1, TouchPhase::Began, c.at);
      Frame();
      touchscreen->QueueTouch(1, TouchPhase::Ended, c.at);
      Frame();
    } else {
      MouseClick(c.at);
    }
    EXPECT_EQ(hud->canvasAbout->activeSelf(), c.aboutOpen);
    EXPECT_EQ(hud->canvasPeople->activeSelf(), c.peopleOpen);
    // The cases on the dialog leave both open, so they are closed before the next case.
    hud->CloseAllDialogs();
  }
}

TEST_F(HUDUIDialogsTest, PeopleListHasARowPerNameTagAndFollowsOnlyWhileSpectating) {
  VantrelSync::VantrelSyncReceiver* ann = AddPlayer("Avatar Ann", "Ann");
  AddPlayer("Avatar Bob", "Bob");

  hud->OnPeopleClicked();
  // Fatal, because the lines below index the rows.
  ASSERT_EQ(hud->buttonPeopleRows.size(), 2u);
  EXPECT_TRUE(hud->canvasPeople->activeSelf());
  EXPECT_FALSE(hud->buttonPeopleRow->gameObject()->activeSelf()) << "the template is hidden";
  for (size_t i = 0; i < 2; ++i) {
    GameObject* row = hud->buttonPeopleRows[i]->gameObject();
    // A row is named after its index, the same number that the click handler logs further down.
    // The rows come in the order in which the players were added.
    EXPECT_EQ(row->name(), std::to_string(i));
    EXPECT_TRUE(row->activeSelf());
    EXPECT_EQ(row->transform()->parent(), hud->contentPeople->transform());
    EXPECT_EQ(row->GetComponentInChildren<engine::TextLabel>()->text(), i == 0 ? "Ann" : "Bob");
  }

  struct Case {
    ClientUIMode mode;
    std::vector<std::string> sent;
  };
  // Pressing a row while alive or in a replay sends nothing. Only the spectating case sends the
  // follow event, with the objId of Ann's receiver.
  for (const Case& c : {Case{ClientUIMode::Alive, {}}, Case{ClientUIMode::Replay, {}},
                        Case{ClientUIMode::Spectating, {"UIAction Follow " + std::to_string(ann->objId)}}}) {
    cs().SetClientUIMode(c.mode);
    // Cleared before each press, so the check below sees only what this press did to the flag.
    cs().eventsRequiresReliable = false;
    hud->buttonPeopleRows[0]->Press();
    EXPECT_EQ(TakeEvents(), c.sent);
    EXPECT_EQ(cs().eventsRequiresReliable, !c.sent.empty()) << "following goes reliably";
  }
  EXPECT_TRUE(log.Contains("OnPeopleRowClicked: 0"));

  // The list is rebuilt on every opening.
  hud->ClosePeople();
  // One nickname is removed while both avatars stay in the scene, so the single row afterwards
  // shows that the list is built from this map.
  VantrelSync::EventComponentSetProperty::mapNicknames.erase(
      VantrelSync::EventComponentSetProperty::mapNicknames.begin());
  hud->OpenPeople();
  // The children are counted after a frame, so that rows of the previous list have had time to
  // leave the parent.
  Frame();
  ASSERT_EQ(hud->buttonPeopleRows.size(), 1u);
  EXPECT_EQ(hud->contentPeople->transform()->childCount(), 2u) << "the template and one row";
}

// The cases build on each other: nothing is reset between them, and each one is compared with the
// name the previous ones stored.
TEST_F(HUDUIDialogsTest, NicknameIsStoredAndSentTrimmedOnlyWhenItChanges) {
  struct Case {
    const char* typed;
    std::vector<std::string> sent;
    const char* stored;  // null: nothing stored yet
  };
  // "Ann " sends nothing because it trims to the name already stored. The last literal is in two
  // pieces because a hex escape takes in every hex digit that follows, and the B of Bob is one.
  const Case cases[] = {
      {"Player 12", {}, nullptr},  // the displayed default
      {"  Ann\t", {"Nickname Ann"}, "Ann"},
      {"Ann ", {}, "Ann"},
      {"\xE3\x80\x80"
       "Bob",
       {"Nickname Bob"},
       "Bob"},  // an ideographic space is white space too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    hud->inputFieldNickName->SetText(c.typed);
    hud->OnNickNameSubmit(hud->inputFieldNickName);
    EXPECT_EQ(TakeEvents(), c.sent);
    // The key must be absent after the first case: submitting the displayed default does not turn
    // it into a stored nickname.
    EXPECT_EQ(engine::PlayerPrefs::HasKey("Nickname"), c.stored != nullptr);
    if (c.stored) {
      EXPECT_EQ(engine::PlayerPrefs::GetString("Nickname"), c.stored);
      EXPECT_EQ(cs().nickName, c.stored);
    }
  }
  EXPECT_TRUE(log.Contains("NickName: Ann"));
}

// The first join only opens the prompt and sends nothing. Submitting stores and sends the name,
// and continuing closes the prompt and joins, so the server learns the name before the join. With
// a name stored, the next join skips the prompt.
TEST_F(HUDUIDialogsTest, JoiningAsksForANicknameOnlyTheFirstTime) {
  hud->OnJoinClicked();
  EXPECT_TRUE(hud->canvasNickname->activeSelf());
  EXPECT_EQ(hud->inputFieldNickNameFirstPrompt->text(), "Player 12");
  EXPECT_TRUE(TakeEvents().empty());

  hud->inputFieldNickNameFirstPrompt->SetText("Ann");
  hud->OnNickNameSubmit(hud->inputFieldNickNameFirstPrompt);
  hud->OnNickNameContinueToJoin();
  EXPECT_FALSE(hud->canvasNickname->activeSelf());
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Nickname Ann", "UIAction Join"}));

  hud->OnJoinClicked();
  EXPECT_FALSE(hud->canvasNickname->activeSelf());
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"UIAction Join"});
}

TEST_F(HUDUIDialogsTest, ShareCopiesTheLinkAndSaysSoInABox) {
  // The test keeps its own share of the backend so it can read the text after the HUD has written
  // it.
  auto clipboard = std::make_shared<MemoryClipboard>();
  engine::Clipboard::SetBackend(clipboard);
  ServerConfig::configData.shareURL = "https://vantrel.net/play?ref=share";

  hud->OnShareClicked();

  EXPECT_EQ(clipboard->GetText(), "Get 'Vantrel' here https://vantrel.net/play?ref=share");
  EXPECT_TRUE(hud->messageBox->activeSelf());
  EXPECT_EQ(hud->messageBoxText->text(),
            "Link to game copied to clipboard:\nvantrel.net/play?ref=share\nPaste into a messaging app to send.");
  EXPECT_EQ(hud->messageBoxOKText->text(), "OK");
  EXPECT_FALSE(hud->messageBoxCancel->activeSelf());
}

TEST_F(HUDUIDialogsTest, LinksOpenThroughTheURLOpenerFromTheSettings) {
  std::vector<std::string> opened;
  // Records each address instead of opening it, and returns true to report a successful launch.
  engine::Application::SetUrlLauncher([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  ServerConfig::configData.discordURL = "https://discord.gg/example";
  ServerConfig::configData.supportEmail = "help@vantrel.net";

  hud->OnDiscordClicked();
  hud->OnSupportClicked();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://discord.gg/example", "mailto:help@vantrel.net"}));

  // A setting that is no web or mail address is refused, not handed to a program.
  ServerConfig::configData.discordURL = "file:///etc/passwd";
  hud->OnDiscordClicked();
  // Still the two earlier launches, so the third click never reached the launcher.
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(HUDUIDialogsTest, SoundToggleOffPausesAllAudioAndOnResumesIt) {
  auto* toggle = GameObject::Create("Sound")->AddComponent<engine::Toggle>();
  // The state is set without notifying listeners, so OnSoundSubmit runs only through the direct
  // call. The listener's pause flag is the opposite of the toggle: off gives true, on gives false.
  toggle->SetIsOnWithoutNotify(false);
  hud->OnSoundSubmit(toggle);
  EXPECT_TRUE(engine::AudioListener::pause());
  toggle->SetIsOnWithoutNotify(true);
  hud->OnSoundSubmit(toggle);
  EXPECT_FALSE(engine::AudioListener::pause());
}

TEST_F(HUDUIDialogsTest, ButtonsOfTheSettingsAndTheHUD) {
  // The same handler shows the statistics on the first press and hides them on the second.
  hud->OnInfoClicked();
  EXPECT_TRUE(hud->demoStatsEnabled);
  EXPECT_TRUE(hud->demoStats->activeSelf());
  hud->OnInfoClicked();
  EXPECT_FALSE(hud->demoStats->activeSelf());

  hud->OpenSettings();
  hud->OnSpectateClicked();
  EXPECT_FALSE(hud->canvasSettings->activeSelf());

  hud->canvasHUD = GameObject::Create("HUD Canvas");
  hud->canvasTools = GameObject::Create("Tools");
  // A created object starts active, so the tools are hidden first; otherwise the check that they
  // are shown would pass without the click doing anything.
  hud->canvasTools->SetActive(false);
  hud->OnShowClicked();
  EXPECT_TRUE(log.Contains("Show"));
  EXPECT_TRUE(hud->canvasTools->activeSelf());
  EXPECT_FALSE(hud->canvasHUD->activeSelf());
  EXPECT_FALSE(hud->buttonShowTools->activeSelf());
}

}  // namespace
