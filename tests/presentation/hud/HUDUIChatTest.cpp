#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "presentation/hud/HUDUI.h"
#include "presentation/hud/Utf16Length.h"

namespace {

class HUDUIChatTest : public ::testing::Test {
 protected:
  void SetUp() override { HUDUI::ResetStatics(); }
  void TearDown() override { HUDUI::ResetStatics(); }
};

std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// A join announcement of exactly `units` UTF-16 code units, made mostly of characters that take more
// than one UTF-8 byte so that a byte count would give a different answer.
std::string JoinLineOfLength(int units) {
  const int prefixUnits = units - 17;            // " joined the game."
  const std::string emoji = "\xF0\x9F\x98\x80";  // two units
  const std::string accented = "\xC3\xA9";       // one unit
  return Repeat(emoji, 10) + Repeat(accented, prefixUnits - 20) + " joined the game.";
}

struct ChatCase {
  const char* name;
  std::vector<std::string> messages;
  std::vector<std::string> expected;
};
// Test listings show the case name instead of its bytes.
void PrintTo(const ChatCase& c, std::ostream* os) { *os << c.name; }

class HUDUIChatListTest : public HUDUIChatTest, public ::testing::WithParamInterface<ChatCase> {};

TEST_P(HUDUIChatListTest, AddsAndMerges) {
  for (const auto& message : GetParam().messages) HUDUI::AddChatMessage(message);
  EXPECT_EQ(HUDUI::chatMessages, GetParam().expected);
}

std::vector<std::string> Numbered(const char* stem, int first, int last) {
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, HUDUIChatListTest,
    ::testing::Values(ChatCase{"JoinsMergeDroppingRepeatedPlayerPrefix",
                               {"Player 12 joined the game.", "Player 13 joined the game.", "Ann joined the game."},
                               {"Player 12, 13, Ann joined the game."}},
                      ChatCase{"PrefixKeptWhenTheLineHasNone",
                               {"Ann joined the game.", "Player 5 joined the game."},
                               {"Ann, Player 5 joined the game."}},
                      ChatCase{"OtherMessagesAppend",
                               {"hello", "Player 1 joined the game.", "bye", "Player 2 joined the game."},
                               {"hello", "Player 1 joined the game.", "bye", "Player 2 joined the game."}},
                      ChatCase{"LineOf64UnitsStillMerges",
                               {JoinLineOfLength(64), "Bob joined the game."},
                               {JoinLineOfLength(64).substr(0, JoinLineOfLength(64).size() - 17) +
                                ", Bob joined the game."}},
                      ChatCase{"LineOf65UnitsStartsANewLine",
                               {JoinLineOfLength(65), "Bob joined the game."},
                               {JoinLineOfLength(65), "Bob joined the game."}},
                      ChatCase{"NinthLineDropsTheOldest", Numbered("m", 1, 9), Numbered("m", 2, 9)},
                      // The oldest line goes before the merge test, so a merge into a full list also loses it.
                      ChatCase{"MergeIntoAFullListDropsTheOldest",
                               Concat(Numbered("m", 1, 7), {"Player 1 joined the game.", "Player 2 joined the game."}),
                               Concat(Numbered("m", 2, 7), {"Player 1, 2 joined the game."})}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(HUDUIChatTest, RendersHighlightedLinesAndRestartsTheTimer) {
  EXPECT_EQ(HUDUI::hexCC(), "1F1F1FBF");
  HUDUI::chatScrollTimer = 5.0f;

  HUDUI::AddChatMessage("Connecting...");
  HUDUI::AddChatMessage("Ann: hi");

  EXPECT_EQ(HUDUI::chatText, "<font=\"LiberationSans SDF\"><mark=#1F1F1FBF>Connecting...\nAnn: hi\n</mark>");
  EXPECT_EQ(HUDUI::chatScrollTimer, 0.0f);
}

TEST_F(HUDUIChatTest, ClearEmptiesListTextAndTimer) {
  HUDUI::AddChatMessage("one");
  HUDUI::chatScrollTimer = 3.0f;

  HUDUI::ClearChatMessages();

  EXPECT_TRUE(HUDUI::chatMessages.empty());
  EXPECT_EQ(HUDUI::chatText, "");
  EXPECT_EQ(HUDUI::chatScrollTimer, 0.0f);
}

TEST(Utf16LengthTest, CountsCodeUnits) {
  struct Case {
    const char* text;
    std::size_t units;
  };
  for (const Case c :
       {Case{"", 0}, Case{"abc", 3}, Case{"\xC3\xA9", 1}, Case{"\xE2\x82\xAC", 1}, Case{"\xF0\x9F\x98\x80", 2},
        Case{"a\xFF"
             "b",
             3},
        Case{"\xF0\x9F", 2},
        // Overlong forms and encoded surrogates are malformed: one unit per byte.
        Case{"\xE0\x80\xAF", 3}, Case{"\xED\xA0\x80", 3}, Case{"\xF4\x90\x80\x80", 4}}) {
    EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
  }
}

}  // namespace
