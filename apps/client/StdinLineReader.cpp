#include "client/StdinLineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// How often the reader looks at its stop flag while the terminal is quiet.
constexpr int PollMillis = 100;
// A line longer than this is cut; nobody types more, and memory stays bounded on piped input.
constexpr size_t MaxLineBytes = 4096;

}  // namespace

StdinLineReader::StdinLineReader(int fd) : fd_(fd), thread_([this] { Run(); }) {}

StdinLineReader::~StdinLineReader() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> StdinLineReader::TakeLines() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> taken(lines_.begin(), lines_.end());
  lines_.clear();
  return taken;
}

bool StdinLineReader::finished() {
  std::lock_guard lock(mutex_);
  return ended_ && lines_.empty();
}

void StdinLineReader::Run() {
  std::string partial;
  char buffer[1024];
  while (!stop_) {
    pollfd descriptor{fd_, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, PollMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!partial.empty() && partial.back() == '\r') partial.pop_back();
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(partial));
        partial.clear();
      } else if (partial.size() < MaxLineBytes) {
        partial.push_back(c);
      }
    }
  }
  std::lock_guard lock(mutex_);
  if (!partial.empty()) lines_.push_back(std::move(partial));
  ended_ = true;
}
