/*
 * Checks the client's console, a ring of lines plus the text joined from them, by writing numbered
 * messages and comparing the text, counter and slots. That state is static, so it is reset around
 * each test and again between cases that start from an empty console.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "connection/ClientCore.h"
#include "platform/services/LogCapture.h"

namespace {

class ClientCoreConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ClientCore::ResetStatics(); }
  void TearDown() override { ClientCore::ResetStatics(); }

  static void Write(int first, int last) {
    for (int i = first; i <= last; ++i) ClientCore::ConsoleMessage("line " + std::to_string(i));
  }
  static std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += (i == first ? "" : "\n") + ("line " + std::to_string(i));
    return text;
  }

  engine::LogCapture capture_;
};

TEST_F(ClientCoreConsoleTest, ShowsTheLastEightLinesOldestFirst) {
  struct Case {
    int written;
    int firstShown;
  };
  for (const Case c : {Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{17, 10}}) {
    SCOPED_TRACE(c.written);
    ClientCore::ResetStatics();
    Write(1, c.written);
    EXPECT_EQ(ClientCore::consoleText, Lines(c.firstShown, c.written));
    EXPECT_EQ(ClientCore::consoleLine, c.written);
  }
  EXPECT_TRUE(capture_.Contains(engine::LogLevel::Info, "ConsoleMessage: line 17"));
}

TEST_F(ClientCoreConsoleTest, ClearStartsTheTextAfreshButKeepsTheRing) {
  Write(1, 3);
  ClientCore::ClearConsoleMessages();
  EXPECT_EQ(ClientCore::consoleText, "");
  EXPECT_EQ(ClientCore::consoleLine, 0);
  EXPECT_EQ(ClientCore::consoleLines[2], "line 3");

  // The counter is back at 0, so this overwrites slot 0, and the text must not pick up the old
  // lines still stored in slots 1 and 2.
  ClientCore::ConsoleMessage("next");
  EXPECT_EQ(ClientCore::consoleText, "next");
  EXPECT_EQ(ClientCore::consoleLines[0], "next");
  EXPECT_EQ(ClientCore::consoleLines[1], "line 2");
}

TEST_F(ClientCoreConsoleTest, CounterAtItsLimitKeepsTheRingInOrder) {
  Write(1, 8);
  ClientCore::consoleLine = std::numeric_limits<int32_t>::max();  // next slot: 7

  ClientCore::ConsoleMessage("line 9");

  EXPECT_EQ(ClientCore::consoleText, Lines(1, 7) + "\nline 9");
  EXPECT_GT(ClientCore::consoleLine, 0);
}

}  // namespace
