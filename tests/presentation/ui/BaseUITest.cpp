// The picker screens' base: its message box with one or two buttons, each action run once after the box
// closes, and the orientation fan-out from the first frame on, to the components found the first time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/Screen.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/ui/ActiveOnOrientation.h"
#include "presentation/ui/BaseUI.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::ScreenOrientation;

namespace {

// Builds a picker screen by hand and wires its message box into BaseUI. The screen object stays
// inactive unless a test activates it, so the message box tests call the click handlers directly
// and run no frames.
class BaseUITest : public test_support::EngineTest {
 protected:
  BaseUITest() {
    engine::Screen::SetOrientation(ScreenOrientation::Portrait);
    GameObject* screen = GameObject::Create("Picker");
    // Deactivated before BaseUI is added, so the component does not start with its references
    // still unset.
    screen->SetActive(false);
    ui = screen->AddComponent<BaseUI>();
    box = Child(screen, "MessageBox");
    box->SetActive(false);
    ui->messageBox = box;
    ui->messageBoxText = Label(box, "Text");
    // The cancel button is a whole object with its label beneath it, so switching off this one
    // object hides both.
    cancel = Child(box, "Cancel");
    ui->messageBoxCancel = cancel;
    ui->messageBoxOKText = Label(box, "OKLabel");
    ui->messageBoxCancelText = Label(cancel, "CancelLabel");
  }
  // The orientation is static state and would otherwise carry over into the next test.
  ~BaseUITest() override { engine::Screen::ResetStatics(); }

  static GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* child = GameObject::Create(name);
    child->transform()->SetParent(parent->transform(), false);
    return child;
  }
  static engine::UITextLabel* Label(GameObject* parent, const std::string& name) {
    return Child(parent, name)->AddComponent<engine::UITextLabel>();
  }

  BaseUI* ui = nullptr;
  GameObject* box = nullptr;
  GameObject* cancel = nullptr;
  // What the actions recorded, in the order they ran; a repeated or missing run shows up as a
  // different list.
  std::vector<std::string> ran;
};

// The action itself records whether the box is still open, which proves the order: close first,
// then run. The second click finds no action left, so the list keeps its single entry.
TEST_F(BaseUITest, AMessageBoxRunsItsOKActionOnceAfterClosing) {
  ui->OpenMessageBox(
      "No servers found", [this] { ran.push_back(box->activeSelf() ? "ok while open" : "ok"); }, "Retry");
  EXPECT_TRUE(box->activeSelf());
  EXPECT_FALSE(cancel->activeSelf());
  EXPECT_EQ(ui->messageBoxText->text(), "No servers found");
  EXPECT_EQ(ui->messageBoxOKText->text(), "Retry");
  ui->OnMessageBoxOKClicked();
  ui->OnMessageBoxOKClicked();
  EXPECT_FALSE(box->activeSelf());
  EXPECT_EQ(ran, (std::vector<std::string>{"ok"}));
}

TEST_F(BaseUITest, ARetryBoxCancelRunsOnlyTheCancelAction) {
  ui->OpenRetryBox(
      "Update available", [this] { ran.push_back("update"); }, "Update", "Not now", [this] { ran.push_back("later"); });
  EXPECT_TRUE(cancel->activeSelf());
  EXPECT_EQ(ui->messageBoxCancelText->text(), "Not now");
  ui->OnMessageBoxCancelClicked();
  EXPECT_FALSE(box->activeSelf());
  EXPECT_EQ(ran, (std::vector<std::string>{"later"}));
  // This box has no cancel action, so the cancel button that the retry box showed must be hidden
  // again. The null action must be accepted on OK, and nothing left from the earlier box may run
  // in its place.
  ui->OpenMessageBox("Thanks", nullptr, "OK");
  EXPECT_FALSE(cancel->activeSelf());
  ui->OnMessageBoxOKClicked();  // no action
  EXPECT_EQ(ran, (std::vector<std::string>{"later"}));
}

// The first action opens another box while the OK handler is still running. The handler therefore
// has to take its action out of the field and close the box before it calls the action. Clearing
// the field afterwards would lose "second", and closing afterwards would hide the new box.
TEST_F(BaseUITest, AnActionThatOpensTheNextBoxKeepsThatBoxsAction) {
  ui->OpenMessageBox(
      "First",
      [this] {
        ran.push_back("first");
        ui->OpenMessageBox(
            "Second", [this] { ran.push_back("second"); }, "OK");
      },
      "OK");
  ui->OnMessageBoxOKClicked();
  EXPECT_TRUE(box->activeSelf());
  ui->OnMessageBoxOKClicked();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(BaseUITest, TheOrientationGoesToTheComponentsFoundOnTheFirstFrame) {
  GameObject* wide = GameObject::Create("Wide");
  wide->AddComponent<ActiveOnOrientation>();
  GameObject* tall = GameObject::Create("Tall");
  tall->AddComponent<ActiveOnOrientation>()->orientation = ActiveOnOrientation::Orientation::Portrait;
  // Inactive from the start, so the search for components must include inactive objects or this
  // one could never be shown.
  tall->SetActive(false);
  ui->gameObject()->SetActive(true);
  Frame();
  EXPECT_FALSE(wide->activeSelf()) << "the first frame counts as a change";
  EXPECT_TRUE(tall->activeSelf());
  EXPECT_EQ(ui->lastOrientation, ScreenOrientation::Portrait);

  // Created after the search, so no orientation reaches it. As a portrait object it would be
  // hidden by the turn to LandscapeRight if it were in the list.
  GameObject* late = GameObject::Create("Late");
  late->AddComponent<ActiveOnOrientation>()->orientation = ActiveOnOrientation::Orientation::Portrait;
  engine::Screen::SetOrientation(ScreenOrientation::LandscapeRight);
  Frame();
  EXPECT_TRUE(wide->activeSelf());
  EXPECT_FALSE(tall->activeSelf());
  EXPECT_TRUE(late->activeSelf()) << "the list was found once";
}

}  // namespace
