/*
 * Runs the HUD's life cycle and the overlay that covers the world while a scene connects. Start
 * makes the overlay opaque and sets the static timeFade to 0; Update then runs the per-frame steps
 * in a fixed order, the first of which moves timeFade towards clear while connected and back
 * towards opaque on disconnect. Other code polls IsFadeDone, which reads the same timeFade through
 * the static instance. The remaining helpers send client events and write label text for the HUD's
 * other sections, and the reflection table registers fields and handlers by name.
 */
#include "presentation/hud/HUDUI.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "devtools/SwarmUI.h"
#include "events/EventPlayerState.h"
#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "replication/ClientState.h"
#include "replication/PlayerState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace {

// The world stays covered for this many frames after the scene load, however fast frames arrive.
constexpr int32_t kFadeHoldFrames = 16;
// ... and until this many server frames have arrived.
constexpr int32_t kFadeMinServerFrames = 6;

// Takes a null object so that callers can pass scene references that may be absent without testing
// them.
void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void HUDUI::Awake() {
  // The newest HUD to wake replaces the previous one here, and the static operations then act on
  // it.
  instance = this;
  // The touch screen tracks every finger on its own: nothing to switch on for counting them.
  ClearChatMessages();
}

void HUDUI::OnEnable() {
  SetActive(buttonShowTools, true);
  SetActive(demoStats, demoStatsEnabled);
}

void HUDUI::Start() {
  // Without an overlay there is nothing to fade, so timeFade and frameCount keep their values.
  if (engine::Image* overlay = imageFadeOverlay.get()) {
    overlay->SetEnabled(true);
    overlay->SetColor(colorFadeTo);
    if (engine::TextLabel* chat = textChatMessages.get()) chat->SetColor(colorChatText);
    frameCount = 0;
    // timeFade is static and may still hold FadeDuration from an earlier scene. Without this reset
    // the overlay would be switched off at the first fade step instead of clearing gradually.
    timeFade = 0;
  }
  // Switches off the whole object that carries each image, so whatever sits beneath it in the
  // hierarchy is hidden too.
  for (engine::Image* indicator :
       {imageConnectionInterrupted.get(), imageLatency.get(), imageUnstableConnection.get(), imageOutOfOrder.get()}) {
    if (indicator) indicator->gameObject()->SetActive(false);
  }
  SetActive(buttonShowTools, ClientCore::devMode);
  SetActive(buttonShowInfo, ClientCore::devMode);
  for (const engine::Ref<engine::GameObject>& button : hiddenToolsButtons) SetActive(button, false);
}

void HUDUI::Update() {
  const ClientCore* client = clientBehaviour.get();
  if (!client || !client->sceneState) return;
  // Goes first because it advances frameCount, which also indexes the statistics rings.
  UpdateFadeOverlay();
  UpdateWarningIndicators();
  UpdateConnectingText();
  UpdateDemoStats();
  UpdatePlayerCount();
  UpdateChatMessageScrolling();
  UpdateInput();
}

void HUDUI::UpdateFadeOverlay() {
  engine::Image* overlay = imageFadeOverlay.get();
  const ClientCore* client = clientBehaviour.get();
  if (!overlay || !client || !client->sceneState || !SceneState::loadedScene) return;
  // Happens once per HUD object, on the first call after the scene has loaded, and drops the chat
  // lines gathered up to then.
  if (!clearedConnectingText) {
    ClearChatMessages();
    clearedConnectingText = true;
  }
  // The count goes up even on calls that return here. Calls that find 0 to 15 stop, so the 17th is
  // the first to go on.
  if (frameCount++ < kFadeHoldFrames) return;
  const ConnectingStage stage = client->connectingStage;
  // Returning before the overlay is touched keeps the opaque colour set in Start. Both conditions
  // must hold: at least 6 server frames and a stage no earlier than Connected.
  if (client->sceneState->framesReceived < kFadeMinServerFrames || stage < ConnectingStage::Connected) return;

  // A stage that matches neither branch leaves timeFade alone, and the overlay is repainted at the
  // same strength.
  if (stage == ConnectingStage::Connected) {
    timeFade += engine::Time::unscaledDeltaTime();
  } else if (stage == ConnectingStage::Disconnecting || stage == ConnectingStage::Disconnected) {
    timeFade -= engine::Time::unscaledDeltaTime();
  }
  // With steps of 0.25 s and a FadeDuration of 0.5, connecting gives 0.25, drawn halfway to clear,
  // then 0.5, which takes the other branch. Disconnecting goes back through 0.25 to 0, and the
  // clamp stops it there.
  if (timeFade < FadeDuration) {
    timeFade = std::clamp(timeFade, 0.0f, FadeDuration);
    overlay->SetEnabled(true);
    overlay->SetColor(engine::Color::Lerp(colorFadeTo, engine::Color::clear(), timeFade / FadeDuration));
  } else {
    overlay->SetEnabled(false);
    // Holds the value at the limit. Otherwise it would keep growing while connected, and on
    // disconnect the overlay would stay off until all that extra time had been counted back down.
    timeFade = FadeDuration;
  }
}

bool HUDUI::IsFadeDone() {
  const HUDUI* hud = instance.get();
  if (!hud || !hud->imageFadeOverlay || !hud->clientBehaviour) return true;
  // Exact comparison works because the clamp in UpdateFadeOverlay and the reset in Start both
  // store exactly 0. It is therefore also true from Start until the first fade step.
  return timeFade == 0.0f;
}

// Null both when the client is absent and when it holds no state yet, so callers need only one
// test.
ClientState* HUDUI::clientState() const {
  const ClientCore* client = clientBehaviour.get();
  return client ? client->clientState.get() : nullptr;
}

// Takes ownership of the event in either case: it is handed on to the client state, or destroyed
// on return when there is none, with no report to the caller.
void HUDUI::SendClientEvent(std::unique_ptr<VantrelSync::SceneEvent> e, bool reliable) const {
  if (ClientState* cs = clientState()) cs->AddClientEvent(std::move(e), reliable);
}

void HUDUI::SendPlayerState(bool away) const {
  auto e = std::make_unique<VantrelSync::EventPlayerState>();
  e->state = static_cast<uint8_t>(away ? PlayerState::AFK : PlayerState::Normal);
  // Sent as unreliable, unlike events for which the caller passes true.
  SendClientEvent(std::move(e), false);
}

// A null label is ignored, and an equal text causes no write to the label.
void HUDUI::ShowText(engine::TextLabel* label, const std::string& text) {
  if (label && label->text() != text) label->SetText(text);
}

// Every call returns the same string, so a second call wipes the text built with the first. Finish
// with one label's text before asking again, and do not keep the reference.
std::string& HUDUI::Scratch() {
  scratch_.clear();
  return scratch_;
}

// Puts the static members back to their declared initial values, including the callbacks, which
// may hold captures from their previous owner. A static member added to the class needs a line
// here as well.
void HUDUI::ResetStatics() {
  instance = nullptr;
  // Matches the declared starting value, fully clear; the next Start with an overlay sets it to 0
  // again.
  timeFade = FadeDuration;
  headlessDialogAnswer.reset();
  onHeadlessDialog = nullptr;
  onChatMessage = nullptr;
  onChatPanelLine = nullptr;
  chatMessages.clear();
  chatScrollTimer = 0.0f;
  backgroundColor = engine::Color32{31, 31, 31, 191};
}

// Each string equals its member's name, so renaming a member means changing both. Counters,
// statistics rings and message box actions are left out of the table.
VANTREL_REFLECT(HUDUI) {
  type.Field("canvasTools", &HUDUI::canvasTools);
  type.Field("canvasHUD", &HUDUI::canvasHUD);
  type.Field("swarmUI", &HUDUI::swarmUI);
  type.Field("canvasSettings", &HUDUI::canvasSettings);
  type.Field("canvasAbout", &HUDUI::canvasAbout);
  type.Field("canvasCredits", &HUDUI::canvasCredits);
  type.Field("canvasPeople", &HUDUI::canvasPeople);
  type.Field("canvasNickname", &HUDUI::canvasNickname);
  type.Field("buttonShowTools", &HUDUI::buttonShowTools);
  type.Field("buttonShowSettings", &HUDUI::buttonShowSettings);
  type.Field("buttonShowInfo", &HUDUI::buttonShowInfo);
  type.Field("inputFieldNickName", &HUDUI::inputFieldNickName);
  type.Field("inputFieldNickNameFirstPrompt", &HUDUI::inputFieldNickNameFirstPrompt);
  type.Field("messageBox", &HUDUI::messageBox);
  type.Field("messageBoxText", &HUDUI::messageBoxText);
  type.Field("messageBoxCancel", &HUDUI::messageBoxCancel);
  type.Field("messageBoxOKText", &HUDUI::messageBoxOKText);
  type.Field("messageBoxCancelText", &HUDUI::messageBoxCancelText);
  type.Field("imageConnectionInterrupted", &HUDUI::imageConnectionInterrupted);
  type.Field("imageSyncClocks", &HUDUI::imageSyncClocks);
  type.Field("imageLatency", &HUDUI::imageLatency);
  type.Field("imageOutOfOrder", &HUDUI::imageOutOfOrder);
  type.Field("imageUnstableConnection", &HUDUI::imageUnstableConnection);
  type.Field("textConnectionInterrupted", &HUDUI::textConnectionInterrupted);
  type.Field("textSyncClocks", &HUDUI::textSyncClocks);
  type.Field("textLatency", &HUDUI::textLatency);
  type.Field("textOutOfOrder", &HUDUI::textOutOfOrder);
  type.Field("textUnstableConnection", &HUDUI::textUnstableConnection);
  type.Field("connectingText", &HUDUI::connectingText);
  type.Field("imageFadeOverlay", &HUDUI::imageFadeOverlay);
  type.Field("clientBehaviour", &HUDUI::clientBehaviour);
  type.Field("demoStats", &HUDUI::demoStats);
  type.Field("frameText", &HUDUI::frameText);
  type.Field("visobjsText", &HUDUI::visobjsText);
  type.Field("latencyText", &HUDUI::latencyText);
  type.Field("bandwidthText", &HUDUI::bandwidthText);
  type.Field("playersText", &HUDUI::playersText);
  type.Field("entitiesText", &HUDUI::entitiesText);
  type.Field("buttonChat", &HUDUI::buttonChat);
  type.Field("inputFieldChat", &HUDUI::inputFieldChat);
  type.Field("textChatMessages", &HUDUI::textChatMessages);
  type.Field("buttonPeople", &HUDUI::buttonPeople);
  type.Field("textPlayerCount", &HUDUI::textPlayerCount);
  type.Field("contentPeople", &HUDUI::contentPeople);
  type.Field("buttonPeopleRow", &HUDUI::buttonPeopleRow);
  type.Field("buttonPeopleRows", &HUDUI::buttonPeopleRows);
  type.Field("peopleNameTags", &HUDUI::peopleNameTags);
  type.Field("hiddenToolsButtons", &HUDUI::hiddenToolsButtons);
  type.Field("allInteractableUIGameObjects", &HUDUI::allInteractableUIGameObjects);
  type.Field("toggleHideTouchscreen", &HUDUI::toggleHideTouchscreen);
  type.Field("toggleHideChatText", &HUDUI::toggleHideChatText);
  type.Field("toggleHideNames", &HUDUI::toggleHideNames);
  type.Field("toggleHideUIButtons", &HUDUI::toggleHideUIButtons);
  type.Field("textDebug", &HUDUI::textDebug);
  type.Field("toolsUnlocked", &HUDUI::toolsUnlocked);
  type.Field("demoStatsEnabled", &HUDUI::demoStatsEnabled);
  type.Field("lastUIMode", &HUDUI::lastUIMode);
  type.Field("enableUI", &HUDUI::enableUI);
  type.Field("colorFadeTo", &HUDUI::colorFadeTo);
  type.Field("colorChatText", &HUDUI::colorChatText);
  type.Field("wasChatUIEnabled", &HUDUI::wasChatUIEnabled);
  type.Field("wasPortrait", &HUDUI::wasPortrait);

  // Handlers for controls come first, then the dialog operations. The per-frame steps and
  // ToggleInterface are not registered, so they can't be reached by name through this table.
  type.Method("OnShowClicked", &HUDUI::OnShowClicked);
  type.Method("OnSettingsClicked", &HUDUI::OnSettingsClicked);
  type.Method("OnAboutClicked", &HUDUI::OnAboutClicked);
  type.Method("OnCreditsClicked", &HUDUI::OnCreditsClicked);
  type.Method("OnPeopleClicked", &HUDUI::OnPeopleClicked);
  type.Method("OnInfoClicked", &HUDUI::OnInfoClicked);
  type.Method("OnJoinClicked", &HUDUI::OnJoinClicked);
  type.Method("OnNickNameContinueToJoin", &HUDUI::OnNickNameContinueToJoin);
  type.Method("OnNickNameSubmit", &HUDUI::OnNickNameSubmit);
  type.Method("OnSpectateClicked", &HUDUI::OnSpectateClicked);
  type.Method("OnDisconnectClicked", &HUDUI::OnDisconnectClicked);
  type.Method("OnShareClicked", &HUDUI::OnShareClicked);
  type.Method("OnDiscordClicked", &HUDUI::OnDiscordClicked);
  type.Method("OnSupportClicked", &HUDUI::OnSupportClicked);
  type.Method("OnSoundSubmit", &HUDUI::OnSoundSubmit);
  type.Method("OnMessageBoxOKClicked", &HUDUI::OnMessageBoxOKClicked);
  type.Method("OnMessageBoxCancelClicked", &HUDUI::OnMessageBoxCancelClicked);
  type.Method("OnChatIconClicked", &HUDUI::OnChatIconClicked);
  type.Method("OnChatOpen", &HUDUI::OnChatOpen);
  type.Method("OnChatClose", &HUDUI::OnChatClose);
  type.Method("OnChatSubmit", &HUDUI::OnChatSubmit);
  type.Method("OnPeopleRowClicked", &HUDUI::OnPeopleRowClicked);
  type.Method("OpenSettings", &HUDUI::OpenSettings);
  type.Method("CloseSettings", &HUDUI::CloseSettings);
  type.Method("OpenAbout", &HUDUI::OpenAbout);
  type.Method("CloseAbout", &HUDUI::CloseAbout);
  type.Method("OpenCredits", &HUDUI::OpenCredits);
  type.Method("CloseCredits", &HUDUI::CloseCredits);
  type.Method("OpenPeople", &HUDUI::OpenPeople);
  type.Method("ClosePeople", &HUDUI::ClosePeople);
  type.Method("CloseAllDialogs", &HUDUI::CloseAllDialogs);
  type.Method("ClearPeopleRows", &HUDUI::ClearPeopleRows);
}
