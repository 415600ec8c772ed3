/*
 * Keeps a short list of lines and redraws them as one marked-up text. Messages are split into
 * lines and drawn at once, while the timer in Update takes the oldest line away.
 */
#include "presentation/ui/ScrollingTextBox.h"

#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/hud/HUDUI.h"

std::string ScrollingTextBox::hexCC() { return HUDUI::hexCC(); }

void ScrollingTextBox::AddLine(const std::string& line) {
  // With seven lines held, 7 is greater than 6, so the oldest goes before the new one is added.
  if (messages.size() > static_cast<size_t>(MaxLines - 1)) messages.erase(messages.begin());
  messages.emplace_back(line);
}

void ScrollingTextBox::AddMessage(const std::string& message) {
  size_t start = 0;
  for (size_t end = message.find('\n'); end != std::string::npos; end = message.find('\n', start)) {
    AddLine(message.substr(start, end - start));
    start = end + 1;
  }
  // The piece after the last newline is added even when empty: "a\n" gives "a" and an empty line.
  AddLine(message.substr(start));
  Render();
  // New text restarts the wait, so the oldest line stays a full interval after it.
  scrollTimer = 0;
}

void ScrollingTextBox::Clear() {
  messages.clear();
  if (engine::TextLabel* text = targetText.get()) text->SetText("");
}

void ScrollingTextBox::Update() {
  scrollTimer += engine::Time::deltaTime();
  if (scrollTimer <= ScrollInterim) return;
  scrollTimer = 0;
  if (messages.empty()) return;
  messages.erase(messages.begin());
  Render();
}

void ScrollingTextBox::Render() {
  engine::TextLabel* text = targetText.get();
  if (!text) return;
  std::string shown = "<font=\"LiberationSans SDF\"><mark=#" + hexCC() + ">";
  for (const std::string& line : messages) shown.append(line).append("\n");
  shown += "</mark>";
  text->SetText(std::move(shown));
}

VANTREL_REFLECT(ScrollingTextBox) {
  type.Field("targetText", &ScrollingTextBox::targetText);
  type.Field("messages", &ScrollingTextBox::messages);
  type.Field("scrollTimer", &ScrollingTextBox::scrollTimer);
  type.StaticProperty("hexCC", &ScrollingTextBox::hexCC);
  type.Method("AddMessage", &ScrollingTextBox::AddMessage);
  type.Method("AddLine", &ScrollingTextBox::AddLine);
  type.Method("Clear", &ScrollingTextBox::Clear);
}
