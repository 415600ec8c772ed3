#pragma once
// Follows the heads-up display frame by frame for the terminal and says what changed: the progress line
// as it changes ("hud progress TEXT"), indicators as they appear and disappear ("hud warning NAME on|off
// TEXT"), dialogs as they open and close ("hud dialog settings open|closed"), and each row of the people
// list when it opens ("hud people N NAME").

#include <optional>
#include <string>
#include <vector>

#include "client/HudView.h"

class HUDUI;

class HudWatch {
 public:
  // The lines for what changed since the last call; the first call reports what is shown.
  std::vector<std::string> Changes(const HUDUI& hud);

 private:
  std::optional<std::string> progress_;
  std::vector<HudView::Shown> warnings_;
  std::vector<HudView::Shown> dialogs_;
};
