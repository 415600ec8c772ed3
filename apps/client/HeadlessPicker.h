#pragma once
// The picker screens on the terminal. When the client shows the region or world picker, this prints
// "picker NAME", then, once the table is complete (the list fetched and every hub answered or timed out),
// one "row N column=value ..." line per clickable row, and "picker-message TEXT" when the screen's message
// box opens. It clicks the row chosen on the command line (a region key, a row number, or "first": the
// first clickable row) or typed as "/pick N". When no choice can come (none given, standard input ended)
// it ends the program with ExitPicker, as the terminal did before it had pickers.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
}  // namespace engine
class BaseUI;
class HeadlessConsole;

class HeadlessPicker : public engine::MonoBehaviour {
  VANTREL_TYPE(HeadlessPicker, engine::MonoBehaviour)

 public:
  // Chooses the first clickable row.
  static constexpr const char* First = "first";

  engine::Ref<HeadlessConsole> console;
  // Taken at every region picker: a region key or First; empty waits for "/pick".
  std::string pickRegion;
  // Taken at every world picker: a row number or First; empty waits for "/pick".
  std::string pickWorld;

  // "/pick N": the row named "Row" + N, taken once the table is complete. False when no picker is shown.
  bool Pick(int32_t rowNumber);
  // "/answer N" for the picker's message box: 0 its first button, 1 the second. False when no box is open
  // or it has no such button.
  bool AnswerBox(int button);

 protected:
  void Update() override;

 private:
  // The picker screen shown now, or null.
  static BaseUI* FindPicker();
  void Enter(BaseUI* picker);
  void ReportBox(const BaseUI& picker);
  // The list has been fetched and no hub answer is outstanding.
  bool TableReady() const;
  void PrintTable() const;
  // The row the pending choice names, or null; reports a choice that names no row and drops it.
  engine::Button* ChosenRow();
  void Press(engine::Button& row);

  engine::Ref<BaseUI> shown_;
  bool tablePrinted_ = false;
  std::string boxText_;
  // The command line's choice for this screen, until taken.
  std::optional<std::string> optionChoice_;
  std::optional<int32_t> typedChoice_;
};
