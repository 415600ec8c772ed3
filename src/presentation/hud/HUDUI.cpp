/*
 * Keeps the chat list in static state and rebuilds its rich text after each added message. Adding
 * notifies the listener, trims the list, merges or appends, then renders and restarts the idle
 * timer.
 */
#include "presentation/hud/HUDUI.h"

#include "platform/math/ColorUtility.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/hud/Utf16Length.h"

namespace {

constexpr std::string_view JoinedSuffix = " joined the game.";
constexpr std::string_view PlayerPrefix = "Player ";
// A merged announcement stops growing once its line is longer than this (UTF-16 code units).
constexpr std::size_t MaxMergedJoinLength = 64;

bool IsJoinAnnouncement(std::string_view line) { return line.ends_with(JoinedSuffix); }

}  // namespace

// The default background 31, 31, 31, 191 gives 1F1F1FBF.
std::string HUDUI::hexCC() { return engine::ColorUtility::ToHtmlStringRGBA(backgroundColor); }

void HUDUI::AddChatMessage(std::string_view message) {
  if (onChatMessage) onChatMessage(message);
  // Dropped before the merge test, so a merge into a full list also loses the oldest line.
  if (chatMessages.size() > static_cast<std::size_t>(MaxChatLines - 1)) chatMessages.erase(chatMessages.begin());

  // The emptiness test must come first, since back() needs an element. The length checked is that
  // of the line before merging, so the result may exceed the limit.
  if (!chatMessages.empty() && Utf16Length(chatMessages.back()) <= MaxMergedJoinLength &&
      IsJoinAnnouncement(chatMessages.back()) && IsJoinAnnouncement(message)) {
    std::string& newest = chatMessages.back();
    const std::string_view a = std::string_view(newest).substr(0, newest.size() - JoinedSuffix.size());
    std::string_view b = message.substr(0, message.size() - JoinedSuffix.size());
    // "Player 1 joined the game." followed by "Player 2 joined the game." becomes "Player 1, 2
    // joined the game."
    if (b.starts_with(PlayerPrefix) && a.find(PlayerPrefix) != std::string_view::npos) {
      b.remove_prefix(PlayerPrefix.size());
    }
    // The view a points into newest itself, so the whole string is built before it is assigned.
    newest = std::string(a).append(", ").append(b).append(JoinedSuffix);
  } else {
    chatMessages.emplace_back(message);
  }

  RenderChatMessages();
  chatScrollTimer = 0.0f;
}

void HUDUI::ClearChatMessages() {
  chatMessages.clear();
  // Emptied directly, because rendering an empty list would still leave the markup tags.
  chatText.clear();
  chatScrollTimer = 0.0f;
}

void HUDUI::RenderChatMessages() {
  std::string text = "<font=\"LiberationSans SDF\"><mark=#" + hexCC() + ">";
  for (const auto& line : chatMessages) text.append(line).append("\n");
  text += "</mark>";
  chatText = std::move(text);
}

VANTREL_REFLECT(HUDUI) {}

// Puts the statics back to their initial values from the header; keep the two in step.
void HUDUI::ResetStatics() {
  instance = nullptr;
  timeFade = FadeDuration;
  headlessDialogAnswer.reset();
  onHeadlessDialog = nullptr;
  onChatMessage = nullptr;
  chatMessages.clear();
  chatScrollTimer = 0.0f;
  backgroundColor = engine::Color32{31, 31, 31, 191};
  chatText.clear();
}
