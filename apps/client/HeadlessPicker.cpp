/*
 * Each Update adopts a picker screen through Enter, reports its message box, prints the table when
 * it becomes ready, and presses the row that a choice names. Choices wait in two slots:
 * typedChoice_, filled by Pick, and optionChoice_, filled by Enter from the command line's value.
 * Neither is tried before TableReady holds, because ChosenRow and PrintTable use the row list
 * without checking it. When input has ended and no waiting choice can still be taken, Update ends
 * the program through the console.
 */
#include "client/HeadlessPicker.h"

#include <charconv>
#include <vector>

#include "client/HeadlessConsole.h"
#include "connection/PickerTable.h"
#include "connection/RegionListUI.h"
#include "connection/WorldListUI.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/BaseUI.h"
#include "replication/ClientState.h"

VANTREL_REFLECT(HeadlessPicker) {}

namespace {

using Rows = std::vector<engine::Ref<engine::Button>>;

// A null picker fails both casts and gives null. The result points into the picker itself, so it
// must not outlive that screen.
const Rows* RowsOf(const BaseUI* picker) {
  if (const auto* regions = dynamic_cast<const RegionListUI*>(picker)) return &regions->buttonServerRows;
  if (const auto* worlds = dynamic_cast<const WorldListUI*>(picker)) return &worlds->buttonServerRows;
  return nullptr;
}

int32_t RequestsRunning(const BaseUI* picker) {
  if (const auto* regions = dynamic_cast<const RegionListUI*>(picker)) return regions->requestsRunning();
  if (const auto* worlds = dynamic_cast<const WorldListUI*>(picker)) return worlds->requestsRunning();
  return 0;
}

bool IsOpen(const BaseUI& picker) { return picker.messageBox && picker.messageBox->activeInHierarchy(); }

// A value as "key=value": quoted when it is empty or holds spaces, so each pair stays one word.
std::string Cell(const std::string& column, const std::string& text) {
  const std::string value = HeadlessConsole::OneLine(text);
  if (!value.empty() && value.find_first_of(" \t\"") == std::string::npos) return column + "=" + value;
  std::string quoted = column + "=\"";
  for (const char c : value) {
    // Inner quotes are escaped so they cannot end the value early: column "name" with text a "b"
    // becomes name="a \"b\"".
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::optional<int32_t> ParseRowNumber(std::string_view text) {
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "12a" parses as 12 but stops before the "a", so it is
  // refused, as are empty text and values too large for int32_t.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The row's number when it is one a player can click.
std::optional<int32_t> ClickableNumber(const engine::Ref<engine::Button>& row) {
  if (!row || !row->interactable()) return std::nullopt;
  return PickerTable::RowNumber(row->gameObject()->name());
}

}  // namespace

BaseUI* HeadlessPicker::FindPicker() {
  if (BaseUI* regions = engine::FindObjectOfType<RegionListUI>()) return regions;
  return engine::FindObjectOfType<WorldListUI>();
}

void HeadlessPicker::Update() {
  if (!console) return;
  BaseUI* picker = shown_ ? shown_.get() : FindPicker();
  // A screen already entered is kept as long as its reference holds, so Enter's resets run on a
  // change of screen and not on each Update.
  if (picker != shown_.get()) Enter(picker);
  if (!picker) return;

  ReportBox(*picker);
  const bool ready = TableReady();
  // Losing readiness, through a new request, an emptied list or an open box, makes the table print
  // again once it is ready.
  if (!ready) tablePrinted_ = false;
  if (ready && !tablePrinted_) {
    PrintTable();
    tablePrinted_ = true;
  }
  if (ready) {
    if (engine::Button* row = ChosenRow()) {
      Press(*row);
      // Press has just cleared both choices, so going on to the check below would end the program
      // right after the click if input had ended.
      return;
    }
  }
  // Nobody is left to choose, or to answer the box: the program ends as it did before it had pickers.
  const bool waitsForOption = optionChoice_.has_value() && !IsOpen(*picker);
  // A command line choice counts as waiting only while the box is closed, since an open box blocks
  // the table and nobody is left to close it. A choice ChosenRow has just dropped no longer
  // counts, so the program can end in the same Update.
  if (console->inputEnded() && !typedChoice_ && !waitsForOption) console->EndAtPicker();
}

void HeadlessPicker::Enter(BaseUI* picker) {
  shown_ = picker;
  tablePrinted_ = false;
  boxText_.clear();
  // A number typed for the previous screen must not pick a row on this one.
  typedChoice_.reset();
  optionChoice_.reset();
  if (!picker) return;
  console->PrintLine("picker " + picker->gameObject()->scene().name());
  const std::string& option = dynamic_cast<RegionListUI*>(picker) ? pickRegion : pickWorld;
  if (!option.empty()) optionChoice_ = option;
}

void HeadlessPicker::ReportBox(const BaseUI& picker) {
  if (!IsOpen(picker)) {
    // Forgetting the text when the box closes lets the same message be reported again the next
    // time it opens.
    boxText_.clear();
    return;
  }
  const std::string text = picker.messageBoxText ? picker.messageBoxText->text() : std::string();
  if (text == boxText_) return;
  boxText_ = text;
  console->PrintLine("picker-message " + HeadlessConsole::OneLine(text));
}

bool HeadlessPicker::TableReady() const {
  const BaseUI* picker = shown_.get();
  const Rows* rows = RowsOf(picker);
  // The order matters: rows is null when there is no picker, so the later tests that use the
  // picker are not reached then.
  return rows && !rows->empty() && RequestsRunning(picker) == 0 && !IsOpen(*picker);
}

void HeadlessPicker::PrintTable() const {
  for (const engine::Ref<engine::Button>& row : *RowsOf(shown_.get())) {
    const auto number = ClickableNumber(row);
    if (!number) continue;
    std::string line = "row " + std::to_string(*number);
    for (const engine::TextLabel* text : PickerTable::Texts(*row))
      line += " " + Cell(text->gameObject()->name(), text->text());
    console->PrintLine(line);
  }
}

// A typed number wins over the command line's choice, and a failure drops only the one that was
// tried. With rows 1 to 3, a typed 7 and an option "2", this reports 7 and returns null, and the
// next Update presses row 2. Call it only while TableReady holds.
engine::Button* HeadlessPicker::ChosenRow() {
  if (!typedChoice_ && !optionChoice_) return nullptr;
  const bool regionPicker = dynamic_cast<const RegionListUI*>(shown_.get()) != nullptr;
  for (const engine::Ref<engine::Button>& row : *RowsOf(shown_.get())) {
    const auto number = ClickableNumber(row);
    if (!number) continue;
    if (typedChoice_) {
      if (*typedChoice_ == *number) return row.get();
    } else if (*optionChoice_ == First) {
      return row.get();
    } else if (regionPicker) {
      const engine::TextLabel* key = PickerTable::FindText(*row, "region");
      if (key && key->text() == *optionChoice_) return row.get();
    } else if (ParseRowNumber(*optionChoice_) == number) {
      return row.get();
    }
  }
  if (typedChoice_) {
    console->PrintLine("error /pick: no row Row" + std::to_string(*typedChoice_));
    typedChoice_.reset();
  } else {
    console->PrintLine("error no row to pick for " + *optionChoice_);
    optionChoice_.reset();
  }
  return nullptr;
}

// The choices are cleared before the click so that the next Update does not press the same row
// again. The drop-down must also be set before the click that uses it.
void HeadlessPicker::Press(engine::Button& row) {
  typedChoice_.reset();
  optionChoice_.reset();
  // The terminal's join request (--join) is the one the world picker's drop-down passes on.
  if (auto* worlds = dynamic_cast<WorldListUI*>(shown_.get())) {
    if (engine::Dropdown* joinAs = worlds->dropdownJoinAs.get()) {
      joinAs->SetValueWithoutNotify(ClientState::globalClientJoinAs);
    }
  }
  row.Press();
}

// This only records the number, and a second call before the table is ready replaces the first.
// True does not mean the row exists: ChosenRow reports a wrong number later.
bool HeadlessPicker::Pick(int32_t rowNumber) {
  if (!shown_) return false;
  typedChoice_ = rowNumber;
  return true;
}

bool HeadlessPicker::AnswerBox(int button) {
  BaseUI* picker = shown_.get();
  if (!picker || !IsOpen(*picker)) return false;
  if (button == 0) {
    picker->OnMessageBoxOKClicked();
    return true;
  }
  if (button == 1 && picker->messageBoxCancel && picker->messageBoxCancel->activeSelf()) {
    picker->OnMessageBoxCancelClicked();
    return true;
  }
  return false;
}
