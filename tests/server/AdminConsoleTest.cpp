/*
 * Checks an admin console from both ends: how one line of text becomes a command, and how raw
 * input becomes lines. The parsing tests call the static Parse, whose result carries either a
 * command or an error text. The input tests build a console on a descriptor, push bytes in through
 * Feed or a pipe, and collect finished lines with Poll. Poll hands over lines as plain strings, so
 * the two halves are tested apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "server/AdminConsole.h"

namespace {

using devserver::AdminConsole;
using devserver::AdminVerb;

// Spaces around a line and a trailing carriage return are dropped, but spaces inside the text
// stay: "say hello  there" keeps both of its inner ones.
TEST(AdminConsoleTest, ParsesEveryCommandWithItsArgument) {
  struct Case {
    const char* line;
    AdminVerb verb;
    double number;
    const char* text;
  };
  const Case cases[] = {
      {"list", AdminVerb::List, 0, ""},
      {"  kick 3  ", AdminVerb::Kick, 3, ""},
      {"say hello  there", AdminVerb::Say, 0, "hello  there"},
      {"fps 30", AdminVerb::Fps, 30, ""},
      {"restart", AdminVerb::Restart, 0, ""},
      {"loss 2.5", AdminVerb::Loss, 2.5, ""},
      {"delay 150\r", AdminVerb::Delay, 150, ""},
      {"stop-feed 1.5", AdminVerb::StopFeed, 1.5, ""},
      {"resync 40", AdminVerb::Resync, 40, ""},
      {"resurrect Ann Lee", AdminVerb::Resurrect, 0, "Ann Lee"},
      {"shutdown", AdminVerb::Shutdown, 0, ""},
      {"help", AdminVerb::Help, 0, ""},
      {"stats", AdminVerb::Stats, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto result = AdminConsole::Parse(c.line);
    // Stops this test on failure, because the lines below dereference the command.
    ASSERT_TRUE(result.command.has_value()) << result.error;
    EXPECT_EQ(result.command->verb, c.verb);
    EXPECT_EQ(result.command->number, c.number);
    EXPECT_EQ(result.command->text, c.text);
  }
}

TEST(AdminConsoleTest, AKillTakesAPlayerAndOptionallyTheShotAfterIt) {
  struct Case {
    const char* line;
    const char* player;
    std::optional<devserver::world::RagdollShot> shot;
  };
  // A shot is four trailing numbers, a whole bone and three force components: "kill 3 2 0 5 -10.5"
  // gives player "3", bone 2 and force (0, 5, -10.5).
  const Case cases[] = {
      {"kill 3", "3", std::nullopt},
      {"kill 3 2 0 5 -10.5", "3", devserver::world::RagdollShot{2, {0, 5, -10.5f}}},
      {"kill Ann Lee  99 1 0 0", "Ann Lee", devserver::world::RagdollShot{99, {1, 0, 0}}},
      // Not a whole shot: all of it names the player.
      {"kill Ann 2 0 5", "Ann 2 0 5", std::nullopt},
      {"kill Ann 2.5 0 5 10", "Ann 2.5 0 5 10", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto result = AdminConsole::Parse(c.line);
    ASSERT_TRUE(result.command.has_value()) << result.error;
    EXPECT_EQ(result.command->verb, AdminVerb::Kill);
    EXPECT_EQ(result.command->text, c.player);
    ASSERT_EQ(result.command->shot.has_value(), c.shot.has_value());
    // Without a shot there is nothing to dereference, and the line above has already shown that
    // both sides agree on that.
    if (!c.shot) continue;
    EXPECT_EQ(result.command->shot->bone, c.shot->bone);
    EXPECT_EQ(result.command->shot->force, c.shot->force);
  }
}

TEST(AdminConsoleTest, RefusesMalformedLinesWithAReason) {
  const char* bad[] = {"jump",       "kick",       "kick x",   "kick 1.5",        "kick -1",
                       "fps 0",      "fps 1000",   "loss 101", "loss nan",        "delay -5",
                       "delay 1e9",  "say",        "list all", "stop-feed 1e308", "stop-feed inf",
                       "resync 256", "resync 2.5", "kill",     "resurrect"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    const auto result = AdminConsole::Parse(line);
    EXPECT_FALSE(result.command.has_value());
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_FALSE(AdminConsole::Parse("stats all").command.has_value());
  // A blank line is neither a command nor a mistake, so both the command and the error stay empty.
  const auto blank = AdminConsole::Parse("   ");
  EXPECT_FALSE(blank.command.has_value());
  EXPECT_TRUE(blank.error.empty());
}

TEST(AdminConsoleTest, SplitsInputIntoLinesAcrossReads) {
  // No descriptor stands behind this console; its input comes through Feed alone.
  AdminConsole console(-1);
  console.Feed("li");
  EXPECT_TRUE(console.Poll().empty());
  // Completes "list" from two pieces, while "say a" has no line end yet and must wait for the next
  // Feed.
  console.Feed("st\nkick 1\nsay a");
  EXPECT_EQ(console.Poll(), (std::vector<std::string>{"list", "kick 1"}));
  console.Feed("b\n");
  EXPECT_EQ(console.Poll(), (std::vector<std::string>{"say ab"}));
}

TEST(AdminConsoleTest, DropsAnOverlongLineWholeAndKeepsTheNeighbours) {
  AdminConsole console(-1);
  console.Feed("list\n" + std::string(AdminConsole::MaxLineBytes + 10, 'x'));
  // Still the same overlong line, so the dropping has to last across calls until its line end;
  // "help" after it must survive.
  console.Feed(std::string(5000, 'y') + "\nhelp\n");
  EXPECT_EQ(console.Poll(), (std::vector<std::string>{"list", "help"}));
}

TEST(AdminConsoleTest, ReadsAPipeWithoutBlockingAndSeesItsEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  AdminConsole console(fds[0]);
  EXPECT_TRUE(console.Poll().empty());  // nothing written yet: returns at once
  // The 15 bytes are 7 for "fps 10" with its line end and 8 for the unfinished "shutdown".
  ASSERT_EQ(write(fds[1], "fps 10\nshutdown", 15), 15);
  EXPECT_EQ(console.Poll(), (std::vector<std::string>{"fps 10"}));
  // With the only write end closed, the reader gets end of file instead of waiting for more.
  close(fds[1]);
  // The last line needs no line end once the input is closed.
  EXPECT_EQ(console.Poll(), (std::vector<std::string>{"shutdown"}));
  EXPECT_TRUE(console.ended());
  close(fds[0]);
}

}  // namespace
