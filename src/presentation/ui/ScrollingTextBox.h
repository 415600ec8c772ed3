#pragma once
// A text box of at most seven lines over the chat's highlight colour; while nothing new arrives, its
// oldest line goes every five seconds of game time.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/TextLabel.h"

class ScrollingTextBox : public engine::MonoBehaviour {
  VANTREL_TYPE(ScrollingTextBox, engine::MonoBehaviour)

 public:
  static constexpr int MaxLines = 7;
  // Seconds between removals of the oldest line.
  static constexpr float ScrollInterim = 5.0f;

  // Shows the lines.
  engine::Ref<engine::TextLabel> targetText;
  // Oldest first.
  std::vector<std::string> messages;
  // Seconds since the last message, or since the last line went.
  float scrollTimer = 0;

  ScrollingTextBox() { messages.reserve(MaxLines); }

  // The heads-up display's chat highlight colour as eight upper-case hexadecimal digits.
  static std::string hexCC();

  // Each piece of the message between "\n" becomes a line (empty pieces too); shown at once.
  void AddMessage(const std::string& message);
  // Appends a line, dropping the oldest beyond seven; not shown until the next render.
  void AddLine(const std::string& line);
  void Clear();

 protected:
  void Update() override;

 private:
  void Render();
};
