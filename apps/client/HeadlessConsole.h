#pragma once
// The headless client's terminal: a component beside the client that prints, as they come, the client
// console's lines, the chat lines, message boxes and what the heads-up display shows, and once a second
// the status (a line, or a JSON object for scripts); runs the commands typed on standard input (lines
// starting with "/") and sends the other lines as chat; and ends the program, after a clean disconnect, at
// the time limit or when asked to stop.
//
// Output lines start with what they are: "status ", "console ", "chat ", "dialog ", "hud ", and at a picker
// screen "picker ", "row ", "picker-message " (the JSON status lines start with "{"). A command typed on
// standard input answers "command /NAME: " when it finds no heads-up display control to press or is
// unknown, and "error " when a picker, dialog or statistics command cannot run. A text with line breaks is
// printed on one line with "\n" written out.

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/HudWatch.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class ClientCore;
class StdinLineReader;

class HeadlessConsole : public engine::MonoBehaviour {
  VANTREL_TYPE(HeadlessConsole, engine::MonoBehaviour)

 public:
  // Exit statuses of the program.
  static constexpr int ExitNormal = 0;
  static constexpr int ExitStartFailed = 1;
  static constexpr int ExitBadOptions = 2;
  static constexpr int ExitPicker = 3;
  // Longest wait for the server to let go after a disconnect request before quitting anyway.
  static constexpr double DisconnectTimeout = 3.0;

  using Output = std::function<void(const std::string& line)>;

  // Where lines go; standard output (flushed per line) when unset.
  Output output;
  bool statusJson = false;
  // Real seconds after which the program ends; unset runs until asked to stop.
  std::optional<double> secondsLimit;
  // Typed lines: commands and chat; none when null.
  StdinLineReader* chatInput = nullptr;

  // Ends the program with `exitCode` once the client has disconnected (or DisconnectTimeout passed).
  void RequestStop(int exitCode);
  // Safe in a signal handler: only sets a flag, and the next frame starts the stop.
  static void RequestStopFromSignal();
  // Ends the program with ExitPicker, without waiting for the transport: at a picker screen the client has
  // no connection.
  void EndAtPicker();
  // Prints "dialog TEXT [BUTTON|BUTTON]".
  void PrintDialog(std::string_view message, const std::vector<std::string>& buttons);
  // Prints a line after the console and chat lines heard so far, so the output keeps the order of events.
  void PrintLine(const std::string& line);

  // Lines typed on standard input that a handler takes (it returns true) are commands, not chat; the
  // first handler that takes a line has it. The other lines starting with "/" are the heads-up display's
  // commands (HudCommands), the rest chat.
  std::vector<std::function<bool(std::string_view line)>> commandHandlers;
  // The names of the commands the handlers take ("/pick", ...), listed with the heads-up display's when a
  // typed command is unknown.
  std::vector<std::string> commandNames;
  // No more lines can come from standard input: it has ended, or there is none.
  bool inputEnded();

  // Line breaks written out as "\n" so one message stays one output line.
  static std::string OneLine(std::string_view text);

  // Prints the console, chat and chat panel lines heard since the last frame, in the order they came;
  // the runner calls it once more after the loop ends.
  void PrintNewLines();

  static void ResetStatics();

 protected:
  // Follows the console, the chat and the chat panel from its creation on.
  void Awake() override;
  void Update() override;

 private:
  ClientCore* FindCore();
  void Print(const std::string& line);
  // Runs the typed commands and queues the typed chat.
  void TakeTypedLines();
  void SendTypedChat(ClientCore* core);
  bool RunCommand(std::string_view line);
  void UpdateStop(ClientCore* core);

  engine::Ref<ClientCore> core_;
  double startTime_ = -1;
  double nextStatusTime_ = 0;
  int32_t framesThisSecond_ = 0;
  int32_t fps_ = 0;
  // Console and chat output lines heard since the last print.
  std::vector<std::string> heard_;
  std::vector<std::string> chatToSend_;
  HudWatch hudWatch_;
  std::optional<int> stopExitCode_;
  double stopStartTime_ = 0;
  bool disconnectRequested_ = false;

  static inline volatile std::sig_atomic_t signalStop_ = 0;
};
