#pragma once
// The heads-up display. Its chat list is static so that any part of the client can add a line, also
// before the HUD of a newly loaded scene exists; the HUD shows chatText when it lays out.
//
// So far it holds what the client core and the client behaviour call: the current instance, the
// interactive objects whose touches are not world input, the statistics panel switch, the fade state and
// the message box. Without a HUD in the scene the message box is printed and answered by
// headlessDialogAnswer, and the fade counts as done.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Color.h"

class HUDUI : public engine::MonoBehaviour {
  VANTREL_TYPE(HUDUI, engine::MonoBehaviour)

 public:
  // Length of a fade, seconds.
  static constexpr float FadeDuration = 0.5f;

  // The statistics panel.
  engine::Ref<engine::GameObject> demoStats;
  // Interface objects whose touches are not world input.
  std::vector<engine::Ref<engine::GameObject>> allInteractableUIGameObjects;
  // The statistics panel is wanted.
  bool demoStatsEnabled = false;

  // The current HUD.
  static inline engine::Ref<HUDUI> instance;
  // Fade progress in seconds: 0 fully covered, FadeDuration clear.
  static inline float timeFade = 0.5f;

  static constexpr int MaxChatLines = 8;
  // Seconds between removals of the oldest line while the list is idle.
  static constexpr float ChatScrollInterim = 10.0f;

  // Oldest first.
  static inline std::vector<std::string> chatMessages;
  // Seconds since the list last changed.
  static inline float chatScrollTimer = 0.0f;
  // Highlight behind the lines.
  static inline engine::Color32 backgroundColor{31, 31, 31, 191};
  // The lines as rich text for the chat label.
  static inline std::string chatText;

  // backgroundColor as eight upper-case hexadecimal digits, red, green, blue, alpha.
  static std::string hexCC();

  // The message box: one button, or two. Without a HUD the box is printed (its text and buttons) and
  // answered at once by headlessDialogAnswer (0 the first button), or left open when that is unset.
  static void OpenMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK);
  static void OpenRetryBox(const std::string& message, std::function<void()> onOK, const std::string& ok_text,
                           const std::string& cancel_text, std::function<void()> onCancel);
  static void CloseMessageBox();
  // The overlay is fully opaque; true without a HUD.
  static bool IsFadeDone();
  // How headless programs answer message boxes; unset leaves them open.
  static inline std::optional<int> headlessDialogAnswer;
  // Prints a box without a HUD instead of the engine log (headless programs).
  static inline std::function<void(const std::string& text, const std::vector<std::string>& buttons)> onHeadlessDialog;

  // Hears every chat message as it is added, before any merging: programs that follow the chat get each
  // one exactly once, however full the list is.
  static inline std::function<void(std::string_view message)> onChatMessage;

  // Appends a line; consecutive "joined the game." announcements share one line while it is short.
  static void AddChatMessage(std::string_view message);
  static void ClearChatMessages();

  static void ResetStatics();

 private:
  static void RenderChatMessages();
};
