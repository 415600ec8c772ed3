#pragma once
// The wall clock: the local date and time, as reports and logs show it. Tests fix it so that texts built
// from it can be compared whole.

#include <ctime>
#include <optional>
#include <string>

namespace engine {

class DateTime {
 public:
  // The local date and time now ("2026-11-01 14:05:09": yyyy-MM-dd HH:mm:ss).
  static std::string LocalNowText();
  // Until reset, LocalNowText shows this local time instead of the clock's.
  static void SetFixedLocalTime(std::optional<std::tm> time);

  static void ResetStatics();
};

}  // namespace engine
