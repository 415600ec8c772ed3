// The interface toggle of developer mode (Ctrl or Cmd + U, or a third finger): it hides the interface
// and puts the player in UIHidden, and brings both back, within what the hide toggles allow; name tags
// follow it, and with Shift only chosen names stay.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Transform.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WorldTextLabel.h"
#include "presentation/hud/HUDFixture.h"
#include "presentation/hud/HUDUI.h"

namespace {

using engine::GameObject;
using engine::Key;
using engine::TouchPhase;

class HUDUIShortcutsTest : public hud_test::HUDTest {
 protected:
  // Sets up something visible to hide: the chat button joins the objects that the toggle controls,
  // and the statistics panel is opened. Spectating is set last and is the mode that the tests
  // expect back.
  HUDUIShortcutsTest() {
    ClientCore::devMode = true;
    hud->allInteractableUIGameObjects.emplace_back(hud->buttonChat);
    Frame();
    hud->OnInfoClicked();  // the statistics panel shown
    cs().SetClientUIMode(ClientUIMode::Spectating);
  }

  // Queues the same phase for all given fingers and runs one frame, so they arrive together.
  // Fingers stay down until a call with Ended, and each has its own height, for example 130 for
  // finger 3.
  void Fingers(std::initializer_list<int> ids, TouchPhase phase) {
    for (int id : ids) touchscreen->QueueTouch(id, phase, {700, 100 + 10.0f * static_cast<float>(id)});
    Frame();
  }

  // The state is set without notifying listeners, so only the HUD's own reading of the toggle
  // counts.
  engine::Toggle* HideToggle(bool on) {
    auto* toggle = GameObject::Create("Hide")->AddComponent<engine::Toggle>();
    toggle->SetIsOnWithoutNotify(on);
    return toggle;
  }

  // An avatar under the client with its name tag a level down, showing `name`.
  GameObject* AddTag(const std::string& objectName, const std::string& name) {
    GameObject* avatar = GameObject::Create(objectName);
    // The avatar hangs under the client object, with the tag two levels below it. The failure
    // message in the name tag test climbs those two levels to print the avatar's name.
    avatar->transform()->SetParent(clientObject->transform(), false);
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(avatar->transform(), false);
    GameObject* tag = GameObject::Create("NameTag");
    tag->transform()->SetParent(body->transform(), false);
    tag->AddComponent<engine::WorldTextLabel>()->SetText(name);
    return tag;
  }

  // The flag and the three visible parts must agree, so a part left behind fails the check.
  void ExpectInterfaceShown(bool shown) {
    EXPECT_EQ(hud->enableUI, shown);
    EXPECT_EQ(hud->buttonChat->activeSelf(), shown);
    EXPECT_EQ(hud->textChatMessages->gameObject()->activeSelf(), shown);
    EXPECT_EQ(hud->demoStats->activeSelf(), shown);
  }
};

TEST_F(HUDUIShortcutsTest, ThirdFingerHidesTheInterfaceAndTheNextOneBringsItBack) {
  Fingers({1, 2}, TouchPhase::Began);
  ExpectInterfaceShown(true);
  Fingers({3}, TouchPhase::Began);
  ExpectInterfaceShown(false);
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::UIHidden);
  Fingers({4}, TouchPhase::Began);  // a fourth finger is no toggle
  EXPECT_FALSE(hud->enableUI);
  // All fingers are lifted, with one more frame, so that the next group is counted from zero.
  Fingers({1, 2, 3, 4}, TouchPhase::Ended);
  Frame();

  // Three fingers landing in one frame toggle once, just like a third one added to two.
  Fingers({5, 6, 7}, TouchPhase::Began);
  ExpectInterfaceShown(true);
  EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Spectating);
  Fingers({5, 6, 7}, TouchPhase::Ended);

  ClientCore::devMode = false;
  Frame();
  Fingers({8, 9, 10}, TouchPhase::Began);
  EXPECT_TRUE(hud->enableUI) << "only in developer mode";
}

TEST_F(HUDUIShortcutsTest, HideTogglesSwitchedOffKeepTheirPartShown) {
  struct Case {
    const char* name;
    Key modifier;
    bool hideTouchscreen, hideChatText, hideButtons;
  };
  // Each case presses the shortcut twice. The first press spares the part whose toggle is off, and
  // the second must bring back the full interface and Spectating whichever parts were hidden. One
  // case uses the Cmd key.
  for (const Case& c :
       {Case{"all parts", Key::LeftCtrl, true, true, true}, Case{"mode kept", Key::LeftMeta, false, true, true},
        Case{"chat text kept", Key::LeftCtrl, true, false, true},
        Case{"buttons kept", Key::LeftCtrl, true, true, false}}) {
    SCOPED_TRACE(c.name);
    hud->toggleHideTouchscreen = HideToggle(c.hideTouchscreen);
    hud->toggleHideChatText = HideToggle(c.hideChatText);
    hud->toggleHideUIButtons = HideToggle(c.hideButtons);

    Keys({c.modifier, Key::U});
    EXPECT_FALSE(hud->enableUI);
    // This toggle decides about the mode: when it is off, the interface hides but the player stays
    // in Spectating.
    EXPECT_EQ(cs().clientUIMode(), c.hideTouchscreen ? ClientUIMode::UIHidden : ClientUIMode::Spectating);
    EXPECT_EQ(hud->textChatMessages->gameObject()->activeSelf(), !c.hideChatText);
    EXPECT_EQ(hud->buttonChat->activeSelf(), !c.hideButtons);

    Keys({c.modifier, Key::U});
    ExpectInterfaceShown(true);
    EXPECT_EQ(cs().clientUIMode(), ClientUIMode::Spectating);
  }
}

TEST_F(HUDUIShortcutsTest, NameTagsFollowTheInterfaceAndShiftKeepsOnlyChosenNames) {
  GameObject* ann = AddTag("Avatar Ann", "Ann");
  GameObject* numbered = AddTag("Avatar 7", "Player 7");
  GameObject* blank = AddTag("Avatar 8", "");
  // Shows the same text as Ann's tag but sits under an object not named as an avatar, so the text
  // cannot be what selects a tag for hiding.
  GameObject* prop = AddTag("Statue", "Ann");

  Keys({Key::LeftCtrl, Key::U});
  for (GameObject* tag : {ann, numbered, blank})
    EXPECT_FALSE(tag->activeSelf()) << tag->transform()->parent()->parent()->gameObject()->name();
  EXPECT_TRUE(prop->activeSelf()) << "only avatars' tags";

  // This press brings the interface back, but with Shift the default-style "Player 7" and the
  // empty name stay hidden.
  Keys({Key::LeftShift, Key::LeftCtrl, Key::U});
  EXPECT_TRUE(hud->enableUI);
  EXPECT_TRUE(ann->activeSelf());
  EXPECT_FALSE(numbered->activeSelf());
  EXPECT_FALSE(blank->activeSelf());

  // With the names toggle off, hiding the interface leaves Ann's tag as the previous press left
  // it, which is shown.
  hud->toggleHideNames = HideToggle(false);
  Keys({Key::LeftCtrl, Key::U});
  EXPECT_TRUE(ann->activeSelf()) << "the names toggle is off";
}

}  // namespace
