/*
 * Passes each message through Write, which under one mutex hands it first to the attached
 * captures, then to stderr and an optional file. Captures get the raw text before any level check,
 * while the two spdlog outputs share one escaped copy. A single State holds the loggers, the
 * minimum level and the capture list. Its mutex is not recursive, so code that runs while it is
 * held must not log.
 */
#include "platform/services/Debug.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/LogCapture.h"

namespace engine {
namespace {

struct State {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> stderrLogger;
  std::shared_ptr<spdlog::logger> fileLogger;
  LogLevel minimum = LogLevel::Info;
  std::vector<LogCapture*> captures;  // innermost last

  State() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    stderrLogger = std::make_shared<spdlog::logger>("vantrel", std::move(sink));
    stderrLogger->set_pattern("%H:%M:%S.%e [%^%l%$] %v");
    stderrLogger->set_level(spdlog::level::trace);
  }
};

// Never destroyed: statics of other classes may still log while the process exits.
State& state() {
  static State* instance = new State();
  return *instance;
}

// Error leaves the switch, so a value outside the enum is also logged as err.
spdlog::level::level_enum ToSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: break;
  }
  return spdlog::level::err;
}

// Messages can carry text from the network. On the terminal and in the file, control characters are
// escaped and continuation lines indented, so such text can neither drive the terminal nor pose as a log
// line of its own.
std::string Printable(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    if (c == '\n') {
      // A newline that ends the message is dropped, since the logger adds its own: "a\r\nb\n"
      // becomes "a", then "b" indented by four spaces.
      if (i + 1 < message.size()) out += "\n    ";
    } else if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
      // dropped: the following \n starts the continuation
    } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      // Two hex digits, high half first: the escape byte 0x1b gives 1 and 11, written as \x1b. A
      // carriage return without a following newline becomes \x0d.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact.
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void Debug::Log(std::string_view message) { Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

void Debug::Write(LogLevel level, std::string_view message) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  for (LogCapture* capture : s.captures) capture->Record(level, message);
  // Only the last attached capture decides about stderr; the file is written either way.
  const bool quiet = !s.captures.empty() && !s.captures.back()->echo();
  // The comparison relies on LogLevel being declared in order of rising severity.
  const bool toStderr = !quiet && level >= s.minimum;
  if (!toStderr && !s.fileLogger) return;
  const std::string text = Printable(message);
  if (toStderr) s.stderrLogger->log(ToSpdlog(level), text);
  if (s.fileLogger) {
    s.fileLogger->log(ToSpdlog(level), text);
    // Flushed after each line so that the file is current even if the process dies soon after.
    s.fileLogger->flush();
  }
}

// The new logger is built before the lock is taken and then swapped in. On failure it is still
// null, so a file that was open before is closed as well.
bool Debug::SetLogFile(const std::filesystem::path& path) {
  std::shared_ptr<spdlog::logger> logger;
  std::string failure;
  if (!path.empty()) {
    try {
      auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
      logger = std::make_shared<spdlog::logger>("vantrel-file", std::move(sink));
      logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
      logger->set_level(spdlog::level::trace);
    } catch (const spdlog::spdlog_ex& e) {
      failure = e.what();
    }
  }
  {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.fileLogger = std::move(logger);
  }
  // Logged only after the block above has released the mutex, because LogError locks it again.
  if (!failure.empty()) {
    LogError("Debug: cannot open the log file " + path.string() + ": " + failure);
    return false;
  }
  return true;
}

void Debug::SetMinimumLevel(LogLevel level) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

LogLevel Debug::minimumLevel() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.minimum;
}

std::optional<LogLevel> Debug::ParseLevel(std::string_view name) {
  std::string lower(name);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "info") return LogLevel::Info;
  if (lower == "warning" || lower == "warn") return LogLevel::Warning;
  if (lower == "error") return LogLevel::Error;
  return std::nullopt;
}

std::string_view Debug::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: break;
  }
  return "error";
}

// Captures stay attached, since their owners are still alive and detach themselves.
void Debug::ResetStatics() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.fileLogger.reset();
  s.minimum = LogLevel::Info;
}

void Debug::Attach(LogCapture* capture) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(capture);
}

void Debug::Detach(LogCapture* capture) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Removes by value rather than popping the last entry, so captures may end in any order.
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), capture), s.captures.end());
}

}  // namespace engine
