/*
 * Adds the picker and the device dialog to the console object and registers one handler through
 * which the console offers them typed lines. Run compares a line with each command word, checks
 * the argument and then acts on the picker, the dialog or the player's client. Its result says
 * whether the line was a command, not whether the command worked: a failed one prints an error and
 * still returns true, which keeps it from being sent as chat.
 */
#include "client/HeadlessCommands.h"

#include <charconv>
#include <optional>
#include <string>

#include "client/CommandHelp.h"
#include "client/HeadlessAlertDialog.h"
#include "client/HeadlessConsole.h"
#include "client/HeadlessOptions.h"
#include "client/HeadlessPicker.h"
#include "connection/ClientCore.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view argument;
  std::string_view help;
};

// Feeds the console's name list and the help text. Run compares against its own literals, so a
// command added or renamed here needs the same change there.
constexpr Command kCommands[] = {
    {"/pick", "N", "at a picker, clicks the row \"RowN\" (once its table is complete)"},
    {"/answer", "N",
     "presses button N of the open device dialog (0 positive, 1 negative, 2 neutral), else of the picker's "
     "message box"},
    {"/upload-stats", "", "the game scene's client builds its statistics report and asks whether to upload it"},
};

// The argument of "/word ARG", or nothing when the line is another command.
std::optional<std::string_view> Argument(std::string_view line, std::string_view word) {
  if (!line.starts_with(word)) return std::nullopt;
  const std::string_view rest = line.substr(word.size());
  // The word must end at a space or at the end of the line. "/pick 3" gives "3" and "/pick" gives
  // an empty argument, while "/picker" gives nothing and is left for others.
  if (!rest.empty() && rest.front() != ' ') return std::nullopt;
  const size_t first = rest.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : rest.substr(first);
}

// The whole text must be one int. "12 " gives 12 once trailing spaces are cut; "", "1x", "+1" and
// a value too large for int give nothing.
std::optional<int> Number(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The client the player sees (swarm clones record no statistics).
ClientCore* PlayerCore() {
  for (ClientCore* core : engine::FindObjectsOfType<ClientCore>()) {
    if (core->isFirstInstance()) return core;
  }
  return nullptr;
}

}  // namespace

void HeadlessCommands::Install(engine::GameObject& consoleObject, HeadlessConsole& console,
                               const HeadlessOptions& options) {
  HeadlessPicker* picker = consoleObject.AddComponent<HeadlessPicker>();
  picker->console = &console;
  picker->pickRegion = options.pickRegion;
  picker->pickWorld = options.pickWorld;
  HeadlessAlertDialog* dialog = consoleObject.AddComponent<HeadlessAlertDialog>();
  dialog->console = &console;
  dialog->presetAnswer = options.dialogAnswer;
  for (const Command& command : kCommands) console.commandNames.emplace_back(command.name);
  // The console stores this handler, so it holds Refs rather than plain pointers. A destroyed
  // picker or dialog reaches Run as null, which Run accepts; without the console the line is not
  // taken.
  console.commandHandlers.emplace_back([self = engine::Ref<HeadlessConsole>(&console),
                                        picker = engine::Ref<HeadlessPicker>(picker),
                                        dialog = engine::Ref<HeadlessAlertDialog>(dialog)](std::string_view line) {
    return self && Run(line, *self, picker.get(), dialog.get());
  });
}

bool HeadlessCommands::Run(std::string_view line, HeadlessConsole& console, HeadlessPicker* picker,
                           HeadlessAlertDialog* dialog) {
  if (const auto argument = Argument(line, "/pick")) {
    const auto row = Number(*argument);
    if (!row) {
      console.PrintLine("error /pick wants a row number");
    } else if (!picker || !picker->Pick(*row)) {
      console.PrintLine("error /pick: no picker is shown");
    }
    return true;
  }
  // The device dialog has first claim. The picker's message box is tried when the dialog is gone,
  // closed or lacks that button, so "/answer 2" passes over an open dialog that has no neutral
  // button.
  if (const auto argument = Argument(line, "/answer")) {
    const auto button = Number(*argument);
    if (!button) {
      console.PrintLine("error /answer wants a button number");
    } else if (!(dialog && dialog->Answer(*button)) && !(picker && picker->AnswerBox(*button))) {
      console.PrintLine("error /answer: no open dialog has button " + std::to_string(*button));
    }
    return true;
  }
  if (const auto argument = Argument(line, "/upload-stats")) {
    // Trailing spaces alone still count as no argument, because Argument returns an empty view for
    // them.
    if (!argument->empty()) {
      console.PrintLine("error /upload-stats takes no argument");
    } else if (ClientCore* core = PlayerCore()) {
      core->UploadStats();
    } else {
      console.PrintLine("error /upload-stats: no client in the game scene");
    }
    return true;
  }
  // The console now tries its next handler, then the heads-up display's commands, and finally
  // queues the line as chat.
  return false;
}

std::string HeadlessCommands::Help() {
  std::string text;
  for (const Command& command : kCommands) text += CommandHelpLine(command.name, command.argument, command.help);
  return text;
}
