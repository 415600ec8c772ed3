/*
 * Checks how text fields, buttons and toggles share the one current selection held by the event
 * system. Fields built by MakeField write their notifications into the shared `calls` list; a test
 * drives the controls directly or through the event system and then compares the whole list, so
 * the order of notifications counts as much as their text. TakeCalls empties the list, so a test
 * calls it first when it wants to look at the next step alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InterfaceFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UITextLabel.h"

namespace {

using engine::GameObject;
using engine::InputField;

class SelectionTest : public ui_test::InterfaceTest {
 protected:
  // A text field with every notification written into `calls`.
  InputField* MakeField(const std::string& name, engine::Rect box = {0, 0, 200, 40}) {
    auto* field = MakeImage(name, canvas->gameObject(), box)->gameObject()->AddComponent<InputField>();
    // Builds one listener per event. Each keeps its own copy of the field's name and of the shared
    // pointer, so it does not depend on this call's arguments. An entry reads name, event and
    // text, as in "Chat changed:hi"; with an empty field nothing follows the colon.
    const auto record = [this, name](const char* what) {
      return [log = calls, name, what](const std::string& text) { log->push_back(name + " " + what + ":" + text); };
    };
    field->onValueChanged.Subscribe(record("changed"));
    field->onSelect.Subscribe(record("select"));
    field->onDeselect.Subscribe(record("deselect"));
    field->onSubmit.Subscribe(record("submit"));
    field->onEndEdit.Subscribe(record("endEdit"));
    return field;
  }

  // Hands over the recorded entries and empties the same vector the listeners go on writing to.
  std::vector<std::string> TakeCalls() { return std::exchange(*calls, {}); }

  // Shared with the listeners, which may still hear the fields when the engine goes.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
};

TEST_F(SelectionTest, TextFieldFocusFollowsTheSelection) {
  InputField* chat = MakeField("Chat");
  InputField* name = MakeField("Name");

  chat->ActivateInputField();  // the Tab key and the chat button
  EXPECT_EQ(events->currentSelectedGameObject(), chat->gameObject());
  EXPECT_TRUE(chat->isFocused());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Chat select:"}));

  chat->AppendText("hi");
  name->AppendText("ignored: not focused");
  EXPECT_EQ(name->text(), "");

  events->SetSelectedGameObject(name->gameObject());
  EXPECT_FALSE(chat->isFocused());
  EXPECT_TRUE(name->isFocused());
  // The old field finishes before the new one hears anything: end of edit, then deselect, then the
  // other field's select. The first entry comes from the typing above, and the refused typing into
  // Name left none.
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"Chat changed:hi", "Chat endEdit:hi", "Chat deselect:hi", "Name select:"}));

  name->DeactivateInputField();  // the edit ends, the selection stays
  EXPECT_EQ(events->currentSelectedGameObject(), name->gameObject());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Name endEdit:"}));
  // The edit is already over, so losing the selection sends deselect alone and no second endEdit.
  events->SetSelectedGameObject(nullptr);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Name deselect:"}));
}

TEST_F(SelectionTest, SubmitEndsTheEditAndGivesUpTheSelection) {
  InputField* chat = MakeField("Chat");
  // The chat clears the field when a line is sent.
  chat->onSubmit.Subscribe([chat](const std::string&) { chat->SetText(""); });
  chat->Submit();
  EXPECT_TRUE(TakeCalls().empty()) << "not focused: nothing is submitted";

  chat->Select();
  chat->AppendText("hello");
  // Drops the select and changed entries so that the next check sees the submit alone.
  TakeCalls();
  chat->Submit();
  // The recorder subscribed before the clearing listener, so "hello" is logged first. Clearing
  // then raises changed with an empty text, and endEdit and deselect carry that emptied text
  // rather than the line that was sent.
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"Chat submit:hello", "Chat changed:", "Chat endEdit:", "Chat deselect:"}));
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(chat->isFocused());
}

TEST_F(SelectionTest, SelectionChangesFromSelectionListenersAreRefused) {
  InputField* chat = MakeField("Chat");
  InputField* other = MakeField("Other");
  // Runs while the selection is being cleared. Letting either call through would start a second
  // change inside the first.
  chat->onDeselect.Subscribe([this, other](const std::string&) {
    EXPECT_TRUE(events->alreadySelecting());
    other->Select();                                     // quietly ignored
    events->SetSelectedGameObject(other->gameObject());  // reported
  });
  chat->Select();
  events->SetSelectedGameObject(nullptr);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(other->isFocused());
  // Two attempts give exactly one error: Select on the field gives up silently, while the direct
  // call to the event system logs.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "while already selecting"), 1);
  EXPECT_FALSE(events->alreadySelecting());
}

TEST_F(SelectionTest, FieldsThatCannotBeUsedTakeNoFocusOrTyping) {
  InputField* locked = MakeField("Locked");
  locked->SetInteractable(false);
  locked->ActivateInputField();
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(locked->isFocused());

  InputField* field = MakeField("Field");
  field->Select();
  field->gameObject()->SetActive(false);  // hiding ends the edit
  EXPECT_FALSE(field->isFocused());
  field->AppendText("x");
  EXPECT_EQ(field->text(), "");
}

TEST_F(SelectionTest, CharacterLimitCutsWholeCharactersInUtf16Units) {
  struct Case {
    const char* name;
    int limit;
    std::string text;
    std::string expected;
  };
  // The limit counts UTF-16 units, not bytes or characters. The four-byte sequence after "a" takes
  // two units, so "a" plus that character needs 3: a limit of 2 leaves "a", and a limit of 3 keeps
  // both but drops the "z". The incomplete last sequence goes even though the limit of 5 is not
  // reached.
  const Case cases[] = {
      {"no limit", 0, "abcdef", "abcdef"},
      {"ascii", 3, "abcdef", "abc"},
      {"two-byte letters count one each", 2, "\xC3\xA9\xC3\xA8\xC3\xA0", "\xC3\xA9\xC3\xA8"},
      {"a pair does not fit in the last unit", 2, "a\xF0\x9F\x98\x80", "a"},
      {"a pair fits in two units", 3, "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80"},
      {"a cut-off sequence at the end is dropped", 5, "ab\xE2\x82", "ab"},
  };
  for (const Case& c : cases) {
    InputField* field = MakeField(c.name);
    field->SetCharacterLimit(c.limit);
    field->SetText(c.text);
    EXPECT_EQ(field->text(), c.expected) << c.name;
  }
}

TEST_F(SelectionTest, TypingStopsAtTheLimitAndBackspaceRemovesWholeCharacters) {
  InputField* field = MakeField("Field");
  auto* label = MakeBox("Label", field->gameObject(), {0, 0, 10, 10})->AddComponent<engine::UITextLabel>();
  field->SetTextComponent(label);
  field->SetText("ab");
  field->SetCharacterLimit(4);
  field->Select();
  // "ab" uses two of the four units, the accented letter one although it has two bytes, and "x"
  // the last; "yz" is dropped.
  field->AppendText("\xC3\xA9xyz");
  EXPECT_EQ(field->text(), "ab\xC3\xA9x");
  EXPECT_EQ(label->text(), "ab\xC3\xA9x");
  // Two steps remove "x" and then both bytes of the accented letter, which leaves "ab" and no
  // stray byte.
  field->Backspace();
  field->Backspace();
  EXPECT_EQ(field->text(), "ab");
  field->SetCharacterLimit(1);  // a lower limit cuts at once
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(label->text(), "a");
}

TEST_F(SelectionTest, ClickSelectsAndUsesTheControlUnderThePointer) {
  int clicks = 0;
  auto* button =
      MakeImage("Button", canvas->gameObject(), {0, 100, 100, 40})->gameObject()->AddComponent<engine::Button>();
  button->onClick.Subscribe([&clicks] { ++clicks; });
  MakeImage("ButtonIcon", button->gameObject(), {5, 5, 20, 20});  // clicks on the icon reach the button
  auto* toggle =
      MakeImage("Toggle", canvas->gameObject(), {0, 200, 40, 40})->gameObject()->AddComponent<engine::Toggle>();
  InputField* field = MakeField("Field", {0, 300, 200, 40});

  // The point lies in the button's box, which spans x 0 to 100 and y 100 to 140.
  events->Click({10, 110});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->currentSelectedGameObject(), button->gameObject());
  events->Click({20, 210});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(events->currentSelectedGameObject(), toggle->gameObject());
  events->Click({20, 310});
  EXPECT_TRUE(field->isFocused());
  events->Click({600, 500});  // empty screen: the selection goes, the edit ends
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(field->isFocused());

  // A disabled button neither counts the click nor takes the selection, which the click on empty
  // screen has just cleared.
  button->SetInteractable(false);
  events->Click({10, 110});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(SelectionTest, SubmitActsOnTheSelectedControl) {
  int clicks = 0;
  auto* button =
      MakeImage("Button", canvas->gameObject(), {0, 100, 100, 40})->gameObject()->AddComponent<engine::Button>();
  button->onClick.Subscribe([&clicks] { ++clicks; });
  auto* toggle =
      MakeImage("Toggle", canvas->gameObject(), {0, 200, 40, 40})->gameObject()->AddComponent<engine::Toggle>();
  InputField* field = MakeField("Field");

  // Must do nothing; the count of 1 after the next submit shows that no click was added here.
  events->Submit();  // nothing selected
  button->Select();
  events->Submit();
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(false);
  events->Submit();
  EXPECT_EQ(clicks, 1);

  toggle->Select();
  events->Submit();
  EXPECT_FALSE(toggle->isOn());

  field->Select();
  // Leaves the field selected but not being edited, the state in which a submit starts an edit
  // instead of sending the text.
  field->DeactivateInputField();
  TakeCalls();
  events->Submit();  // starts an edit
  EXPECT_TRUE(field->isFocused());
  field->AppendText("go");
  events->Submit();  // ends it
  // There is no select entry, because the field was selected all along and the first submit just
  // reopened the edit.
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"Field changed:go", "Field submit:go", "Field endEdit:go", "Field deselect:go"}));
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(SelectionTest, FirstSelectedObjectIsSelectedAtStart) {
  InputField* field = MakeField("Field");
  // A second event system beside the fixture's own. Its first selection is set before the frame
  // runs, because that is when it starts and takes the selection up.
  auto* second = GameObject::Create("Menu EventSystem")->AddComponent<engine::EventSystem>();
  second->SetFirstSelectedGameObject(field->gameObject());
  Frame();
  EXPECT_EQ(second->currentSelectedGameObject(), field->gameObject());
  EXPECT_TRUE(field->isFocused());
}

}  // namespace
