#pragma once
// The terminal client's own commands on standard input, run instead of being sent as chat:
//
//   /pick N         click the row "Row" + N of the picker shown (once its table is complete)
//   /answer N       press button N of the open device dialog (0 positive, 1 negative, 2 neutral), else of
//                   the picker's message box (0 its first button, 1 the second)
//   /upload-stats   the game scene's client builds its statistics report and asks whether to upload it
//
// A command that cannot run prints "error " and why.

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}  // namespace engine
class HeadlessAlertDialog;
class HeadlessConsole;
class HeadlessPicker;
struct HeadlessOptions;

class HeadlessCommands {
 public:
  // Adds the picker and the device dialog beside the console, configured by the options, and has the
  // console run these commands.
  static void Install(engine::GameObject& consoleObject, HeadlessConsole& console, const HeadlessOptions& options);
  // False for a line that is none of these commands.
  static bool Run(std::string_view line, HeadlessConsole& console, HeadlessPicker* picker, HeadlessAlertDialog* dialog);
  // One line per command, "/name ARGUMENT  what it does", as HudCommands::Help() writes them, for --help.
  static std::string Help();
};
