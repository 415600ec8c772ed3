// The chat panel: a short, self-clearing list of lines over the world (chat from other players, the
// client's progress and error lines), with runs of "joined the game." announcements merged into one
// line, the chat field's handlers and the panel's place on the screen by interface state and
// orientation.

#include <memory>
#include <string>
#include <string_view>

#include "events/EventChatMessage.h"
#include "events/EventValueText.h"
#include "platform/core/Time.h"
#include "platform/math/ColorUtility.h"
#include "platform/math/MathFormat.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"
#include "platform/services/Screen.h"
#include "platform/text/WhiteSpace.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/hud/Utf16Length.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace {

constexpr std::string_view JoinedSuffix = " joined the game.";
constexpr std::string_view PlayerPrefix = "Player ";
// A merged announcement stops growing once its line is longer than this (UTF-16 code units).
constexpr std::size_t MaxMergedJoinLength = 64;
// Screens wider than this (width / height) leave room for the lines beside the top buttons.
constexpr float kWidescreenAspect = 1.4f;

// Where the lines sit below the top of the screen, by interface state and orientation; hidden buttons
// free the top, a notch pushes them in from the side, a wide screen down.
constexpr engine::Vector2 kLinesShownPortrait{5, -150};
constexpr engine::Vector2 kLinesShownLandscape{70, -65};
constexpr engine::Vector2 kLinesHiddenPortrait{5, -20};
constexpr float kLinesHiddenNotchX = 20;
constexpr float kLinesHiddenX = 5;
constexpr float kLinesHiddenWidescreenY = -110;
constexpr float kLinesHiddenY = -5;

bool IsJoinAnnouncement(std::string_view line) { return line.ends_with(JoinedSuffix); }

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

std::string HUDUI::hexCC() { return engine::ColorUtility::ToHtmlStringRGBA(backgroundColor); }

void HUDUI::AddChatMessage(std::string_view message) {
  if (onChatMessage) onChatMessage(message);
  // Dropped before the merge test, so a merge into a full list also loses the oldest line.
  if (chatMessages.size() > static_cast<std::size_t>(MaxChatLines - 1)) chatMessages.erase(chatMessages.begin());

  if (!chatMessages.empty() && Utf16Length(chatMessages.back()) <= MaxMergedJoinLength &&
      IsJoinAnnouncement(chatMessages.back()) && IsJoinAnnouncement(message)) {
    std::string& newest = chatMessages.back();
    const std::string_view a = std::string_view(newest).substr(0, newest.size() - JoinedSuffix.size());
    std::string_view b = message.substr(0, message.size() - JoinedSuffix.size());
    if (b.starts_with(PlayerPrefix) && a.find(PlayerPrefix) != std::string_view::npos) {
      b.remove_prefix(PlayerPrefix.size());
    }
    newest = std::string(a).append(", ").append(b).append(JoinedSuffix);
  } else {
    chatMessages.emplace_back(message);
  }

  if (const HUDUI* hud = instance.get()) hud->RenderChatMessages();
  chatScrollTimer = 0.0f;
  if (onChatPanelLine) onChatPanelLine(chatMessages.back());
}

void HUDUI::ClearChatMessages() {
  chatMessages.clear();
  if (const HUDUI* hud = instance.get(); hud && hud->textChatMessages) hud->textChatMessages->SetText({});
  chatScrollTimer = 0.0f;
}

void HUDUI::RenderChatMessages() const {
  engine::TextLabel* label = textChatMessages.get();
  if (!label) return;
  std::string text = "<font=\"LiberationSans SDF\"><mark=#" + hexCC() + ">";
  for (const auto& line : chatMessages) text.append(line).append("\n");
  text += "</mark>";
  label->SetText(std::move(text));
}

void HUDUI::UpdateChatMessageScrolling() {
  const bool ui = SceneState::loadedScene && !SceneStateClient::isReplay &&
                  (enableUI || (toggleHideUIButtons && !toggleHideUIButtons->isOn()));
  SetActive(buttonChat, ui);
  if (engine::TextLabel* count = textPlayerCount.get()) count->gameObject()->SetActive(ui);
  if (engine::InputField* field = inputFieldChat.get()) field->gameObject()->SetActive(ui);
  if (textChatMessages) SetActive(buttonPeople, ui);

  const engine::ScreenOrientation orientation = engine::Screen::orientation();
  const bool portrait = orientation == engine::ScreenOrientation::Portrait ||
                        orientation == engine::ScreenOrientation::PortraitUpsideDown;
  if (ui != wasChatUIEnabled || portrait != wasPortrait) {
    const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    const bool widescreen = aspect > kWidescreenAspect;
    engine::Debug::Log("notch=" + engine::FormatBool(ClientCore::hasNotch) +
                       " widescreen=" + engine::FormatBool(widescreen) +
                       " aspect=" + VantrelSync::ObjectToString(engine::ToValue(aspect)));
    engine::Vector2 position;
    if (ui) {
      position = portrait ? kLinesShownPortrait : kLinesShownLandscape;
    } else if (portrait) {
      position = kLinesHiddenPortrait;
    } else {
      position = {ClientCore::hasNotch ? kLinesHiddenNotchX : kLinesHiddenX,
                  widescreen ? kLinesHiddenWidescreenY : kLinesHiddenY};
    }
    if (engine::TextLabel* lines = textChatMessages.get()) {
      if (auto* rect = lines->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(position);
    }
    wasChatUIEnabled = ui;
    wasPortrait = portrait;
  }

  chatScrollTimer += engine::Time::unscaledDeltaTime();
  if (chatScrollTimer > ChatScrollInterim) {
    chatScrollTimer = 0.0f;
    if (!chatMessages.empty()) {
      chatMessages.erase(chatMessages.begin());
      RenderChatMessages();
    }
  }
}

void HUDUI::OnChatIconClicked() {
  if (engine::InputField* field = inputFieldChat.get()) field->ActivateInputField();
}

void HUDUI::OnChatOpen() {
  engine::Debug::Log("OnChatOpen()");
  SendPlayerState(true);
}

void HUDUI::OnChatClose() {
  engine::Debug::Log("OnChatClose()");
  SendPlayerState(false);
}

void HUDUI::OnChatSubmit() {
  engine::InputField* field = inputFieldChat.get();
  if (field && !field->text().empty()) {
    engine::Debug::Log("Chat: " + field->text());
    auto e = std::make_unique<VantrelSync::EventChatMessage>();
    e->message = engine::TrimWhiteSpace(field->text());
    SendClientEvent(std::move(e), false);
    field->SetText({});
  }
  engine::EventSystem* events = engine::EventSystem::current();
  if (events && !events->alreadySelecting()) events->SetSelectedGameObject(nullptr);
}
