// The device dialog on the terminal and the commands typed for it: each dialog is printed, answered with
// the preset button, else by "/answer N", else with the negative button once standard input has ended;
// "/upload-stats" asks the player's client for its report.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/HeadlessAlertDialog.h"
#include "client/HeadlessCommands.h"
#include "client/HeadlessConsole.h"
#include "client/HeadlessOptions.h"
#include "client/StdinLineReader.h"
#include "connection/QuietClientCore.h"
#include "diagnostics/AndroidUtility.h"
#include "platform/core/GameObject.h"
#include "platform/services/Application.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using Lines = std::vector<std::string>;

// A pipe plays the part of standard input: the tests write to typed[1] and the reader takes lines
// from typed[0]. Console output lands in printed and pressed buttons in answers, and time moves on
// only when a test runs frames.
class HeadlessCommandsTest : public test_support::EngineTest {
 protected:
  HeadlessCommandsTest() {
    test_support::ResetReceiverStatics();
    AndroidUtility::ResetStatics();
    engine::Application::ResetStatics();
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(::pipe(typed), 0);
    input = std::make_unique<StdinLineReader>(typed[0]);
    consoleObject = engine::GameObject::Create("HeadlessConsole");
    console = consoleObject->AddComponent<HeadlessConsole>();
    // Status lines are left out so that the tests can count the replies they wait for.
    console->output = [this](const std::string& line) {
      if (!line.starts_with("status ")) printed.push_back(line);
    };
    console->chatInput = input.get();
  }
  ~HeadlessCommandsTest() override {
    // The console holds a bare pointer to the reader, so it is cleared before the reader goes.
    // Closing the write end first gives a waiting read its end of file, and the read end is closed
    // last.
    console->chatInput = nullptr;
    CloseInput();
    input.reset();
    ::close(typed[0]);
    AndroidUtility::ResetStatics();
    engine::Application::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  // Without an argument there is no preset answer. The returned dialog belongs to the console
  // object.
  HeadlessAlertDialog* Install(std::optional<int> answer = std::nullopt) {
    HeadlessOptions options;
    options.dialogAnswer = answer;
    HeadlessCommands::Install(*consoleObject, *console, options);
    return consoleObject->GetComponent<HeadlessAlertDialog>();
  }
  // Offers button 0, "Yes", and button 1, "No"; the empty third label leaves out the neutral
  // button.
  void Ask() {
    AndroidUtility::ShowAlertDialog("Upload Stats:\nsummary", "Yes", "No", std::nullopt,
                                    [this](int button) { answers.push_back(button); });
  }
  // The newline completes the line for the reader. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void Type(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(typed[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // May be called twice: the -1 marks the end as closed, so the destructor does nothing after a
  // test that has already closed it.
  void CloseInput() {
    if (typed[1] >= 0) ::close(typed[1]);
    typed[1] = -1;
  }
  // Frames until the reader thread has delivered what was typed and the console has run it.
  bool RunUntil(const std::function<bool()>& done) {
    // The reader thread needs real time, hence the sleep between frames. With 5000 rounds of at
    // least 1 ms, a condition that never comes true fails after five seconds or more.
    for (int i = 0; i < 5000 && !done(); ++i) {
      Frame();
      usleep(1000);
    }
    return done();
  }

  int typed[2] = {-1, -1};
  std::unique_ptr<StdinLineReader> input;
  engine::GameObject* consoleObject = nullptr;
  HeadlessConsole* console = nullptr;
  Lines printed;
  std::vector<int> answers;
};

TEST_F(HeadlessCommandsTest, APresetAnswerPressesThatButtonAtOnce) {
  Install(0);
  Ask();
  // No frame has run since Ask, so the printing and the press both happen inside the call. The
  // line break in the message is printed as a backslash and an n, which keeps the dialog on one
  // line.
  EXPECT_EQ(printed, (Lines{"dialog Upload Stats:\\nsummary [Yes|No]"}));
  EXPECT_EQ(answers, (std::vector<int>{0}));
}

TEST_F(HeadlessCommandsTest, WithoutAPresetTheTypedAnswerIsPressed) {
  HeadlessAlertDialog* dialog = Install();
  Ask();
  // A few frames show that the open dialog waits and does not answer by itself.
  Frames(5);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(dialog->isOpen());
  Type("/answer 2");
  // The first line is the dialog itself, the second the refusal. The refused number must leave the
  // dialog open, since the next answer still has to reach it.
  ASSERT_TRUE(RunUntil([&] { return printed.size() == 2; }));
  EXPECT_EQ(printed.back(), "error /answer: no open dialog has button 2") << "the dialog has no neutral button";
  Type("/answer 1");
  ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, (std::vector<int>{1}));
  EXPECT_FALSE(dialog->isOpen());
}

TEST_F(HeadlessCommandsTest, OnceInputHasEndedAnUnansweredDialogAnswersNo) {
  Install();
  Ask();
  Frames(3);
  EXPECT_TRUE(answers.empty()) << "a player may still type the answer";
  CloseInput();
  ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, (std::vector<int>{AlertDialogBackend::NegativeButton}));
  // The end of input is lasting, so a dialog opened later is answered as well, with nothing more
  // typed.
  Ask();
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers.back(), AlertDialogBackend::NegativeButton) << "asked after the input ended";
}

TEST_F(HeadlessCommandsTest, UploadStatsAsksThePlayersClientForItsReport) {
  Install();
  Type("/upload-stats");
  ASSERT_TRUE(RunUntil([&] { return !printed.empty(); }));
  EXPECT_EQ(printed.back(), "error /upload-stats: no client in the game scene");

  // The same command now finds a client, which has to be recording before the command is typed for
  // there to be a report.
  auto* core = engine::GameObject::Create("Client")->AddComponent<QuietClientCore>();
  core->recordStats = true;
  Type("/upload-stats");
  // Reading back() at once is fine, as the earlier error line is already in printed.
  ASSERT_TRUE(RunUntil([&] { return printed.back().starts_with("dialog Upload Stats:\\n"); }));
  EXPECT_TRUE(printed.back().ends_with("[Yes|No]")) << printed.back();
  EXPECT_FALSE(core->strStatsData.empty());
}

TEST_F(HeadlessCommandsTest, TheHeadsUpDisplaysCommandsComeAfterThemAndAnUnknownOneListsAll) {
  Install();
  // No heads-up display here: its commands say so, the terminal's own still run, chat is no command.
  Type("/settings");
  // Each reply is awaited before the next command is typed, so back() is the answer to that
  // command.
  ASSERT_TRUE(RunUntil([&] { return !printed.empty(); }));
  EXPECT_EQ(printed.back(), "command /settings: there is no heads-up display yet");
  Type("/pick 1");
  ASSERT_TRUE(RunUntil([&] { return printed.size() == 2; }));
  EXPECT_EQ(printed.back(), "error /pick: no picker is shown");
  Type("/bogus");
  ASSERT_TRUE(RunUntil([&] { return printed.size() == 3; }));
  EXPECT_EQ(printed.back(),
            "command /bogus: unknown; the commands are /settings /about /people /follow /nick /join /spectate "
            "/disconnect /hideui /click /pick /answer /upload-stats");
  // The two spaces before and the one after tie the match to a command's own entry in the help
  // text.
  const std::string help = HeadlessCommands::Help();
  for (const char* name : {"/pick N", "/answer N", "/upload-stats"})
    EXPECT_NE(help.find("  " + std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
