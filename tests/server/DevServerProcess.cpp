/*
 * Forks a child program with pipes on its stdin and stdout and turns its output into whole lines
 * that callers search by prefix. Bytes move from the non-blocking pipe into partial_, and each
 * finished line moves on into lines_, which keeps all of them; the waiting methods drive this by
 * calling Poll in a loop. The system hands out an exit status once, so both waiting methods record
 * it in exited_ and exitStatus_, and Signal and the destructor check exited_ before they touch the
 * pid. Start or Spawn has to come first, because it sets the pid and the descriptors.
 */
#include "server/DevServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace test_support {

namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

// A match counts at the start of the line or right after a space, so "port" in "ready hubport=2
// port=1" skips the hit inside "hubport=" and yields "1". The value ends at the next space or at
// the end of the line, so it cannot contain spaces itself.
std::string LineField(const std::string& line, const std::string& key) {
  const std::string needle = key + "=";
  size_t at = line.find(needle);
  while (at != std::string::npos && at != 0 && line[at - 1] != ' ') at = line.find(needle, at + 1);
  if (at == std::string::npos) return {};
  const size_t start = at + needle.size();
  return line.substr(start, line.find(' ', start) - start);
}

DevServerProcess::~DevServerProcess() {
  // Once the child is reaped the system may give its pid to another process, so a recorded exit
  // must rule out the kill.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (stdinFd_ >= 0) ::close(stdinFd_);
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
}

bool DevServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& stderrFile, double seconds,
                             const std::function<void()>& pump) {
  if (!Spawn(program, arguments, stderrFile)) return false;
  const auto ready = WaitForLine("ready ", seconds, pump);
  if (!ready) return false;
  port = static_cast<uint16_t>(std::stoi(LineField(*ready, "port")));
  hubPort = static_cast<uint16_t>(std::stoi(LineField(*ready, "hub")));
  caPath = LineField(*ready, "ca");
  caHash = static_cast<int32_t>(std::stol(LineField(*ready, "cahash")));
  return true;
}

bool DevServerProcess::Spawn(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& stderrFile) {
  stderrFile_ = stderrFile;
  // Writing an admin line to a child that already ended must fail, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  // O_CLOEXEC keeps the original pipe ends out of the executed program; the dup2 copies on 0 and 1
  // lack the flag and survive. Otherwise the child would hold the write end of its own stdin and
  // never see it end after CloseStdin.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers refer into argvStrings, which must not grow or go away before the exec.
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    if (err >= 0) ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  stdinFd_ = in[1];
  stdoutFd_ = out[0];
  ::fcntl(stdoutFd_, F_SETFL, ::fcntl(stdoutFd_, F_GETFL) | O_NONBLOCK);
  return true;
}

void DevServerProcess::Send(const std::string& line) {
  const std::string text = line + "\n";
  if (stdinFd_ >= 0) (void)!::write(stdinFd_, text.data(), text.size());
}

void DevServerProcess::CloseStdin() {
  if (stdinFd_ >= 0) ::close(stdinFd_);
  stdinFd_ = -1;
}

void DevServerProcess::Poll() {
  if (stdoutFd_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(stdoutFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    partial_.append(buffer, static_cast<size_t>(n));
  }
  // Text after the last newline stays in partial_ for the next call: "ab\ncd" gives the line "ab"
  // and keeps "cd".
  for (size_t nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
    lines_.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
  }
}

std::optional<std::string> DevServerProcess::WaitForLine(const std::string& prefix, double seconds,
                                                         const std::function<void()>& pump) {
  const double deadline = Seconds() + seconds;
  // Starts at zero on each call, so a line that was printed earlier satisfies the wait at once,
  // and a repeated call with the same prefix returns the same first match.
  size_t checked = 0;
  for (;;) {
    Poll();
    for (; checked < lines_.size(); ++checked)
      if (lines_[checked].rfind(prefix, 0) == 0) return lines_[checked];
    if (Seconds() > deadline) return std::nullopt;
    if (!exited_ && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exitStatus_ = status;
      }
    }
    if (exited_) {
      // The child may have printed between the Poll above and its exit, so the pipe is read once
      // more before giving up.
      Poll();
      for (; checked < lines_.size(); ++checked)
        if (lines_[checked].rfind(prefix, 0) == 0) return lines_[checked];
      return std::nullopt;
    }
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<std::string> DevServerProcess::LinesStartingWith(const std::string& prefix) {
  Poll();
  std::vector<std::string> found;
  for (const auto& line : lines_)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

void DevServerProcess::Signal(int signal) {
  if (pid_ > 0 && !exited_) ::kill(pid_, signal);
}

std::optional<int> DevServerProcess::WaitForExit(double seconds) {
  const double deadline = Seconds() + seconds;
  while (!exited_ && Seconds() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitStatus_ = status;
      break;
    }
    // Draining the pipe here keeps a talkative child from blocking on a full pipe and so never
    // exiting.
    Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Poll();
  if (!exited_ || !WIFEXITED(exitStatus_)) return std::nullopt;
  return WEXITSTATUS(exitStatus_);
}

std::string DevServerProcess::StderrTail(size_t bytes) const {
  std::ifstream file(stderrFile_);
  std::stringstream text;
  text << file.rdbuf();
  const std::string all = text.str();
  return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

}  // namespace test_support
