// The message box: on the HUD it holds the player in the ModelDialog mode and gives the mode back before
// its action runs; without a box in the scene it is printed on one line. The configured answer presses
// a button either way.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/LogCapture.h"
#include "presentation/hud/HUDFixture.h"
#include "presentation/hud/HUDUI.h"

namespace {

// Opens a one-button box (`retry` false) or a two-button box; `ran` lists the actions that ran.
void Open(bool retry, std::vector<std::string>& ran) {
  if (retry) {
    HUDUI::OpenRetryBox(
        "Server down.\nWait?", [&] { ran.push_back("Quit"); }, "Quit", "Wait", [&] { ran.push_back("Wait"); });
  } else {
    HUDUI::OpenMessageBox(
        "Refused", [&] { ran.push_back("OK"); }, "OK");
  }
}

class HUDUIPrintedBoxTest : public ::testing::Test {
 protected:
  HUDUIPrintedBoxTest() { HUDUI::ResetStatics(); }
  ~HUDUIPrintedBoxTest() override { HUDUI::ResetStatics(); }

  engine::LogCapture log;
};

TEST_F(HUDUIPrintedBoxTest, AnswerRunsTheChosenButtonOnly) {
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
    std::vector<std::string> ran;
    Open(c.retry, ran);
    EXPECT_EQ(c.ran, ran);
  }
}

TEST_F(HUDUIPrintedBoxTest, BoxIsOneLogLineUnlessAProgramPrintsIt) {
  std::vector<std::string> ran;
  Open(true, ran);
  EXPECT_TRUE(log.Contains("Dialog: Server down.\\nWait? [Quit] [Wait]"));

  std::vector<std::string> printed;
  HUDUI::onHeadlessDialog = [&](const std::string& text, const std::vector<std::string>& buttons) {
    printed.push_back(text);
    printed.insert(printed.end(), buttons.begin(), buttons.end());
  };
  log.Clear();
  Open(false, ran);
  EXPECT_EQ((std::vector<std::string>{"Refused", "OK"}), printed);
  EXPECT_FALSE(log.Contains("Dialog:"));
}

// An action that opens the next box (a chain of questions) runs to its end before that box is answered.
TEST_F(HUDUIPrintedBoxTest, BoxOpenedByAnAnswerIsAnsweredAfterIt) {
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

class HUDUIMessageBoxTest : public hud_test::HUDTest {
 protected:
  HUDUIMessageBoxTest() {
    Frame();
    cs().SetClientUIMode(ClientUIMode::Alive);
  }

  bool BoxShown() const { return hud->messageBox->activeSelf(); }
  void ClickAt(engine::Vector2 at) { events->Click(at); }
};

TEST_F(HUDUIMessageBoxTest, BoxHoldsTheDialogModeAndGivesTheModeBackBeforeItsAction) {
  struct Case {
    bool retry;
    engine::Vector2 click;
    std::vector<std::string> ran;
  };
  for (const Case& c : {Case{false, test_support::kOnOK, {"OK"}}, Case{true, test_support::kOnOK, {"Quit"}},
                        Case{true, test_support::kOnCancel, {"Wait"}}}) {
    SCOPED_TRACE(c.ran.front());
    hud->canvasSettings->SetActive(true);
    std::vector<std::string> ran;
    std::vector<ClientUIMode> modeInAction;
    const auto action = [&](const char* name) {
      return [&, name] {
        ran.push_back(name);
        modeInAction.push_back(cs().clientUIMode());
      };
    };
    if (c.retry) {
      HUDUI::OpenRetryBox("Server down", action("Quit"), "Quit", "Wait", action("Wait"));
    } else {
      HUDUI::OpenMessageBox("Refused", action("OK"), "OK");
    }
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(hud->messageBoxText->text(), c.retry ? "Server down" : "Refused");
    EXPECT_EQ(hud->messageBoxOKText->text(), c.retry ? "Quit" : "OK");
    EXPECT_EQ(hud->messageBoxCancel->activeSelf(), c.retry);
    if (c.retry) {
      EXPECT_EQ(hud->messageBoxCancelText->text(), "Wait");
    }
    EXPECT_FALSE(hud->canvasSettings->activeSelf()) << "a box closes the settings";
    EXPECT_EQ(cs().clientUIMode(), ClientUIMode::ModelDialog);

    ClickAt(c.click);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(modeInAction, std::vector<ClientUIMode>{ClientUIMode::Alive});
    EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Alive);
  }
}

TEST_F(HUDUIMessageBoxTest, ANewerBoxReplacesTheOpenOneAndKeepsTheModeFromBeforeTheFirst) {
  cs().SetClientUIMode(ClientUIMode::Spectating);
  std::vector<std::string> ran;
  HUDUI::OpenMessageBox(
      "first", [&] { ran.push_back("first"); }, "OK");
  HUDUI::OpenRetryBox(
      "second", [&] { ran.push_back("second"); }, "Quit", "Wait", nullptr);
  EXPECT_EQ(hud->messageBoxText->text(), "second");

  ClickAt(test_support::kOnOK);
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Spectating);
}

// A chain of questions: the action of one box opens the next, whose own action must survive the click.
TEST_F(HUDUIMessageBoxTest, BoxOpenedByAnActionKeepsItsOwnAction) {
  std::vector<std::string> ran;
  HUDUI::OpenMessageBox(
      "first",
      [&] {
        ran.push_back("first");
        HUDUI::OpenMessageBox(
            "second", [&] { ran.push_back("second"); }, "OK");
      },
      "OK");
  ClickAt(test_support::kOnOK);
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::ModelDialog);
  ClickAt(test_support::kOnOK);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Alive);
}

// The core dismisses its box when the feed resumes, also after the player has closed it and moved on.
TEST_F(HUDUIMessageBoxTest, ClosingAClosedBoxLeavesTheModeAlone) {
  HUDUI::OpenMessageBox("down", nullptr, "OK");
  HUDUI::CloseMessageBox();
  EXPECT_FALSE(BoxShown());
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Alive);
  EXPECT_EQ(log.Count("Dialog closed"), 1u);

  cs().SetClientUIMode(ClientUIMode::Dead);
  HUDUI::CloseMessageBox();
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Dead);
  EXPECT_EQ(log.Count("Dialog closed"), 1u);
}

TEST_F(HUDUIMessageBoxTest, ShownBoxIsAlsoPrintedAndTheConfiguredAnswerPressesItsButton) {
  std::vector<std::string> printed;
  HUDUI::onHeadlessDialog = [&](const std::string& text, const std::vector<std::string>& buttons) {
    printed.push_back(text + " " + std::to_string(buttons.size()));
  };
  HUDUI::headlessDialogAnswer = 1;
  std::vector<ClientUIMode> modeInAction;
  HUDUI::OpenRetryBox(
      "Server down", [] {}, "Quit", "Wait", [&] { modeInAction.push_back(cs().clientUIMode()); });

  EXPECT_EQ(printed, std::vector<std::string>{"Server down 2"});
  EXPECT_FALSE(BoxShown());
  EXPECT_EQ(modeInAction, std::vector<ClientUIMode>{ClientUIMode::Alive});
}

}  // namespace
