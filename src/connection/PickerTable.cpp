/*
 * Builds, searches and clears the rows of a picker's table by cloning a template button. No state
 * is kept here: the caller holds its rows in a list of Refs and passes that list to ClearRows. A
 * row's number lives in its object's name, which AddRow writes and RowNumber parses back, so the
 * two must agree on the format.
 */
#include "connection/PickerTable.h"

#include <charconv>
#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

engine::Button* PickerTable::AddRow(const engine::Button& rowTemplate, engine::GameObject* content, int32_t number,
                                    std::function<void(engine::Button* row)> onClick) {
  engine::Button* row = engine::Instantiate(&rowTemplate, content ? content->transform() : nullptr);
  row->gameObject()->SetName(std::string(RowPrefix) + std::to_string(number));
  // The handler keeps a Ref and checks it at each click, so onClick is not called with a null row.
  row->onClick.Subscribe([button = engine::Ref<engine::Button>(row), onClick = std::move(onClick)] {
    if (engine::Button* clicked = button.get()) onClick(clicked);
  });
  return row;
}

void PickerTable::ClearRows(std::vector<engine::Ref<engine::Button>>& rows) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (*row) engine::Object::Destroy((*row)->gameObject());
  }
  rows.clear();
}

std::vector<engine::TextLabel*> PickerTable::Texts(const engine::Button& row) {
  return row.gameObject()->GetComponentsInChildren<engine::TextLabel>(true);
}

engine::TextLabel* PickerTable::FindText(const engine::Button& row, std::string_view column) {
  for (engine::TextLabel* text : Texts(row)) {
    if (text->gameObject()->name() == column) return text;
  }
  return nullptr;
}

std::optional<int32_t> PickerTable::RowNumber(std::string_view rowName) {
  if (!rowName.starts_with(RowPrefix)) return std::nullopt;
  const std::string_view digits = rowName.substr(RowPrefix.size());
  int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digits must fill the rest of the name: "Row12" gives 12, while "Row" and "Row12a" give
  // nothing.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}
