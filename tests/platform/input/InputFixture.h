#pragma once
// Fresh input statics per test, devices on demand, and a journal of action notifications.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"
#include "platform/input/OnScreenControl.h"
#include "platform/services/LogCapture.h"

namespace input_test {

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    engine::InputSystem::ResetStatics();
    engine::OnScreenControl::ResetStatics();
  }
  ~InputTest() override {
    engine::OnScreenControl::ResetStatics();
    engine::InputSystem::ResetStatics();
  }
};

// Records "started 1", "performed (0.5,0)", "canceled 0" for each notification of an action.
class Journal {
 public:
  explicit Journal(engine::InputAction& action) {
    action.started().Subscribe([this](const auto& c) { Note("started", c); });
    action.performed().Subscribe([this](const auto& c) { Note("performed", c); });
    action.canceled().Subscribe([this](const auto& c) { Note("canceled", c); });
  }
  // The entries since the last call.
  std::vector<std::string> Take() {
    auto taken = entries_;
    entries_.clear();
    return taken;
  }

 private:
  void Note(const char* what, const engine::InputAction::CallbackContext& c) {
    std::ostringstream out;
    out << what << ' ';
    if (c.value.isVector)
      out << '(' << c.value.vector.x << ',' << c.value.vector.y << ')';
    else
      out << c.value.vector.x;
    entries_.push_back(out.str());
  }
  std::vector<std::string> entries_;
};

// One map "Test" with one action bound to `paths`.
inline std::string OneActionJson(const std::string& type, const std::vector<std::string>& paths,
                                 bool initialStateCheck = false) {
  std::string bindings;
  for (const auto& p : paths) {
    if (!bindings.empty()) bindings += ",";
    bindings += R"({"path":")" + p + R"(","action":"A"})";
  }
  return R"({"name":"Set","maps":[{"name":"Test","actions":[{"name":"A","type":")" + type +
         R"(","initialStateCheck":)" + (initialStateCheck ? "true" : "false") + R"(}],"bindings":[)" + bindings +
         "]}]}";
}

}  // namespace input_test
