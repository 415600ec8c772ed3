// The dialogs of the heads-up display: the toggles and their open and close rules (opening tells the
// server the player is away, closing that the player is back), the people list, joining and the
// nickname, and the other buttons of the settings dialog and the HUD.

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "connection/ServerConfig.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventNickname.h"
#include "events/VantrelSyncReceiver.h"
#include "platform/components/AudioListener.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/services/Application.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/text/WhiteSpace.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"

namespace {

// Levels from a name tag up to its avatar in the avatar's hierarchy.
constexpr int kNameTagDepth = 4;

// A null object counts as not shown, so a dialog missing from the scene is skipped by
// CloseFirstOpenDialog.
bool IsShown(const engine::GameObject* object) { return object && object->activeSelf(); }

std::unique_ptr<VantrelSync::EventClientUIAction> UIAction(std::string action) {
  auto e = std::make_unique<VantrelSync::EventClientUIAction>();
  e->action = std::move(action);
  return e;
}

// The whole text as a decimal integer, as a people row's name is.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: from_chars stops without an error at the first character that is no
  // digit, so "12a" gives 12 with end before the "a" and is refused here. Empty text and a number
  // too large for int come back as an error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The address without "scheme://", as the player would type it.
std::string_view WithoutScheme(std::string_view url) {
  const size_t at = url.find("://");
  return at == std::string_view::npos ? url : url.substr(at + 3);
}

}  // namespace

// --- toggles ---

bool HUDUI::CloseFirstOpenDialog() {
  // Closes at most one dialog, in this fixed order, and returns whether it did. The button
  // handlers below rely on the result: with Settings open, a click on People just closes Settings,
  // and a second click opens the people list.
  if (IsShown(canvasSettings)) {
    CloseSettings();
  } else if (IsShown(canvasAbout)) {
    CloseAbout();
  } else if (IsShown(canvasCredits)) {
    CloseCredits();
  } else if (IsShown(canvasPeople)) {
    ClosePeople();
  } else {
    return false;
  }
  return true;
}

void HUDUI::OnSettingsClicked() {
  if (canvasSettings && !CloseFirstOpenDialog()) OpenSettings();
}

void HUDUI::OnAboutClicked() {
  if (canvasAbout && !CloseFirstOpenDialog()) OpenAbout();
}

void HUDUI::OnPeopleClicked() {
  if (canvasPeople && !CloseFirstOpenDialog()) OpenPeople();
}

void HUDUI::OnCreditsClicked() {
  if (!canvasCredits) return;
  // About goes first so that the last player state sent is the one from OpenCredits. In the
  // opposite order the player would be reported as back while Credits is open.
  CloseAbout();
  OpenCredits();
}

// Can be called in any state: each of these does nothing to a dialog that is already closed, so a
// touch on the world with no dialog open sends no player state.
void HUDUI::CloseAllDialogs() {
  CloseSettings();
  CloseAbout();
  CloseCredits();
  ClosePeople();
}

// --- open and close ---

void HUDUI::OpenSettings() {
  engine::GameObject* dialog = canvasSettings.get();
  // An open dialog is left alone, which keeps a nickname being typed from being overwritten and
  // the away state from being sent twice.
  if (!dialog || dialog->activeSelf()) return;
  if (const ClientState* cs = clientState()) {
    engine::Debug::Log("clientState Nickname = " + cs->nickName);
    // Filled with the same nickNameDisplay that OnNickNameSubmit compares against, so that
    // submitting the name unchanged is recognized as no change.
    if (engine::InputField* field = inputFieldNickName.get()) field->SetText(cs->nickNameDisplay());
  }
  dialog->SetActive(true);
  SendPlayerState(true);
}

void HUDUI::CloseSettings() {
  engine::GameObject* dialog = canvasSettings.get();
  // ShowMessageBox, OnSpectateClicked and OnDisconnectClicked call this without checking whether
  // the dialog is open; the guard keeps them from reporting a return that did not happen.
  if (!dialog || !dialog->activeSelf()) return;
  dialog->SetActive(false);
  SendPlayerState(false);
}

void HUDUI::OpenAbout() {
  engine::GameObject* dialog = canvasAbout.get();
  if (!dialog || dialog->activeSelf()) return;
  dialog->SetActive(true);
  SendPlayerState(true);
}

void HUDUI::CloseAbout() {
  engine::GameObject* dialog = canvasAbout.get();
  if (!dialog || !dialog->activeSelf()) return;
  dialog->SetActive(false);
  SendPlayerState(false);
}

void HUDUI::OpenCredits() {
  engine::GameObject* dialog = canvasCredits.get();
  if (!dialog || dialog->activeSelf()) return;
  dialog->SetActive(true);
  SendPlayerState(true);
}

void HUDUI::CloseCredits() {
  engine::GameObject* dialog = canvasCredits.get();
  if (!dialog || !dialog->activeSelf()) return;
  dialog->SetActive(false);
  SendPlayerState(false);
}

// --- the people list ---

void HUDUI::ClearPeopleRows() {
  for (const engine::Ref<engine::Button>& row : buttonPeopleRows) {
    if (row) engine::Object::Destroy(row->gameObject());
  }
  buttonPeopleRows.clear();
  peopleNameTags.clear();
}

// Builds the list anew from mapNicknames at each opening. Unlike the other dialogs, this one sends
// no player state, neither here nor in ClosePeople.
void HUDUI::OpenPeople() {
  ClearPeopleRows();
  if (engine::Button* rowTemplate = buttonPeopleRow.get()) {
    engine::GameObject* templateObject = rowTemplate->gameObject();
    // Active while it is copied, so that the rows come out visible; it is hidden again after the
    // loop.
    templateObject->SetActive(true);
    engine::Transform* content = contentPeople ? contentPeople->transform() : nullptr;
    int i = 0;
    for (const auto& [id, nickname] : VantrelSync::EventComponentSetProperty::mapNicknames) {
      engine::Button* row = engine::Instantiate(rowTemplate, content);
      // The name carries the row's index to OnPeopleRowClicked: the third row is named "2" and
      // leads to peopleNameTags[2]. Renaming rows breaks the lookup.
      row->gameObject()->SetName(std::to_string(i));
      buttonPeopleRows.emplace_back(row);
      // Added even when no object is found for the id, since skipping an entry would shift the
      // index of each later row. GetAvatarFromNameTag accepts the null.
      peopleNameTags.emplace_back(SceneState::GetGameObject(id));
      // The handler holds Refs instead of raw pointers and looks them up at the click, so that a
      // HUD or row that is gone by then is ignored.
      row->onClick.Subscribe([self = engine::Ref<HUDUI>(this), button = engine::Ref<engine::Button>(row)] {
        if (HUDUI* hud = self.get()) hud->OnPeopleRowClicked(button.get());
      });
      if (auto* label = row->gameObject()->GetComponentInChildren<engine::TextLabel>(true)) label->SetText(nickname);
      ++i;
    }
    templateObject->SetActive(false);
    // The content's layout group places the new rows (the hidden template takes no place).
    if (auto* rect = contentPeople ? contentPeople->GetComponent<engine::RectTransform>() : nullptr)
      engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  }
  if (engine::GameObject* dialog = canvasPeople.get()) dialog->SetActive(true);
}

void HUDUI::ClosePeople() {
  // The rows stay in place, hidden with the dialog, until the next OpenPeople clears them.
  if (engine::GameObject* dialog = canvasPeople.get()) dialog->SetActive(false);
}

engine::GameObject* HUDUI::GetAvatarFromNameTag(engine::GameObject* nameTag) {
  if (!nameTag) return nullptr;
  engine::Transform* level = nameTag->transform();
  // Climbs one parent per step and ends with null if the hierarchy is shallower than
  // kNameTagDepth.
  for (int i = 0; i < kNameTagDepth && level; ++i) level = level->parent();
  return level ? level->gameObject() : nullptr;
}

void HUDUI::OnPeopleRowClicked(engine::Button* row) {
  if (!row) return;
  const std::string& name = row->gameObject()->name();
  engine::Debug::Log("OnPeopleRowClicked: " + name);
  const ClientState* cs = clientState();
  // In other modes a click on a row is logged and has no further effect.
  if (!cs || cs->clientUIMode() != ClientUIMode::Spectating) return;
  const std::optional<int> index = ParseInt(name);
  // A row left over from an older list names no tag of this one.
  if (!index || *index < 0 || static_cast<size_t>(*index) >= peopleNameTags.size()) return;
  const engine::GameObject* avatar = GetAvatarFromNameTag(peopleNameTags[static_cast<size_t>(*index)]);
  const auto* receiver = avatar ? avatar->GetComponent<VantrelSync::VantrelSyncReceiver>() : nullptr;
  if (!receiver) return;
  // For an avatar whose objId is 17 the action reads "Follow 17".
  SendClientEvent(UIAction("Follow " + std::to_string(receiver->objId)), true);
}

// --- joining and nicknames ---

void HUDUI::OnJoinClicked() {
  const ClientState* cs = clientState();
  if (!cs) return;
  // A player who already has a nickname joins at once; otherwise the prompt opens with the default
  // name filled in, and joining waits for OnNickNameContinueToJoin.
  if (!cs->nickName.empty()) {
    OnNickNameContinueToJoin();
    return;
  }
  if (engine::GameObject* prompt = canvasNickname.get()) prompt->SetActive(true);
  if (engine::InputField* field = inputFieldNickNameFirstPrompt.get()) field->SetText(cs->nickNameDefault());
}

// Hides the prompt and asks to join, without reading the name field: storing and sending the name
// is the work of OnNickNameSubmit.
void HUDUI::OnNickNameContinueToJoin() {
  if (!clientState()) return;
  if (engine::GameObject* prompt = canvasNickname.get()) prompt->SetActive(false);
  SendClientEvent(UIAction("Join"), false);
}

void HUDUI::OnNickNameSubmit(engine::InputField* inputField) {
  ClientState* cs = clientState();
  if (!inputField || !cs) return;
  std::string nickname = engine::TrimWhiteSpace(inputField->text());
  // Compared after trimming, so added outer spaces alone are no change. An emptied field counts as
  // a change unless the displayed name is empty too; nickName is then empty and OnJoinClicked
  // shows the prompt.
  if (nickname == cs->nickNameDisplay()) return;
  engine::Debug::Log("NickName: " + nickname);
  cs->nickName = nickname;
  auto e = std::make_unique<VantrelSync::EventNickname>();
  e->nickname = nickname;
  SendClientEvent(std::move(e), false);
  engine::PlayerPrefs::SetString("Nickname", nickname);
  engine::PlayerPrefs::Save();
}

// --- other buttons ---

void HUDUI::OnShowClicked() {
  engine::Debug::Log("Show");
  for (engine::GameObject* hidden : {buttonShowTools.get(), demoStats.get(), canvasHUD.get()}) {
    if (hidden) hidden->SetActive(false);
  }
  if (engine::GameObject* tools = canvasTools.get()) tools->SetActive(true);
}

void HUDUI::OnInfoClicked() {
  // The flag outlives the panel's visibility: ToggleInterface reads it to decide whether the panel
  // returns with the interface.
  demoStatsEnabled = !demoStatsEnabled;
  if (engine::GameObject* panel = demoStats.get()) panel->SetActive(demoStatsEnabled);
}

void HUDUI::OnSpectateClicked() { CloseSettings(); }

void HUDUI::OnDisconnectClicked() {
  if (ClientCore* client = clientBehaviour.get()) client->RequestDisconnectThenLoadWorldPicker();
  CloseSettings();
}

void HUDUI::OnShareClicked() {
  const std::string& link = ServerConfig::configData.shareURL;
  engine::Clipboard::SetText("Get '" + std::string(engine::Application::productName()) + "' here " + link);
  // The clipboard gets the full link, while the box shows it without the scheme. OK has no action
  // here and just closes the box.
  OpenMessageBox("Link to game copied to clipboard:\n" + std::string(WithoutScheme(link)) +
                     "\nPaste into a messaging app to send.",
                 nullptr, "OK");
}

void HUDUI::OnDiscordClicked() { engine::Application::OpenURL(ServerConfig::configData.discordURL); }

void HUDUI::OnSupportClicked() { engine::Application::OpenURL("mailto:" + ServerConfig::configData.supportEmail); }

void HUDUI::OnSoundSubmit(engine::Toggle* toggle) {
  // Inverted because the toggle means sound on, while SetPause(true) silences it.
  if (toggle) engine::AudioListener::SetPause(!toggle->isOn());
}
