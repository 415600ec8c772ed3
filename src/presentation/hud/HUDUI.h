#pragma once
// The heads-up display over the world: the settings, about, credits, people and first-nickname dialogs,
// the message box the rest of the client uses for alerts and retry questions, the fade overlay that
// hides the world until the first frames have arrived and covers it again on disconnect, the interface
// shortcuts, the chat panel and the connection status displays. There is one per scene; it registers
// itself in `instance` so that the static operations reach it from anywhere. Its chat list is static so
// that any part of the client can add a line, also before the HUD of a newly loaded scene exists.
//
// Every scene reference may be absent; each operation skips what is absent. Without a message box in
// the scene a box is printed instead and answered by headlessDialogAnswer (terminal programs).
//
// Sections, each in its own source file:
//   HUDUI.cpp            creation, start, the per-frame order, the fade overlay, reflection, statics
//   HUDUIDialogs.cpp     dialog toggles, the people list, joining and nicknames, the other buttons
//   HUDUIMessageBox.cpp  the message box and retry box, and their terminal stand-in
//   HUDUIShortcuts.cpp   keyboard and touch shortcuts: dialogs, chat focus, the developer unlock, the
//                        interface toggle
//   HUDUIChat.cpp        the chat panel
//   HUDUIStatus.cpp      the connection progress line, warning indicators, player count, statistics

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/ClientCore.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "replication/ClientUIMode.h"

namespace engine {
class Button;
class Image;
class InputField;
class TextLabel;
class Toggle;
}  // namespace engine
namespace VantrelSync {
class SceneEvent;
}  // namespace VantrelSync
class ClientState;
class SwarmUI;

class HUDUI : public engine::MonoBehaviour {
  VANTREL_TYPE(HUDUI, engine::MonoBehaviour)

 public:
  // Length of a fade, seconds.
  static constexpr float FadeDuration = 0.5f;
  // Length of the two statistics rings.
  static constexpr int DemoStatsFrames = 60;
  static constexpr int MaxChatLines = 8;
  // Seconds between removals of the oldest line while the list is idle.
  static constexpr float ChatScrollInterim = 10.0f;

  // --- scene references ---
  // The developer tools panel and the HUD's own canvas.
  engine::Ref<engine::GameObject> canvasTools, canvasHUD;
  // Receives the clone limit of the developer unlock.
  engine::Ref<SwarmUI> swarmUI;
  engine::Ref<engine::GameObject> canvasSettings, canvasAbout, canvasCredits, canvasPeople, canvasNickname;
  // Tools, settings and statistics buttons.
  engine::Ref<engine::GameObject> buttonShowTools, buttonShowSettings, buttonShowInfo;
  // Nickname fields of the settings dialog and of the first-nickname dialog.
  engine::Ref<engine::InputField> inputFieldNickName, inputFieldNickNameFirstPrompt;
  engine::Ref<engine::GameObject> messageBox;
  engine::Ref<engine::TextLabel> messageBoxText;
  engine::Ref<engine::GameObject> messageBoxCancel;
  engine::Ref<engine::TextLabel> messageBoxOKText, messageBoxCancelText;
  // Warning indicators.
  engine::Ref<engine::Image> imageConnectionInterrupted, imageSyncClocks, imageLatency, imageOutOfOrder,
      imageUnstableConnection;
  engine::Ref<engine::TextLabel> textConnectionInterrupted, textSyncClocks, textLatency, textOutOfOrder,
      textUnstableConnection;
  // The connection progress line.
  engine::Ref<engine::TextLabel> connectingText;
  engine::Ref<engine::Image> imageFadeOverlay;
  // The client whose state this HUD shows.
  engine::Ref<ClientCore> clientBehaviour;
  // The statistics panel and its labels.
  engine::Ref<engine::GameObject> demoStats;
  engine::Ref<engine::TextLabel> frameText, visobjsText, latencyText, bandwidthText, playersText, entitiesText;
  engine::Ref<engine::GameObject> buttonChat;
  engine::Ref<engine::InputField> inputFieldChat;
  // The chat lines as rich text.
  engine::Ref<engine::TextLabel> textChatMessages;
  engine::Ref<engine::GameObject> buttonPeople;
  engine::Ref<engine::TextLabel> textPlayerCount;
  // The people list's container and its row template.
  engine::Ref<engine::GameObject> contentPeople;
  engine::Ref<engine::Button> buttonPeopleRow;
  // Rows made from the template, and the name tag object of each, by row index.
  std::vector<engine::Ref<engine::Button>> buttonPeopleRows;
  std::vector<engine::Ref<engine::GameObject>> peopleNameTags;
  // Developer buttons hidden until unlocked.
  std::vector<engine::Ref<engine::GameObject>> hiddenToolsButtons;
  // Interface objects whose touches are not world input, and which the interface toggle hides.
  std::vector<engine::Ref<engine::GameObject>> allInteractableUIGameObjects;
  // What the interface toggle hides; an absent toggle counts as on where the toggle would allow it.
  engine::Ref<engine::Toggle> toggleHideTouchscreen, toggleHideChatText, toggleHideNames, toggleHideUIButtons;
  // The developer timing line.
  engine::Ref<engine::TextLabel> textDebug;

  // --- state ---
  bool toolsUnlocked = false;
  // The statistics panel is wanted.
  bool demoStatsEnabled = false;
  // The current HUD.
  static inline engine::Ref<HUDUI> instance;
  // What the message box buttons run.
  std::function<void()> messageBoxOKAction, messageBoxCancelAction;
  // The UI mode to return to after a message box or after the interface toggle.
  ClientUIMode lastUIMode = ClientUIMode::Alive;
  // Interface shown (false after the interface toggle).
  bool enableUI = true;
  // Overlay colour when opaque, and the chat text colour.
  engine::Color colorFadeTo{0.12156863f, 0.12156863f, 0.12156863f, 1.0f};
  engine::Color colorChatText{0.88235295f, 0.88235295f, 0.88235295f, 1.0f};
  // Out-of-order count seen last.
  int32_t lastOutOfOrderFrames = 0;
  // Fade progress in seconds: 0 fully covered, FadeDuration clear. Survives a reload of the scene.
  static inline float timeFade = FadeDuration;
  // Frames since the scene load, advanced by the fade overlay; also indexes the statistics rings.
  int32_t frameCount = 0;
  // The chat was cleared once after the scene load.
  bool clearedConnectingText = false;
  // The progress line: the stage seen last frame, the real time of the last stage change and the whole
  // second of the last dot or stage change, and the handshake batch count shown last.
  ConnectingStage lastConnectingStage = ConnectingStage::DownloadingConfig;
  float timeLastConnectingStage = 0;
  int32_t secondsLastElipises = 0;
  int32_t lastPlayerCount = -1;
  int32_t lastReceivedBatchCount = 0;
  // Rings of frame times (seconds) and received rates (kilobits per second).
  std::array<float, DemoStatsFrames> frameTimes{};
  std::array<float, DemoStatsFrames> frameKbps{};

  // Chat lines, oldest first.
  static inline std::vector<std::string> chatMessages;
  // Seconds since the list last changed.
  static inline float chatScrollTimer = 0.0f;
  // Highlight behind the lines.
  static inline engine::Color32 backgroundColor{31, 31, 31, 191};
  // Interface state and orientation at the last layout of the chat lines.
  bool wasChatUIEnabled = true;
  bool wasPortrait = false;

  // backgroundColor as eight upper-case hexadecimal digits, red, green, blue, alpha.
  static std::string hexCC();

  // --- static operations used by the rest of the client ---
  // Alerts and retry questions. Opening a box while one is open replaces it and keeps the UI mode from
  // before the first. With a message box in the scene the box sets the ModelDialog mode until closed.
  static void OpenMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK);
  static void OpenRetryBox(const std::string& message, std::function<void()> onOK, const std::string& ok_text,
                           const std::string& cancel_text, std::function<void()> onCancel);
  static void CloseMessageBox();
  // The overlay is fully opaque. True when there is nothing to wait for: no HUD, or a HUD that cannot
  // fade (no overlay or no client).
  static bool IsFadeDone();
  // Appends a line; consecutive "joined the game." announcements share one line while it is short.
  static void AddChatMessage(std::string_view message);
  static void ClearChatMessages();

  // How terminal programs answer printed and shown boxes (0 the first button); unset leaves them open.
  static inline std::optional<int> headlessDialogAnswer;
  // Prints each box (its text and buttons); without it a box with no message box in the scene goes to
  // the engine log.
  static inline std::function<void(const std::string& text, const std::vector<std::string>& buttons)> onHeadlessDialog;
  // Hears every chat message as it is added, before any merging: programs that follow the chat get each
  // one exactly once, however full the list is.
  static inline std::function<void(std::string_view message)> onChatMessage;
  // Hears the panel's newest line after each message is added: the message itself, or the merged
  // announcement it joined.
  static inline std::function<void(std::string_view line)> onChatPanelLine;

  // --- handlers bound to controls in the scene ---
  void OnShowClicked();
  void OnSettingsClicked();
  void OnAboutClicked();
  void OnCreditsClicked();
  void OnPeopleClicked();
  void OnInfoClicked();
  void OnJoinClicked();
  void OnNickNameContinueToJoin();
  void OnNickNameSubmit(engine::InputField* inputField);
  void OnSpectateClicked();
  void OnDisconnectClicked();
  void OnShareClicked();
  void OnDiscordClicked();
  void OnSupportClicked();
  void OnSoundSubmit(engine::Toggle* toggle);
  void OnMessageBoxOKClicked();
  void OnMessageBoxCancelClicked();
  void OnChatIconClicked();
  void OnChatOpen();
  void OnChatClose();
  void OnChatSubmit();
  // Attached to each people row when the list is built.
  void OnPeopleRowClicked(engine::Button* row);

  // --- dialogs ---
  void OpenSettings();
  void CloseSettings();
  void OpenAbout();
  void CloseAbout();
  void OpenCredits();
  void CloseCredits();
  void OpenPeople();
  void ClosePeople();
  void CloseAllDialogs();
  void ClearPeopleRows();
  // The avatar four levels above a people row's name tag, or null.
  static engine::GameObject* GetAvatarFromNameTag(engine::GameObject* nameTag);

  // The interface toggle of the developer shortcuts (Ctrl/Cmd+U, a three-finger tap), also run by the
  // terminal client: hides or shows the interface, the chat text and the name tags.
  void ToggleInterface();

  // --- per frame, in this order ---
  void UpdateFadeOverlay();
  void UpdateWarningIndicators();
  void UpdateConnectingText();
  void UpdateDemoStats();
  void UpdatePlayerCount();
  void UpdateChatMessageScrolling();
  void UpdateInput();

  static void ResetStatics();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  // The client state of the client this HUD shows, or null.
  ClientState* clientState() const;
  // Queues a client event through the client state; nothing without one.
  void SendClientEvent(std::unique_ptr<VantrelSync::SceneEvent> e, bool reliable) const;
  // The away (AFK) and back (Normal) state for the server.
  void SendPlayerState(bool away) const;
  // Closes the first open dialog in the order settings, about, credits, people; false when none is open.
  bool CloseFirstOpenDialog();
  // Shows the box on the HUD or prints it, and presses the configured answer.
  static void OpenBox(const std::string& text, const std::string& okText, const std::string* cancelText,
                      std::function<void()> onOK, std::function<void()> onCancel);
  // Shows the box: message, OK label, the cancel button with its label when there is one, the actions;
  // closes the settings dialog and enters ModelDialog (remembering the mode unless a box is open).
  void ShowMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK,
                      const std::string* cancelText, std::function<void()> onCancel);
  bool isMessageBoxOpen() const;
  // Hides an open box and returns to the mode from before it.
  void HideMessageBox();
  void ToggleTools();
  // The progress line's text for a stage.
  std::string ConnectingLine(ConnectingStage stage) const;
  std::string ReceivingLine() const;
  void RenderChatMessages() const;
  // Writes the text to the label when it differs from what the label shows.
  static void ShowText(engine::TextLabel* label, const std::string& text);
  // Cleared and handed out for building a label's text without allocating once it has grown.
  std::string& Scratch();

  std::string scratch_;
};
