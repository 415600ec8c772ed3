#pragma once
// Lines typed on a file descriptor (standard input), read by a thread of their own so the frame loop never
// waits for the terminal. The thread only queues lines; the frame loop takes them.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StdinLineReader {
 public:
  explicit StdinLineReader(int fd = 0);
  ~StdinLineReader();
  StdinLineReader(const StdinLineReader&) = delete;
  StdinLineReader& operator=(const StdinLineReader&) = delete;

  // Complete lines received since the last call, without their line ends, oldest first.
  std::vector<std::string> TakeLines();
  // The input has ended (or failed) and every line has been taken.
  bool finished();

 private:
  void Run();

  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::deque<std::string> lines_;
  std::thread thread_;
};
