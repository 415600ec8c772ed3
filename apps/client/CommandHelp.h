#pragma once
// One line of the stdin commands' help, in the column layout `--help` prints for every command table.

#include <string>
#include <string_view>

inline std::string CommandHelpLine(std::string_view name, std::string_view argument, std::string_view help) {
  std::string usage(name);
  if (!argument.empty()) usage += " " + std::string(argument);
  return "  " + usage + std::string(usage.size() < 14 ? 14 - usage.size() : 1, ' ') + std::string(help) + "\n";
}
