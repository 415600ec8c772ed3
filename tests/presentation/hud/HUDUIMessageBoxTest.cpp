// Message boxes without a HUD in the scene: printed on one line and answered by the configured button.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/services/LogCapture.h"
#include "presentation/hud/HUDUI.h"
#include "support/EngineFixture.h"

namespace {

class HUDUIMessageBoxTest : public ::testing::Test {
 protected:
  HUDUIMessageBoxTest() { HUDUI::ResetStatics(); }
  ~HUDUIMessageBoxTest() override {
    HUDUI::ResetStatics();
    HUDUI::onHeadlessDialog = nullptr;
  }

  // Opens a one-button box (`retry` false) or a two-button box and lists the actions it ran.
  std::vector<std::string> Open(bool retry) {
    std::vector<std::string> ran;
    if (retry) {
      HUDUI::OpenRetryBox(
          "Server down.\nWait?", [&] { ran.push_back("Quit"); }, "Quit", "Wait", [&] { ran.push_back("Wait"); });
    } else {
      HUDUI::OpenMessageBox(
          "Refused", [&] { ran.push_back("OK"); }, "OK");
    }
    return ran;
  }

  engine::LogCapture log;
};

}  // namespace

TEST_F(HUDUIMessageBoxTest, AnswerRunsTheChosenButtonOnly) {
  struct Case {
    std::optional<int> answer;
    bool retry;
    std::vector<std::string> ran;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, {}},  // nobody answers: the box stays open
      {0, false, {"OK"}},
      {1, false, {}},  // no second button
      {-1, true, {}},
      {0, true, {"Quit"}},
      {1, true, {"Wait"}},
      {2, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer.value_or(-99)) + (c.retry ? " retry" : " alert"));
    HUDUI::headlessDialogAnswer = c.answer;
    EXPECT_EQ(c.ran, Open(c.retry));
  }
}

TEST_F(HUDUIMessageBoxTest, BoxIsOneLogLineUnlessAProgramPrintsIt) {
  Open(true);
  EXPECT_TRUE(log.Contains("Dialog: Server down.\\nWait? [Quit] [Wait]"));

  std::vector<std::string> printed;
  HUDUI::onHeadlessDialog = [&](const std::string& text, const std::vector<std::string>& buttons) {
    printed.push_back(text);
    printed.insert(printed.end(), buttons.begin(), buttons.end());
  };
  log.Clear();
  Open(false);
  EXPECT_EQ((std::vector<std::string>{"Refused", "OK"}), printed);
  EXPECT_FALSE(log.Contains("Dialog:"));
}

// An action that opens the next box (a chain of questions) runs to its end before that box is answered.
TEST_F(HUDUIMessageBoxTest, BoxOpenedByAnAnswerIsAnsweredAfterIt) {
  HUDUI::headlessDialogAnswer = 0;
  std::vector<std::string> order;
  HUDUI::OpenMessageBox(
      "first",
      [&] {
        order.push_back("first begins");
        HUDUI::OpenMessageBox(
            "second", [&] { order.push_back("second"); }, "OK");
        order.push_back("first ends");
      },
      "OK");
  EXPECT_EQ((std::vector<std::string>{"first begins", "first ends", "second"}), order);

  // A failing action leaves later boxes answerable.
  EXPECT_THROW(HUDUI::OpenMessageBox(
                   "bad", [] { throw std::runtime_error("x"); }, "OK"),
               std::runtime_error);
  bool answered = false;
  HUDUI::OpenMessageBox(
      "after", [&] { answered = true; }, "OK");
  EXPECT_TRUE(answered);
}

class HUDUIFadeTest : public test_support::EngineTest {
 protected:
  HUDUIFadeTest() { HUDUI::ResetStatics(); }
  ~HUDUIFadeTest() override { HUDUI::ResetStatics(); }
};

TEST_F(HUDUIFadeTest, FadeIsDoneWhenTheOverlayIsOpaqueOrThereIsNoHUD) {
  HUDUI::timeFade = 0.3f;
  EXPECT_TRUE(HUDUI::IsFadeDone());

  HUDUI::instance = engine::GameObject::Create("HUD")->AddComponent<HUDUI>();
  EXPECT_FALSE(HUDUI::IsFadeDone());
  HUDUI::timeFade = 0.0f;
  EXPECT_TRUE(HUDUI::IsFadeDone());
}
