// An object needing a quality level shows exactly from that level up, decided when it is created.

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/services/QualitySettings.h"
#include "presentation/ui/MinQualityLevel.h"
#include "support/EngineFixture.h"

using engine::QualitySettings;

namespace {

class MinQualityLevelTest : public test_support::EngineTest {
 protected:
  // The level names and the current level are static and must not reach other tests.
  ~MinQualityLevelTest() override { QualitySettings::ResetStatics(); }
};

TEST_F(MinQualityLevelTest, ShownFromTheMinimumLevelUp) {
  QualitySettings::SetNames({"Very Low", "Low", "Medium", "High", "Very High", "Ultra"});
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    engine::GameObject* grass = engine::GameObject::Create("Grass");
    // No minimum is set, so the component's default applies: level 3, "High" in the list above.
    grass->AddComponent<MinQualityLevel>();
    EXPECT_EQ(grass->activeSelf(), level >= 3);
    // Raised to the top after creation. A component that checked again each frame would now show
    // the grass of levels 0 to 2.
    QualitySettings::SetQualityLevel(5);
    Frame();
    EXPECT_EQ(grass->activeSelf(), level >= 3) << "decided once";
  }
}

}  // namespace
