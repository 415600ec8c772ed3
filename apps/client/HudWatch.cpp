/*
 * Changes takes a new HudView, compares it with the parts kept from the previous call, and then
 * keeps the new parts for the next one. Every call therefore uses up the changes it returns, and a
 * second caller on the same object would miss them.
 */
#include "client/HudWatch.h"

#include <cstddef>

#include "client/HeadlessConsole.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "presentation/hud/HUDUI.h"

namespace {

constexpr const char* kPeopleDialog = "people";

// True when `now` differs from the same entry before (an entry not seen yet counts as hidden).
bool Turned(const std::vector<HudView::Shown>& before, size_t i, const HudView::Shown& now) {
  // On the first call the old list is empty, so a shown entry compares false with true and is
  // reported, while a hidden one is not.
  return (i < before.size() && before[i].shown) != now.shown;
}

}  // namespace

std::vector<std::string> HudWatch::Changes(const HUDUI& hud) {
  HudView view = HudView::Capture(hud);
  std::vector<std::string> lines;
  // A line that disappears prints nothing but still clears progress_ below, so the same text is
  // reported when it comes back.
  if (view.progress && view.progress != progress_)
    lines.push_back("hud progress " + HeadlessConsole::OneLine(*view.progress));
  for (size_t i = 0; i < view.warnings.size(); ++i) {
    const HudView::Shown& warning = view.warnings[i];
    // Only appearing or disappearing counts; new text on a warning that stays on gives no line.
    if (Turned(warnings_, i, warning))
      lines.push_back("hud warning " + warning.name + (warning.shown ? " on " : " off ") +
                      HeadlessConsole::OneLine(warning.text));
  }
  for (size_t i = 0; i < view.dialogs.size(); ++i) {
    const HudView::Shown& dialog = view.dialogs[i];
    if (!Turned(dialogs_, i, dialog)) continue;
    lines.push_back("hud dialog " + dialog.name + (dialog.shown ? " open" : " closed"));
    if (dialog.shown && dialog.name == kPeopleDialog) {
      for (const engine::Ref<engine::Button>& row : hud.buttonPeopleRows) {
        if (!row) continue;
        const auto* label = row->gameObject()->GetComponentInChildren<engine::TextLabel>(true);
        lines.push_back("hud people " + row->gameObject()->name() + " " +
                        HeadlessConsole::OneLine(label ? label->text() : std::string()));
      }
    }
  }
  // The parts are moved out of view, so this must come after the last comparison that reads them.
  progress_ = std::move(view.progress);
  warnings_ = std::move(view.warnings);
  dialogs_ = std::move(view.dialogs);
  return lines;
}
