#pragma once
// The engine log: information, warning and error lines to stderr (from a minimum level) and, when set, to
// an appended log file. Thread safe. Tests record what is logged with LogCapture.

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class LogCapture;

class Debug {
 public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Appends every line (all levels) to `path`, one line per message with time and level. An empty path
  // closes the file. Returns false (and logs an error) when the file cannot be opened.
  static bool SetLogFile(const std::filesystem::path& path);

  // Lines below this level are not printed on stderr (they still reach the file and captures).
  static void SetMinimumLevel(LogLevel level);
  static LogLevel minimumLevel();

  // "info", "warning" (or "warn"), "error"; case-insensitive.
  static std::optional<LogLevel> ParseLevel(std::string_view name);
  static std::string_view LevelName(LogLevel level);

  static void ResetStatics();

 private:
  friend class LogCapture;
  static void Attach(LogCapture* capture);
  static void Detach(LogCapture* capture);
};

}  // namespace engine
