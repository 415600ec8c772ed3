// The chat panel: the list with its merge rule and limits, its rich text, the scrolling timer, the place
// of the lines by interface state and orientation, and the chat field's handlers.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "presentation/hud/HUDFixture.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/hud/Utf16Length.h"

namespace {

using engine::Key;
using engine::ScreenOrientation;
using engine::Vector2;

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
  // For 64 units the prefix is 47: ten emoji give 20 units and 27 accented letters give 27, and
  // the ending adds 17. In UTF-8 the same line takes 40 + 54 + 17 = 111 bytes. The sum holds from
  // 37 units up; below that no accented letters are left to drop and the line stays at 37.
  return Repeat(emoji, 10) + Repeat(accented, prefixUnits - 20) + " joined the game.";
}

// The messages are added in order to an empty list, and expected is the whole list afterwards,
// oldest line first.
struct ChatCase {
  const char* name;
  std::vector<std::string> messages;
  std::vector<std::string> expected;
};
// Test listings show the case name instead of its bytes.
void PrintTo(const ChatCase& c, std::ostream* os) { *os << c.name; }

// Works on the static chat list alone, with no display present. The resets on both sides keep
// lines from passing between cases or into other tests.
class HUDUIChatListTest : public ::testing::TestWithParam<ChatCase> {
 protected:
  void SetUp() override { HUDUI::ResetStatics(); }
  void TearDown() override { HUDUI::ResetStatics(); }
};

TEST_P(HUDUIChatListTest, AddsAndMerges) {
  for (const auto& message : GetParam().messages) HUDUI::AddChatMessage(message);
  EXPECT_EQ(HUDUI::chatMessages, GetParam().expected);
}

// Both ends are included: Numbered("m", 2, 9) gives the eight lines m2 to m9.
std::vector<std::string> Numbered(const char* stem, int first, int last) {
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

// The first list is taken by value, so the lines are appended to a copy and the caller's list
// stays as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A merge cuts the ending off the last line and appends a comma and the new name. The list holds
// eight lines: after m1 to m9, m2 to m9 remain. In the full-list case m1 to m7 and Player 1 make
// eight, then Player 2 first pushes out m1 and afterwards merges, which leaves seven. Cutting 17
// bytes with substr is correct even for the accented line, because the ending is plain ASCII. Only
// the last line is a candidate, so "bye" between two joins keeps them apart.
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

TEST(Utf16LengthTest, CountsCodeUnits) {
  struct Case {
    const char* text;
    std::size_t units;
  };
  // Valid text counts one unit per character up to U+FFFF and two above it, so the three-byte euro
  // sign is 1 and the four-byte emoji 2. Malformed bytes count one each, as in the truncated emoji
  // with 2. The literal with \xFF is split because a hex escape would otherwise swallow the
  // following b as another digit.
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

// Adds to the full display fixture an empty chat and short access to what the chat label shows and
// where it sits.
class HUDUIChatTest : public hud_test::HUDTest {
 protected:
  // The first frame after the scene load empties the chat; lines added after it stay.
  HUDUIChatTest() { Frame(); }

  const std::string& ChatText() const { return hud->textChatMessages->text(); }
  Vector2 LinesPosition() const {
    return hud->textChatMessages->GetComponent<engine::RectTransform>()->anchoredPosition();
  }
};

TEST_F(HUDUIChatTest, CreationRegistersTheHUDAndEmptiesTheChat) {
  EXPECT_EQ(HUDUI::instance.get(), hud);

  HUDUI::AddChatMessage("before the next HUD");
  engine::GameObject* next = engine::GameObject::Create("Next HUD");
  // No frame runs between this line and the checks, so registering as the instance and emptying
  // the list must both happen while the component is being added. None of its references are set
  // at that point.
  auto* nextHud = next->AddComponent<HUDUI>();
  EXPECT_EQ(HUDUI::instance.get(), nextHud);
  EXPECT_TRUE(HUDUI::chatMessages.empty());
}

TEST_F(HUDUIChatTest, LinesShowAsHighlightedRichTextLineByLine) {
  EXPECT_EQ(HUDUI::hexCC(), "1F1F1FBF");
  HUDUI::AddChatMessage("Connecting...");
  HUDUI::AddChatMessage("Ann: hi");
  // One font and mark pair encloses the whole list, and each line ends in a line break, the last
  // one too. An empty list gives an empty text without any tags, so no highlight stays on the
  // screen.
  EXPECT_EQ(ChatText(), "<font=\"LiberationSans SDF\"><mark=#1F1F1FBF>Connecting...\nAnn: hi\n</mark>");

  HUDUI::ClearChatMessages();
  EXPECT_TRUE(HUDUI::chatMessages.empty());
  EXPECT_EQ(ChatText(), "");
}

// Lines added while no HUD exists wait in the list and show with the next change.
TEST_F(HUDUIChatTest, LinesAddedWithoutAHUDShowWithTheNextChange) {
  // With the display gone, the static AddChatMessage must still accept a line without touching a
  // label.
  engine::Object::DestroyImmediate(hudObject);
  HUDUI::AddChatMessage("early");
  BuildHUD();
  // This frame must run before "later" is added, since a display's first frame may still empty the
  // list.
  Frame();
  HUDUI::AddChatMessage("later");
  // "early" was stored before the new display was built, so it is cleared along with the rest and
  // only the line added after the first frame is left.
  EXPECT_EQ(HUDUI::chatMessages, (std::vector<std::string>{"later"})) << "a new HUD clears the chat once";
  EXPECT_NE(ChatText().find("later\n"), std::string::npos);
}

TEST_F(HUDUIChatTest, IdleListLosesTheOldestLineEveryTenSecondsAndAnAdditionRestartsTheWait) {
  HUDUI::AddChatMessage("one");
  HUDUI::AddChatMessage("two");
  // Ten frames of one second bring the wait to exactly ten, which is not enough. The eleventh
  // passes the limit and removes "one".
  Frames(10, 1.0);
  EXPECT_EQ(HUDUI::chatMessages.size(), 2u) << "exactly ten seconds is not past the interval";
  Frame(1.0);
  EXPECT_EQ(HUDUI::chatMessages, (std::vector<std::string>{"two"}));
  EXPECT_EQ(ChatText(), "<font=\"LiberationSans SDF\"><mark=#1F1F1FBF>two\n</mark>");

  Frames(5, 1.0);
  // The addition comes five seconds into the wait for "two". Without a restart "two" would be gone
  // by the sixth of the next frames; with it, both lines survive ten more and the eleventh removes
  // "two".
  HUDUI::AddChatMessage("three");
  Frames(10, 1.0);
  EXPECT_EQ(HUDUI::chatMessages.size(), 2u);
  Frame(1.0);
  EXPECT_EQ(HUDUI::chatMessages, (std::vector<std::string>{"three"}));
}

// Checks that the place of the lines depends on whether the interface is shown, on portrait or
// landscape, and on the widescreen and notch flags, and that the layout runs only on a change.
TEST_F(HUDUIChatTest, LinesMoveByInterfaceStateAndOrientation) {
  struct Case {
    const char* name;
    bool ui;
    int width, height;
    ScreenOrientation orientation;
    bool notch;
    Vector2 position;
    const char* line;
  };
  // The aspect is width divided by height: 1080 / 2400 = 0.45 and 1024 / 768 = 1.3333334 in float
  // precision. The latter is landscape but not widescreen, while 2 is. The text must match the log
  // exactly, including the capitalised True and False.
  const Case cases[] = {
      {"shown portrait",
       true,
       1080,
       2400,
       ScreenOrientation::Portrait,
       false,
       {5, -150},
       "notch=False widescreen=False aspect=0.45"},
      {"shown landscape",
       true,
       1000,
       500,
       ScreenOrientation::LandscapeLeft,
       false,
       {70, -65},
       "notch=False widescreen=True aspect=2"},
      {"hidden upside-down portrait",
       false,
       1080,
       2400,
       ScreenOrientation::PortraitUpsideDown,
       true,
       {5, -20},
       "notch=True widescreen=False aspect=0.45"},
      {"hidden widescreen with a notch",
       false,
       2400,
       1080,
       ScreenOrientation::LandscapeRight,
       true,
       {20, -110},
       "notch=True widescreen=True aspect=2.2222223"},
      {"hidden narrow landscape",
       false,
       1024,
       768,
       ScreenOrientation::LandscapeLeft,
       false,
       {5, -5},
       "notch=False widescreen=False aspect=1.3333334"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Screen::SetResolution(c.width, c.height);
    engine::Screen::SetOrientation(c.orientation);
    ClientCore::hasNotch = c.notch;
    hud->enableUI = c.ui;
    hud->wasChatUIEnabled = !c.ui;  // a change, so the lines are laid out
    // Clearing the log first makes sure the layout line found below was written in this case's
    // frame and not by an earlier one.
    log.Clear();
    Frame();
    EXPECT_EQ(LinesPosition(), c.position);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(hud->buttonChat->activeSelf(), c.ui);
    EXPECT_EQ(hud->inputFieldChat->gameObject()->activeSelf(), c.ui);
    EXPECT_EQ(hud->buttonPeople->activeSelf(), c.ui);

    // The second frame has the same inputs, so a new layout line would mean the layout runs every
    // frame.
    log.Clear();
    Frame();
    EXPECT_FALSE(log.Contains("notch=")) << "laid out again without a change";
  }
}

TEST_F(HUDUIChatTest, TurningThePhoneMovesTheLinesInTheSameFrame) {
  engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  // Settles the display in landscape first, so that the next orientation counts as a change. Only
  // the orientation is set between the two frames, not the resolution, and a single frame must be
  // enough to reach the portrait position.
  Frame();
  engine::Screen::SetOrientation(ScreenOrientation::Portrait);
  Frame();
  EXPECT_EQ(LinesPosition(), Vector2(5, -150));
  EXPECT_TRUE(hud->wasPortrait);
}

// Follows the chat field from focus to submission. Focusing queues PlayerState 1, and submitting
// queues the message, if there is one, followed by PlayerState 0.
TEST_F(HUDUIChatTest, FocusTellsTheServerThePlayerIsAwayAndSubmittingSendsTheTrimmedText) {
  hud->buttonChat->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(hud->inputFieldChat->isFocused());
  EXPECT_TRUE(log.Contains("OnChatOpen()"));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"PlayerState 1"}));

  struct Case {
    const char* typed;
    std::vector<std::string> sent;
  };
  // Only spaces pass the emptiness test and send an empty message.
  for (const Case& c : {Case{"  hello all ", {"Chat hello all", "PlayerState 0"}},
                        Case{"   ", {"Chat ", "PlayerState 0"}}, Case{"", {"PlayerState 0"}}}) {
    SCOPED_TRACE(c.typed);
    hud->inputFieldChat->ActivateInputField();
    // Focusing the field again queues its own state event. It is thrown away here, so the
    // comparison below sees only what the submission sent.
    TakeEvents();
    hud->inputFieldChat->SetText(c.typed);
    hud->OnChatSubmit();
    EXPECT_EQ(TakeEvents(), c.sent);
    EXPECT_EQ(hud->inputFieldChat->text(), "");
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "the field gives up the focus";
  }
  // The log keeps the text as typed: one space after the colon plus the two leading spaces. Only
  // the message that is sent gets trimmed.
  EXPECT_TRUE(log.Contains("Chat:   hello all "));
  EXPECT_TRUE(log.Contains("OnChatClose()"));
}

TEST_F(HUDUIChatTest, TabFocusesTheChatFieldOnTheDesktopOnly) {
  // The mobile half comes first because a field focused by the desktop half would still hold the
  // focus and spoil the negative check.
  engine::Application::SetMobilePlatform(true);
  Keys({Key::Tab});
  EXPECT_FALSE(hud->inputFieldChat->isFocused());

  engine::Application::SetMobilePlatform(false);
  Keys({Key::Tab});
  EXPECT_TRUE(hud->inputFieldChat->isFocused());
}

}  // namespace
