/*
 * Attaches itself to Debug on construction and detaches on destruction, storing in between the
 * lines Debug hands to Record. Its own mutex lets one thread read or clear the lines while others
 * log.
 */
#include "platform/services/LogCapture.h"

#include <algorithm>

namespace engine {

LogCapture::LogCapture() : LogCapture(Silent) {}

LogCapture::LogCapture(Mode mode) : mode_(mode) { Debug::Attach(this); }

LogCapture::~LogCapture() { Debug::Detach(this); }

// Returns a copy, so the caller can iterate while new lines arrive.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view substring) const { return Count(substring) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view substring) const { return Count(level, substring) > 0; }

// An empty substring matches every line, so it counts all that were recorded.
std::size_t LogCapture::Count(std::string_view substring) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.text.find(substring) != std::string::npos;
  }));
}

std::size_t LogCapture::Count(LogLevel level, std::string_view substring) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.level == level && line.text.find(substring) != std::string::npos;
  }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

// Debug calls this with its own mutex held, so nothing here may log.
void LogCapture::Record(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back(LogLine{level, std::string(text)});
}

}  // namespace engine
