#pragma once
// Stored preferences: typed values by key, kept in an SQLite file ("prefs.sqlite" in the persistent data
// folder unless Open names another). Every write goes to the file at once; Save retries any write that
// failed. A corrupt or unreadable file is moved aside and a fresh one started; when not even that works
// the values live in memory for the rest of the session.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  // A key holding a value of another type reads as the default.
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetString(std::string_view key, std::string_view value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();

  // Uses `file` from now on (the default file is opened lazily on first use otherwise).
  static void Open(const std::filesystem::path& file);
  // Saves and closes; the next use opens the default file again.
  static void Close();
  static const std::filesystem::path& file();
  // False while values are kept in memory only.
  static bool isPersistent();

  static constexpr std::string_view kDefaultFileName = "prefs.sqlite";

  static void ResetStatics();
};

}  // namespace engine
