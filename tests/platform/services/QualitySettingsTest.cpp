/*
 * Checks that the quality level stays a valid index into the current list of names, both when a
 * level is set and when the list shrinks.
 */
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::QualitySettings;

class QualitySettingsTest : public ServicesTest {};

TEST_F(QualitySettingsTest, LevelIsClampedToTheAvailableNames) {
  ASSERT_EQ(QualitySettings::names().size(), 6u);
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {3, 3}, {5, 5}, {6, 5}, {99, 5}, {-1, 0}};
  for (const auto& [requested, expected] : cases) {
    QualitySettings::SetQualityLevel(requested);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), expected) << requested;
  }
  // Level 4 is valid for six names, so only the shorter list can bring it to 0.
  QualitySettings::SetQualityLevel(4);
  QualitySettings::SetNames({"Only"});
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  QualitySettings::SetQualityLevel(2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

}  // namespace
}  // namespace services_test
