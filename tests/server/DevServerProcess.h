#pragma once
// vantrel-devserver as a child process for end-to-end tests and benchmarks: its stdin is a pipe for
// admin lines, its stdout is read line by line without blocking, its stderr goes to a file. Start
// waits for the ready line and reads the ports from it. The destructor kills and reaps the child, so a
// failing test never leaves a server behind. Spawn runs any other program (the client) the same way.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class DevServerProcess {
 public:
  DevServerProcess() = default;
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  // Runs `program` with `arguments`; stderr goes to `stderrFile`. `pump` runs while waiting. False when
  // the child could not start or printed no ready line within `seconds`.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& stderrFile, double seconds = 60, const std::function<void()>& pump = {});

  // Runs `program` without waiting for anything; false when it could not be started.
  bool Spawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& stderrFile);

  // One admin line to the child's stdin.
  void Send(const std::string& line);
  // Ends the child's stdin, as a closed terminal or `< /dev/null` would.
  void CloseStdin();
  // Reads what the child printed so far.
  void Poll();
  // Waits until a line starting with `prefix` appears (or already has); returns it, or nullopt on timeout.
  std::optional<std::string> WaitForLine(const std::string& prefix, double seconds,
                                         const std::function<void()>& pump = {});
  // Lines printed so far that start with `prefix`.
  std::vector<std::string> LinesStartingWith(const std::string& prefix);

  void Signal(int signal);
  // The exit code once the child ended within `seconds`; nullopt if it is still running (or was
  // killed by a signal).
  std::optional<int> WaitForExit(double seconds);
  std::string StderrTail(size_t bytes = 4000) const;

  pid_t pid() const { return pid_; }
  uint16_t port = 0;
  uint16_t hubPort = 0;
  std::string caPath;
  int32_t caHash = 0;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  bool exited_ = false;
  int exitStatus_ = 0;
  std::string partial_;
  std::vector<std::string> lines_;
  std::filesystem::path stderrFile_;
};

// "key=value" of a line like "ready port=1 hub=2"; empty when absent.
std::string LineField(const std::string& line, const std::string& key);

}  // namespace test_support
