#pragma once
// The terminal's commands: a line typed on standard input that starts with "/" drives the heads-up
// display as a player does, by pressing its shown buttons (so every handler bound to a button runs) and
// typing into its fields; any other line is chat. A command that finds nothing to press says why in a
// line "command /NAME: ...".

#include <functional>
#include <span>
#include <string>
#include <string_view>

class HudCommands {
 public:
  using Reply = std::function<void(const std::string& line)>;

  // Runs `line` when it is a command and returns true; false for a chat line. An unknown command is
  // answered with the list of these commands and then `otherCommands`, the terminal's own ones run before.
  static bool Run(std::string_view line, const Reply& reply, std::span<const std::string> otherCommands = {});
  // One line per command, "/name ARGUMENT  what it does", for --help.
  static std::string Help();
};
