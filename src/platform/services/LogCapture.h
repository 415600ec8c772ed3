#pragma once
// Records every line logged while it lives, for tests that assert the program's own messages.
//
// Nesting: every live capture records every line, so a fixture's capture still sees what a test's inner
// capture sees. Whether stderr stays quiet is decided by the innermost capture: silent by default,
// printing as usual when constructed with LogCapture::Echo.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Debug.h"

namespace engine {

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  enum Mode { Silent, Echo };

  LogCapture();
  explicit LogCapture(Mode mode);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  bool Contains(std::string_view substring) const;
  bool Contains(LogLevel level, std::string_view substring) const;
  std::size_t Count(std::string_view substring) const;
  std::size_t Count(LogLevel level, std::string_view substring) const;
  void Clear();

  bool echo() const { return mode_ == Echo; }

 private:
  friend class Debug;
  void Record(LogLevel level, std::string_view text);

  Mode mode_;
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
