/*
 * Checks what a terminal client prints and how it ends. The status tests compare one set of facts
 * in two forms, a text line and JSON. The fixture tests send messages to the static console and
 * chat, step frames and read the lines collected through the console's output callback. Ending is
 * checked through the quit flag and exit code held in Application, which is shared by the whole
 * process and so is reset around each test. The last test feeds a reader thread through a pipe and
 * collects its lines until it reports the end of input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "client/HeadlessConsole.h"
#include "client/HeadlessStatus.h"
#include "client/StdinLineReader.h"
#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/services/Application.h"
#include "presentation/hud/HUDUI.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The carriage return is dropped and each newline becomes a backslash followed by n. A message
// ending in "\r\n" therefore ends in one written-out \n and stays on a single terminal line.
TEST(HeadlessConsoleOneLine, WritesLineBreaksOut) {
  EXPECT_EQ(HeadlessConsole::OneLine("Connection Refused:\nThe server is full\r\n"),
            "Connection Refused:\\nThe server is full\\n");
}

TEST(HeadlessStatusFormat, LineAndJsonCarryTheSameFacts) {
  HeadlessStatus status;
  status.stage = "Connected";
  status.transport = "wss";
  status.handshakeStage = "Completed";
  status.framesReceived = 120;
  status.objectsInView = 7;
  status.movingObjects = 40;
  status.latencyMs = 12;
  status.players = 2;
  status.fps = 60;
  // The third component needs rounding: -3.333 must come out as -3.33 in both forms, while 1.25
  // and 0 show that the line pads to two decimals.
  status.avatar = engine::Vector3{1.25f, 0.0f, -3.333f};
  EXPECT_EQ(status.ToLine(),
            "status stage=Connected transport=wss handshake=Completed frames=120 inView=7 moving=40 latency=12ms "
            "players=2 fps=60 avatar=(1.25, 0.00, -3.33)");
  const auto json = nlohmann::json::parse(status.ToJson());
  EXPECT_EQ(json["stage"], "Connected");
  EXPECT_EQ(json["transport"], "wss");
  EXPECT_EQ(json["handshakeStage"], "Completed");
  EXPECT_EQ(json["framesReceived"], 120);
  EXPECT_EQ(json["objectsInView"], 7);
  EXPECT_EQ(json["movingObjects"], 40);
  EXPECT_EQ(json["latencyMs"], 12);
  EXPECT_EQ(json["fps"], 60);
  // JSON numbers compare as doubles, so this holds only if the value was rounded before it was
  // written. The plain float would parse back as roughly -3.333 and differ.
  EXPECT_EQ(json["avatar"], nlohmann::json({1.25, 0.0, -3.33}));
  EXPECT_EQ(json["interrupted"], false);

  // A stage with an item count prints it after a colon. The status above left the count at its
  // default and printed the bare stage name.
  status.handshakeStage = "StationaryObjectList";
  status.handshakeItems = 340;
  // The spaces at both ends of the searched text make sure the whole field matches, with nothing
  // attached to the count.
  EXPECT_NE(status.ToLine().find(" handshake=StationaryObjectList:340 "), std::string::npos) << status.ToLine();
  EXPECT_EQ(nlohmann::json::parse(status.ToJson())["handshakeItems"], 340);

  // In the line the flag is a bare last word that appears only when set, whereas the JSON carries
  // it as false too, as checked above.
  status.interrupted = true;
  EXPECT_TRUE(status.ToLine().ends_with(" interrupted")) << status.ToLine();
  EXPECT_EQ(nlohmann::json::parse(status.ToJson())["interrupted"], true);
}

TEST(HeadlessStatusFormat, NoClientYetPrintsDashesAndNulls) {
  // Resetting the scene state keeps what an earlier test left there from showing up in the zeros
  // expected below.
  SceneState::ResetStatics();
  // A null client is valid input. The frame rate is passed in by the caller, so 30 still appears
  // while the unknown texts become dashes in the line and nulls in the JSON.
  const HeadlessStatus status = HeadlessStatus::Capture(nullptr, 30);
  EXPECT_EQ(status.ToLine(),
            "status stage=none transport=- handshake=- frames=0 inView=0 moving=0 latency=0ms players=0 fps=30 "
            "avatar=-");
  const auto json = nlohmann::json::parse(status.ToJson());
  EXPECT_TRUE(json["transport"].is_null());
  EXPECT_TRUE(json["handshakeStage"].is_null());
  EXPECT_TRUE(json["avatar"].is_null());
}

// Gives each test one live console whose output lands in a vector instead of on the terminal, in
// the order it was written.
class HeadlessConsoleTest : public test_support::EngineTest {
 protected:
  HeadlessConsoleTest() {
    // These classes keep their state in statics that outlive a test, so they are reset before the
    // console is created and again in the destructor for whichever test runs next.
    ClientCore::ResetStatics();
    HUDUI::ResetStatics();
    HeadlessConsole::ResetStatics();
    engine::Application::ResetStatics();
    console = engine::GameObject::Create("HeadlessConsole")->AddComponent<HeadlessConsole>();
    console->output = [this](const std::string& line) { printed.push_back(line); };
  }
  ~HeadlessConsoleTest() override {
    ClientCore::ResetStatics();
    HUDUI::ResetStatics();
    HeadlessConsole::ResetStatics();
    engine::Application::ResetStatics();
  }

  // Searching backwards from position 0 can only match at the start of the line, so "chat " does
  // not also collect the "hud chat " lines.
  Lines PrintedStartingWith(const std::string& prefix) const {
    Lines found;
    for (const std::string& line : printed)
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

  HeadlessConsole* console = nullptr;
  Lines printed;
};

// The second of the two frames in a row has no new messages, so a console that printed its whole
// content each frame would show duplicates here.
TEST_F(HeadlessConsoleTest, PrintsEachConsoleAndChatLineOnceAsItComes) {
  Frame();
  ClientCore::ConsoleMessage("Welcome New Player!");
  HUDUI::AddChatMessage("Region: eu ping = 20ms");
  Frame();
  Frame();
  ClientCore::ConsoleMessage("Connecting to: 127.0.0.1:7314");
  ClientCore::ConsoleMessage("two\nlines");
  HUDUI::AddChatMessage("Player 1 joined the game.");
  HUDUI::AddChatMessage("Player 2 joined the game.");
  Frame();
  EXPECT_EQ(PrintedStartingWith("console "),
            (Lines{"console Welcome New Player!", "console Connecting to: 127.0.0.1:7314", "console two\\nlines"}));
  // Each message as it came, also those the chat panel merges into one line; and the panel's line each time.
  EXPECT_EQ(PrintedStartingWith("chat "),
            (Lines{"chat Region: eu ping = 20ms", "chat Player 1 joined the game.", "chat Player 2 joined the game."}));
  // Both joins arrive before one frame, yet the unmerged and the merged panel line are both
  // expected. Looking at the panel once per frame would find only "Player 1, 2 joined the game."
  EXPECT_EQ(PrintedStartingWith("hud chat "),
            (Lines{"hud chat Region: eu ping = 20ms", "hud chat Player 1 joined the game.",
                   "hud chat Player 1, 2 joined the game."}));

  // After a clear the console counts from the start again.
  ClientCore::ClearConsoleMessages();
  ClientCore::ConsoleMessage("after the clear");
  Frame();
  EXPECT_EQ(PrintedStartingWith("console ").back(), "console after the clear");
}

// A connection's first frames write more lines than the console keeps.
TEST_F(HeadlessConsoleTest, ABurstBeyondTheConsoleRingIsPrintedWholeInTheOrderItCame) {
  Frame();
  Lines expected;
  // Four messages more than the console keeps arrive within one frame. Printing from the kept
  // lines at that frame would lose the first four.
  for (int i = 1; i <= ClientCore::ConsoleLineCount + 4; ++i) {
    ClientCore::ConsoleMessage("line " + std::to_string(i));
    expected.push_back("console line " + std::to_string(i));
    if (i == 3) {
      HUDUI::AddChatMessage("Connecting over UDP to 127.0.0.1:7314...");
      expected.push_back("chat Connecting over UDP to 127.0.0.1:7314...");
      expected.push_back("hud chat Connecting over UDP to 127.0.0.1:7314...");
    }
  }
  Frame();
  // The unfiltered output is compared, so an additional line of any kind, a status included, would
  // fail the test.
  EXPECT_EQ(printed, expected);
}

// The text is the same every time and the loop runs four messages past the panel's limit, so
// neither changed text nor a growing line count can be what reveals a new message.
TEST_F(HeadlessConsoleTest, RepeatedChatLinesArePrintedEvenOnceThePanelIsFull) {
  for (int i = 0; i < HUDUI::MaxChatLines + 4; ++i) {
    HUDUI::AddChatMessage("hi");
    Frame();
  }
  EXPECT_EQ(PrintedStartingWith("chat ").size(), static_cast<size_t>(HUDUI::MaxChatLines + 4));
}

TEST_F(HeadlessConsoleTest, StatusComesOncePerSecondAsALineOrJson) {
  // A few frames past the third second, well before the fourth.
  Frames(60 * 3 + 5);
  EXPECT_EQ(PrintedStartingWith("status ").size(), 3u);

  // The count continues from frame 185, so 60 more frames reach 245 and pass only the fourth
  // second, at frame 240. That gives exactly one JSON status.
  console->statusJson = true;
  printed.clear();
  Frames(60);
  ASSERT_EQ(printed.size(), 1u);
  const auto json = nlohmann::json::parse(printed[0]);
  for (const char* key : {"stage", "transport", "handshakeStage", "framesReceived", "objectsInView", "movingObjects",
                          "latencyMs", "fps", "avatar", "hud"})
    EXPECT_TRUE(json.contains(key)) << key;
  // The rate is measured from the simulated frames, so one frame of rounding either way is
  // allowed.
  EXPECT_NEAR(json["fps"].get<int>(), 60, 1);
}

// With 60 frames to a second, 60 frames stay below the 2.0 second limit and the 62 that follow
// make 122, just past it.
TEST_F(HeadlessConsoleTest, EndsAtTheTimeLimitOrOnASignalWithTheNormalStatus) {
  console->secondsLimit = 2.0;
  Frames(60);
  EXPECT_FALSE(engine::Application::isQuitRequested());
  Frames(62);
  EXPECT_TRUE(engine::Application::isQuitRequested());
  EXPECT_EQ(engine::Application::exitCode(), HeadlessConsole::ExitNormal);

  // The first console has passed its limit, so it is removed and a frame run before the quit
  // request is reset. Otherwise its request could be mistaken for one by the second console, which
  // has no limit set.
  engine::Object::Destroy(console->gameObject());
  engine::GameObject::Create("Second")->AddComponent<HeadlessConsole>()->output = [](const std::string&) {};
  Frame();
  engine::Application::ResetStatics();
  Frame();
  EXPECT_FALSE(engine::Application::isQuitRequested());
  // The request is a static call that needs no console instance; the quit is checked after the
  // next frame.
  HeadlessConsole::RequestStopFromSignal();
  Frame();
  EXPECT_TRUE(engine::Application::isQuitRequested());
  EXPECT_EQ(engine::Application::exitCode(), HeadlessConsole::ExitNormal);
}

// No frame is run here. EndAtPicker itself has to print the waiting console line before it
// requests the quit, or the last messages would be lost.
TEST_F(HeadlessConsoleTest, EndingAtAPickerPrintsWhatCameBeforeAndEndsWithStatusThree) {
  ClientCore::ConsoleMessage("DisconnectThenLoadRegionPicker()");
  console->EndAtPicker();
  EXPECT_EQ(printed, (Lines{"console DisconnectThenLoadRegionPicker()"}));
  EXPECT_TRUE(engine::Application::isQuitRequested());
  EXPECT_EQ(engine::Application::exitCode(), HeadlessConsole::ExitPicker);
}

// The stop request is still pending when the picker ends the program. The frames that follow must
// not replace the picker's exit code with the normal one.
TEST_F(HeadlessConsoleTest, APickerDuringAStopStillEndsWithStatusThree) {
  HeadlessConsole::RequestStopFromSignal();
  console->EndAtPicker();
  Frames(3);
  EXPECT_EQ(engine::Application::exitCode(), HeadlessConsole::ExitPicker);
}

// The dialog's line break is written out and the buttons follow in brackets, in the order given
// and separated by a bar, so the whole dialog is one line to parse.
TEST_F(HeadlessConsoleTest, DialogsPrintTheirTextAndButtonsOnOneLine) {
  console->PrintDialog("Server connection down.\nEither your internet is down or the server crashed.",
                       {"Quit", "Wait"});
  EXPECT_EQ(printed, (Lines{"dialog Server connection down.\\nEither your internet is down or the server crashed. "
                            "[Quit|Wait]"}));
}

TEST(StdinLineReaderTest, QueuesCompleteLinesAndTheLastPartOneAtTheEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  StdinLineReader reader(fds[0]);
  // One case per line: a carriage return to strip, an empty line to keep, a line longer than the
  // limit, and a last part without a newline that is delivered only when the input ends.
  const std::string text = "hello\r\n\nworld\n" + std::string(5000, 'x') + "\ntail";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  Lines lines;
  // Bounded wait for the reader thread; nothing here is timed.
  for (int i = 0; i < 5000 && !reader.finished(); ++i) {
    // Lines are collected while waiting, so each call has to hand over only what was queued since
    // the one before.
    for (std::string& line : reader.TakeLines()) lines.push_back(std::move(line));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The reader may queue its last lines and finish between a TakeLines call and the loop's check,
  // so one more call is needed after the loop.
  for (std::string& line : reader.TakeLines()) lines.push_back(std::move(line));
  ASSERT_TRUE(reader.finished());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "hello");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "world");
  // The 5000 characters are cut to 4096. The other 904 are dropped rather than queued as a line of
  // their own, as the total of five lines shows.
  EXPECT_EQ(lines[3].size(), 4096u);
  EXPECT_EQ(lines[4], "tail");
  ::close(fds[0]);
}

}  // namespace
