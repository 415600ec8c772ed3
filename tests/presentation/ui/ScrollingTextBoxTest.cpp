// The seven-line text box: messages split into lines, the oldest dropped beyond seven, the rich-text
// render over the chat colour, and the oldest line leaving after five idle seconds of game time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/ui/ScrollingTextBox.h"
#include "support/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class ScrollingTextBoxTest : public test_support::EngineTest {
 protected:
  ScrollingTextBoxTest() {
    HUDUI::ResetStatics();
    engine::GameObject* object = engine::GameObject::Create("Tips");
    text = object->AddComponent<engine::UITextLabel>();
    box = object->AddComponent<ScrollingTextBox>();
    box->targetText = text;
    Frame();
  }
  ~ScrollingTextBoxTest() override { HUDUI::ResetStatics(); }

  static std::string Rendered(const std::string& lines) {
    return "<font=\"LiberationSans SDF\"><mark=#1F1F1FBF>" + lines + "</mark>";
  }

  engine::UITextLabel* text = nullptr;
  ScrollingTextBox* box = nullptr;
};

TEST_F(ScrollingTextBoxTest, MessagesSplitIntoLinesAndTheOldestGoBeyondSeven) {
  struct Case {
    const char* message;
    Lines before;
    Lines after;
  };
  const Case cases[] = {
      {"a\nb\nc", {"1", "2", "3", "4", "5", "6"}, {"3", "4", "5", "6", "a", "b", "c"}},
      {"a\n\nb", {}, {"a", "", "b"}},
      {"a\n", {"1"}, {"1", "a", ""}},
      {"", {}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    box->messages = c.before;
    box->AddMessage(c.message);
    EXPECT_EQ(box->messages, c.after);
  }
  box->messages = {"x"};
  box->AddMessage("y\nz");
  EXPECT_EQ(text->text(), Rendered("x\ny\nz\n"));
  box->AddLine("w");  // not shown until the next render
  EXPECT_EQ(text->text(), Rendered("x\ny\nz\n"));
}

TEST_F(ScrollingTextBoxTest, TheOldestLineLeavesAfterFiveIdleSecondsOfGameTime) {
  constexpr double kStep = 0.25;
  box->AddMessage("a\nb");
  Frames(20, kStep);  // exactly five seconds: not yet
  EXPECT_EQ(box->messages, (Lines{"a", "b"}));
  Frame(kStep);
  EXPECT_EQ(box->messages, (Lines{"b"}));
  EXPECT_EQ(text->text(), Rendered("b\n"));

  Frames(10, kStep);
  box->AddMessage("c");  // a message starts the wait again
  engine::Time::SetTimeScale(0.5f);
  Frames(40, kStep);  // ten seconds of real time, five of game time
  EXPECT_EQ(box->messages, (Lines{"b", "c"}));
  Frame(kStep);
  EXPECT_EQ(box->messages, (Lines{"c"}));
}

TEST_F(ScrollingTextBoxTest, ClearEmptiesTheBoxAndItsText) {
  box->AddMessage("a");
  box->Clear();
  EXPECT_TRUE(box->messages.empty());
  EXPECT_EQ(text->text(), "");
}

}  // namespace
