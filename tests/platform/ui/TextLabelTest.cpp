/*
 * Checks that rich text tags are stripped from a label's text and that the preferred size is
 * worked out from what remains visible. The size cases set font size, wrapping and text on a fresh
 * label, then compare width and height with fixed numbers. The last test compares the reflected
 * properties of the interface and world labels.
 */
#include <gtest/gtest.h>

#include <string>

#include "UIFixture.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UITextLabel.h"
#include "platform/ui/WorldTextLabel.h"
#include "support/EngineFixture.h"

namespace {

using engine::RichText;

TEST(RichTextTest, TagsAreRemovedAndEverythingElseIsKept) {
  struct Case {
    const char* text;
    const char* parsed;
  };
  const Case cases[] = {
      {"<b>Ann</b>", "Ann"},
      {"<color=#FF0000>red</color> x", "red x"},
      {"<font=\"LiberationSans SDF\"><mark=#00000080>hi\n</mark>", "hi\n"},
      {"<#FF0000>Red", "Red"},
      {"a < b > c", "a < b > c"},  // "<" then a space starts no tag
      {"<3 love", "<3 love"},
      {"x<y", "x<y"},   // never closed
      {"<<b>>", "<>"},  // the first "<" is text, "<b>" a tag
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RichText::StripTags(c.text), c.parsed) << c.text;
}

class TextLabelTest : public test_support::EngineTest {};

TEST_F(TextLabelTest, PreferredSizeCountsVisibleCharactersAndWrappedLines) {
  struct Case {
    const char* text;
    bool wrap;
    float rectWidth;  // 0: the label has no rectangle
    float width, height;
  };
  // Font size 10: a character is 5 wide, a line 12 tall.
  const Case cases[] = {
      {"Ann", true, 0, 15, 12},
      {"<b>Ann</b>\nBo", true, 0, 15, 24},
      {"", true, 0, 0, 0},
      {"h\xc3\xa9llo", true, 0, 25, 12},  // five characters in six bytes
      {"aaaa bbbb cccc", true, 50, 70, 24},
      {"aaaa bbbb cccc", false, 50, 70, 12},
      {"aaaaa bbbb", true, 50, 50, 12},                  // exactly fills the line
      {"abcdefghijklmnopqrstuvwxy", true, 50, 125, 36},  // a long word is broken across lines
      {"ab\n\ncd", true, 50, 10, 36},
  };
  // The preferred width ignores wrapping while the height follows it. "aaaa bbbb cccc" has 14
  // characters, so its width is 70 even in a 50 wide rectangle; there ten characters fit on a
  // line, the third word moves down and the height is 24. The 25 letters without a space need
  // three such lines, so 36.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::GameObject* object = engine::GameObject::Create("Label");
    if (c.rectWidth > 0) object->AddComponent<engine::RectTransform>()->SetSizeDelta({c.rectWidth, 10});
    // Used through the base class, so the calls below stay on the interface both kinds of label
    // share.
    engine::TextLabel* label = object->AddComponent<engine::UITextLabel>();
    label->SetFontSize(10);
    label->SetEnableWordWrapping(c.wrap);
    label->SetText(c.text);
    EXPECT_FLOAT_EQ(label->preferredWidth(), c.width);
    EXPECT_FLOAT_EQ(label->preferredHeight(), c.height);
  }
}

TEST_F(TextLabelTest, BothLabelsShareTheTextPropertiesAndOnlyTheInterfaceOneHasItsTypeName) {
  engine::GameObject* object = engine::GameObject::Create("Tag");
  auto* world = object->AddComponent<engine::WorldTextLabel>();
  world->SetText("<b>Ann</b>");
  EXPECT_EQ(world->GetParsedText(), "Ann");

  const engine::TypeInfo& uiType = engine::UITextLabel::StaticType();
  EXPECT_EQ(uiType.name(), engine::UITextLabel::TypeName);
  EXPECT_NE(engine::WorldTextLabel::StaticType().name(), engine::UITextLabel::TypeName);
  // These names are looked up as strings, so renaming a property breaks the lookup without a
  // compile error.
  for (const char* name : {"text", "fontSize", "color", "enableWordWrapping"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(uiType.GetProperty(name), nullptr);
    EXPECT_TRUE(uiType.GetProperty(name)->canWrite());
    EXPECT_NE(engine::WorldTextLabel::StaticType().GetProperty(name), nullptr);
  }
}

}  // namespace
