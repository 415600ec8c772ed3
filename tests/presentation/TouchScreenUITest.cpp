// The on-screen move stick by the client's UI mode: shown while alive, hidden and re-centred when dead,
// shown in replays and (in developer mode) while spectating only without an avatar, left alone otherwise.

#include <gtest/gtest.h>

#include <memory>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/TouchScreenUI.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"

using engine::Vector2;

namespace {

// The knob is placed here before the first frame, and the display is expected to record this point
// as its centre. kDragged differs from it on both axes, so a re-centred knob cannot be mistaken
// for one left where it was.
const Vector2 kRest(120, 90);
const Vector2 kDragged(150, 60);

// Holds one client, one stick with its knob, and the component under test. Tests write the
// client's state, run a frame and look at the stick or the knob.
class TouchScreenUITest : public test_support::EngineTest {
 protected:
  TouchScreenUITest() {
    // ClientCore's statics, devMode among them, outlive a test. They are reset here and again in
    // the destructor, so a developer case does not leak into the next test.
    ClientCore::ResetStatics();
    // Never woken: the stick display only reads the client's state.
    engine::GameObject* clientObject = engine::GameObject::Create("Client");
    clientObject->SetActive(false);
    client = clientObject->AddComponent<ClientBehaviour>();
    client->clientState = std::make_unique<ClientState>();

    stick = engine::GameObject::Create("MoveStick");
    knob = engine::GameObject::Create("Knob");
    knob->transform()->SetParent(stick->transform(), false);
    // The position must be set before the frame at the end of the constructor, as the display
    // takes its centre from the knob.
    knob->AddComponent<engine::RectTransform>()->SetAnchoredPosition(kRest);

    ui = engine::GameObject::Create("TouchScreenUI")->AddComponent<TouchScreenUI>();
    ui->clientBehaviour = client;
    ui->MoveStick = stick;
    ui->movementKnob = knob;
    // The references are assigned after AddComponent, so the component can read the knob only from
    // this frame on. TheStickFollowsTheUIMode relies on localCenteredPos being set by now.
    Frame();
  }
  ~TouchScreenUITest() override { ClientCore::ResetStatics(); }

  Vector2 knobAt() const { return knob->GetComponent<engine::RectTransform>()->anchoredPosition(); }

  ClientBehaviour* client = nullptr;
  engine::GameObject* stick = nullptr;
  engine::GameObject* knob = nullptr;
  TouchScreenUI* ui = nullptr;
};

TEST_F(TouchScreenUITest, TheStickFollowsTheUIMode) {
  struct Case {
    const char* name;
    ClientUIMode mode;
    int16_t avatarID;
    bool devMode;
    bool shownBefore;
    bool shownAfter;
  };
  // Where a mode decides the visibility, shownBefore is the opposite of shownAfter, so the frame
  // has to change the stick. Where the mode must leave it alone, the two are equal: a spectating
  // player is tried with both values, the hidden interface with true and the dialog with false.
  const Case cases[] = {
      {"alive", ClientUIMode::Alive, 3, false, false, true},
      {"dead", ClientUIMode::Dead, 3, false, true, false},
      {"replay without avatar", ClientUIMode::Replay, -1, false, false, true},
      {"replay with avatar", ClientUIMode::Replay, 3, false, true, false},
      {"spectating, developer, no avatar", ClientUIMode::Spectating, -1, true, false, true},
      {"spectating, developer, avatar", ClientUIMode::Spectating, 3, true, true, false},
      {"spectating, player, shown", ClientUIMode::Spectating, -1, false, true, true},
      {"spectating, player, hidden", ClientUIMode::Spectating, -1, false, false, false},
      {"interface hidden", ClientUIMode::UIHidden, -1, false, true, true},
      {"dialog", ClientUIMode::ModelDialog, -1, false, false, false},
  };
  EXPECT_TRUE(ui->localCenteredPos.Equals(kRest));
  // All cases run on the same fixture. Each sets developer mode, avatar, mode and stick before its
  // frame, so the outcome does not depend on the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientCore::devMode = c.devMode;
    client->clientState->avatarID = c.avatarID;
    client->clientState->SetClientUIMode(c.mode);
    stick->SetActive(c.shownBefore);
    Frame();
    EXPECT_EQ(stick->activeSelf(), c.shownAfter);
  }
}

TEST_F(TouchScreenUITest, DyingPutsTheKnobBackAtRest) {
  knob->GetComponent<engine::RectTransform>()->SetAnchoredPosition(kDragged);
  client->clientState->SetClientUIMode(ClientUIMode::Alive);
  Frame();
  // An alive frame must not touch a dragged knob. Without this check the test would also pass if
  // every frame re-centred it.
  EXPECT_TRUE(knobAt().Equals(kDragged));
  client->clientState->SetClientUIMode(ClientUIMode::Dead);
  Frame();
  // The knob goes from (150, 60) back to (120, 90), the position recorded in the constructor's
  // frame.
  EXPECT_TRUE(knobAt().Equals(kRest));
}

// Tries both missing links in turn: a client without a state, then no client at all. Each frame
// has to pass without a crash and leave the hidden stick hidden.
TEST_F(TouchScreenUITest, WithoutAClientStateNothingChanges) {
  client->clientState.reset();
  stick->SetActive(false);
  Frame();
  EXPECT_FALSE(stick->activeSelf());
  ui->clientBehaviour = nullptr;
  Frame();
  EXPECT_FALSE(stick->activeSelf());
}

TEST_F(TouchScreenUITest, SceneContentSetsTheFields) {
  // The types must be registered before the content is built, because the JSON names its
  // components by type.
  RegisterGameTypes();
  const char* text = R"({"name": "UI", "components": [{"type": "TouchScreenUI", "properties": {
      "clientBehaviour": "UI/Client", "MoveStick": "UI/Stick", "movementKnob": "UI/Stick/Knob",
      "textDebug": "UI/Debug", "localCenteredPos": [4, 5]}}],
    "children": [{"name": "Client", "components": [{"type": "ClientBehaviour"}]},
                 {"name": "Stick", "children": [{"name": "Knob"}]},
                 {"name": "Debug", "components": [{"type": "UITextLabel"}]}]})";
  engine::GameObject* root = engine::ContentLoader::BuildTemplate(text, "test");
  ASSERT_NE(root, nullptr);
  const auto* loaded = root->GetComponent<TouchScreenUI>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->clientBehaviour.get(), nullptr);
  // Paths in the content start with the root's own name, as in UI/Stick, while Find starts below
  // the root and takes just Stick.
  EXPECT_EQ(loaded->MoveStick.get(), root->transform()->Find("Stick")->gameObject());
  EXPECT_EQ(loaded->movementKnob.get(), root->transform()->Find("Stick/Knob")->gameObject());
  EXPECT_NE(loaded->textDebug.get(), nullptr);
  EXPECT_TRUE(loaded->localCenteredPos.Equals({4, 5}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
}

}  // namespace
