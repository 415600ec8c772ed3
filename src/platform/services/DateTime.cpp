/*
 * Turns the local time into text, taking it from a process-wide override when one is set and from
 * the system clock otherwise.
 */
#include "platform/services/DateTime.h"

#include <array>

namespace engine {
namespace {

std::optional<std::tm>& FixedLocalTime() {
  static std::optional<std::tm> fixed;
  return fixed;
}

}  // namespace

std::string DateTime::LocalNowText() {
  std::tm local{};
  if (FixedLocalTime()) {
    local = *FixedLocalTime();
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
  }
  std::array<char, 32> text{};
  // A four-digit year gives 19 characters plus the terminator, which fit the 32 bytes.
  const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text.data(), length);
}

void DateTime::SetFixedLocalTime(std::optional<std::tm> time) { FixedLocalTime() = time; }

void DateTime::ResetStatics() { FixedLocalTime().reset(); }

}  // namespace engine
