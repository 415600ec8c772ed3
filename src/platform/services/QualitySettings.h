#pragma once
// Graphics quality levels by index (0 = fastest), the current level and vertical sync.

#include <string>
#include <vector>

namespace engine {

class QualitySettings {
 public:
  static const std::vector<std::string>& names();
  // Tests: devices with fewer levels. Keeps the current level within the new range.
  static void SetNames(std::vector<std::string> names);

  static int GetQualityLevel();
  // Clamped to the available levels.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);

  // 0 = off, 1 = every vertical blank, 2 = every second one.
  static int vSyncCount();
  static void SetVSyncCount(int count);

  static void ResetStatics();
};

}  // namespace engine
