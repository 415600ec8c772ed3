#pragma once
// The table of a picker screen: rows cloned from a row template under the table's content object, named
// "Row" + a number, each reporting its clicks with itself. A row shows its columns in text children
// named after them (hidden ones included), so a row is read back by column name.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace engine {
class Button;
class GameObject;
class TextLabel;
}  // namespace engine

class PickerTable {
 public:
  static constexpr std::string_view RowPrefix = "Row";

  // A clone of `rowTemplate` under `content`, named "Row" + number; a click on it calls onClick(row).
  static engine::Button* AddRow(const engine::Button& rowTemplate, engine::GameObject* content, int32_t number,
                                std::function<void(engine::Button* row)> onClick);
  // Destroys the rows from last to first and empties the list.
  static void ClearRows(std::vector<engine::Ref<engine::Button>>& rows);
  // The row's text children, hidden ones included, in hierarchy order.
  static std::vector<engine::TextLabel*> Texts(const engine::Button& row);
  // The text child named `column`, or null.
  static engine::TextLabel* FindText(const engine::Button& row, std::string_view column);
  // The number in a row's name ("Row-1" -> -1); nothing for another name.
  static std::optional<int32_t> RowNumber(std::string_view rowName);
};
