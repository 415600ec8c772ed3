/*
 * Measures steady clock time from a stored start point; sleeping converts seconds into a deadline
 * on that clock, unaffected by wall clock changes.
 */
#include "platform/core/Clock.h"

#include <thread>

namespace engine {

double RealClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::SleepUntil(double seconds) {
  const auto deadline =
      start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  std::this_thread::sleep_until(deadline);
}

}  // namespace engine
