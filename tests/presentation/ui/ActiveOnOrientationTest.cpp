// An orientation-dependent object is shown for either landscape side or either portrait way up, and
// scenes name the setting by its enumerator.

#include <gtest/gtest.h>

#include <vector>

#include "GameTypes.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/GameObject.h"
#include "presentation/ui/ActiveOnOrientation.h"
#include "support/EngineFixture.h"

namespace {

using engine::ScreenOrientation;
using Orientation = ActiveOnOrientation::Orientation;

// The fixture adds nothing of its own; the log that the content test reads comes from EngineTest.
class ActiveOnOrientationTest : public test_support::EngineTest {};

}  // namespace

// OrientationChanged is called directly, so no BaseUI or frame is involved. It has to work on
// inactive objects too: the landscape one is hidden at Portrait and still gets two more calls
// after that.
TEST_F(ActiveOnOrientationTest, ShownExactlyForItsWayOfHoldingTheScreen) {
  struct Case {
    ScreenOrientation screen;
    bool landscapeShown;
    bool portraitShown;
  };
  // AutoRotation hides both objects, so neither setting may be coded as "not the other one".
  const Case cases[] = {
      {ScreenOrientation::LandscapeLeft, true, false}, {ScreenOrientation::LandscapeRight, true, false},
      {ScreenOrientation::Portrait, false, true},      {ScreenOrientation::PortraitUpsideDown, false, true},
      {ScreenOrientation::AutoRotation, false, false},
  };
  // The orientation is left unset here, which also pins Landscape as the component's default.
  auto* landscape = engine::GameObject::Create("Wide")->AddComponent<ActiveOnOrientation>();
  auto* portrait = engine::GameObject::Create("Tall")->AddComponent<ActiveOnOrientation>();
  portrait->orientation = Orientation::Portrait;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    landscape->OrientationChanged(c.screen);
    portrait->OrientationChanged(c.screen);
    EXPECT_EQ(landscape->gameObject()->activeSelf(), c.landscapeShown);
    EXPECT_EQ(portrait->gameObject()->activeSelf(), c.portraitShown);
  }
}

TEST_F(ActiveOnOrientationTest, ContentNamesTheOrientation) {
  // The loader finds component types by name, so the game's types must be registered before the
  // scene is built.
  RegisterGameTypes();
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [{"name": "Tip", "components": [
      {"type": "ActiveOnOrientation", "properties": {"orientation": "Portrait"}}]}]})",
                                                "test", roots));
  ASSERT_EQ(roots.size(), 1u);
  auto* component = roots[0]->GetComponent<ActiveOnOrientation>();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->orientation, Orientation::Portrait);
  // An unknown type or enumerator would be reported in the log, so its silence matters as much as
  // the value.
  EXPECT_FALSE(log.Contains("Content:"));
  engine::Object::DestroyImmediate(roots[0]);
}
