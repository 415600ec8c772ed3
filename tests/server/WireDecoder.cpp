/*
 * Packets go to a child process as lines of hex on its standard input, and each line it prints
 * comes back parsed as JSON. Decode builds the arguments, spawns the child on two pipes, writes
 * from a second thread while it reads to end of file, then reaps the child. A failed launch, a bad
 * exit status or a wrong line count is recorded as a non-fatal test failure, so callers must check
 * the result's size before indexing it.
 */
#include "server/WireDecoder.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <thread>

extern char** environ;

namespace devserver::test {
namespace {

// Nine significant digits are enough to restore any float exactly: the default aspect, 16.0f /
// 9.0f, becomes 1.77777779.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", v);
  return text;
}

std::vector<std::string> Arguments(const WireDecoderOptions& o) {
  std::vector<std::string> args{VANTREL_WIRE_PATH, "decode-server",
                                "--moving",        std::to_string(o.moving),
                                "--avatar",        std::to_string(o.avatar),
                                "--spherical-k",   Number(o.sphericalK),
                                "--clip-distance", Number(o.clipDistance),
                                "--near",          Number(o.nearDistance),
                                "--fov",           Number(o.fov),
                                "--aspect",        Number(o.aspect),
                                "--server-fps",    std::to_string(o.serverFps)};
  // Ids 1 and 4 become the single argument "1,4"; with no ids the flag is left out altogether.
  if (!o.notScalable.empty()) {
    std::string list;
    for (const int id : o.notScalable) list += (list.empty() ? "" : ",") + std::to_string(id);
    args.insert(args.end(), {"--not-scalable", list});
  }
  if (o.handshake) args.emplace_back("--handshake");
  return args;
}

// A pipe may take only part of the text per call, hence the loop. Closing fd at the end, even
// after an error, gives the child its end of input.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

std::string WireDecoder::Hex(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // High nibble first: 0x4b becomes "4b".
  for (const uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 0xF];
  }
  return text;
}

std::vector<nlohmann::json> WireDecoder::Decode(const std::vector<std::vector<uint8_t>>& packets,
                                                const WireDecoderOptions& options) {
  std::vector<nlohmann::json> results;
  int input[2];
  int output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) {
    ADD_FAILURE() << "pipe failed";
    return results;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // Actions run in the order added, so the duplicates exist before the originals close. A copy of
  // input[1] left in the child would keep its own input from ever ending.
  for (const int fd : {input[0], input[1], output[0], output[1]}) posix_spawn_file_actions_addclose(&actions, fd);

  std::vector<std::string> args = Arguments(options);
  std::vector<char*> argv;
  // These pointers go into the strings of args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent also drops the child's pipe ends; with output[1] still open here, the read loop
  // would never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(input[1]);
    ::close(output[0]);
    ADD_FAILURE() << "cannot run " << argv[0];
    return results;
  }

  std::string lines;
  for (const std::vector<uint8_t>& packet : packets) lines += Hex(packet) + "\n";
  // The child answers line by line; writing from another thread keeps both pipes moving.
  std::thread writer(WriteAll, input[1], std::cref(lines));
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(output[0], chunk, sizeof(chunk));
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(output[0]);
  // The writer holds a reference to lines, so it must finish before that string is destroyed.
  writer.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "decode-server exit status " << status;

  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) results.push_back(nlohmann::json::parse(line));
  EXPECT_EQ(results.size(), packets.size()) << "decode-server answered a different number of lines";
  return results;
}

}  // namespace devserver::test
