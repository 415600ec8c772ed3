/*
 * Holds the quality level names, the current level and the vertical sync count in one static
 * State. New names and new levels both pass through Clamp, so the level stays a valid index while
 * there is at least one name.
 */
#include "platform/services/QualitySettings.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<std::string> DefaultNames() { return {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}; }

struct State {
  std::vector<std::string> names = DefaultNames();
  int level = static_cast<int>(DefaultNames().size()) - 1;  // desktop players start at the best level
  int vSyncCount = 1;
};

State& state() {
  static State instance;
  return instance;
}

int Clamp(int index, const State& s) {
  // std::clamp is undefined when its upper bound is below its lower one, as -1 would be here. With
  // six names, 9 becomes 5 and -3 becomes 0.
  if (s.names.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(s.names.size()) - 1);
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() { return state().names; }

void QualitySettings::SetNames(std::vector<std::string> names) {
  State& s = state();
  s.names = std::move(names);
  s.level = Clamp(s.level, s);
}

int QualitySettings::GetQualityLevel() { return state().level; }

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  State& s = state();
  s.level = Clamp(index, s);
}

int QualitySettings::vSyncCount() { return state().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { state().vSyncCount = std::clamp(count, 0, 4); }

void QualitySettings::ResetStatics() { state() = State{}; }

}  // namespace engine
