/*
 * Checks that without a backend the clipboard drops text and logs a notice, and that an installed
 * backend then serves both setting and getting.
 */
#include "platform/services/LogCapture.h"
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::Clipboard;

class MemoryClipboard final : public engine::ClipboardBackend {
 public:
  void SetText(std::string_view text) override { text_ = text; }
  std::string GetText() override { return text_; }

 private:
  std::string text_;
};

class ClipboardTest : public ServicesTest {};

TEST_F(ClipboardTest, HeadlessKeepsNothingAndSaysSoEachTime) {
  engine::LogCapture capture;
  Clipboard::SetText("Get 'Vantrel' here");
  EXPECT_EQ(Clipboard::GetText(), "");
  // One notice comes from SetText and one from GetText.
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "Clipboard: no clipboard in headless mode"), 2u);

  Clipboard::SetBackend(std::make_shared<MemoryClipboard>());
  Clipboard::SetText("copied");
  EXPECT_EQ(Clipboard::GetText(), "copied");
  // Still the two earlier lines: calls served by a backend add no notice.
  EXPECT_EQ(capture.lines().size(), 2u);
}

}  // namespace
}  // namespace services_test
