/*
 * Checks that preferences keep their values and types in an SQLite file, and that a file which
 * cannot be used never stops the session. The open store is shared static state, so tests run
 * Open, the changes, Save and Close in that order, then open the same path again to show that
 * values come from disk. A bad file is expected to be renamed beside the original, where the
 * fixture looks for it. When no file can be made at all, values stay in memory.
 */
#include <unistd.h>

#include "platform/services/LogCapture.h"
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;

class PlayerPrefsTest : public ServicesTest {
 protected:
  // Built from the base fixture's temporary folder, which is constructed first. Tests may assign
  // another path, and both helpers then follow it.
  std::filesystem::path file = temp / "prefs.sqlite";

  // The databases named "<file>.corrupt-*" beside `file` (journals moved with them not counted).
  std::vector<std::filesystem::path> MovedAside() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
      const std::string name = entry.path().filename().string();
      // Searching backwards from position 0 can match only at the start of the name, so this is a
      // prefix test.
      if (name.rfind(file.filename().string() + ".corrupt-", 0) == 0 && !name.ends_with("-journal")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  // The preferences work and last across a reopen.
  void ExpectUsable() {
    // Needs `file` to be open already. Closing and reopening before the read shows that the value
    // came from the file and that the store did not slip into memory-only mode.
    PlayerPrefs::SetString("Nickname", "fresh");
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    PlayerPrefs::Open(file);
    EXPECT_TRUE(PlayerPrefs::isPersistent());
    EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "fresh");
  }
};

TEST_F(PlayerPrefsTest, ValuesSurviveAReopenWithTheirTypes) {
  // The quote and the SQL after it would end the statement if the key were pasted into its text.
  // It must come back as an ordinary key with the table intact.
  const std::string trickyKey = "ClientCA/x'); DROP TABLE prefs; --";
  PlayerPrefs::Open(file);
  PlayerPrefs::SetString("Nickname", "Zoë \"the\" 'tester'");
  PlayerPrefs::SetString(trickyKey, "-----BEGIN CERTIFICATE-----\nabc\n");
  PlayerPrefs::SetInt("PlayerID", -123456789);
  PlayerPrefs::SetFloat("Volume", 0.25f);
  PlayerPrefs::SetInt("Gone", 1);
  PlayerPrefs::DeleteKey("Gone");
  PlayerPrefs::SetString("Overwritten", "old");
  // A key holds one value: the later integer replaces the string along with its type.
  PlayerPrefs::SetInt("Overwritten", 7);
  PlayerPrefs::Save();
  PlayerPrefs::Close();

  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "Zoë \"the\" 'tester'");
  EXPECT_EQ(PlayerPrefs::GetString(trickyKey), "-----BEGIN CERTIFICATE-----\nabc\n");
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerID"), -123456789);
  EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25f);
  EXPECT_FALSE(PlayerPrefs::HasKey("Gone"));
  EXPECT_EQ(PlayerPrefs::GetInt("Overwritten"), 7);
  // A key of another type, or no key, reads as the default.
  EXPECT_EQ(PlayerPrefs::GetInt("Nickname", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetString("PlayerID", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetFloat("Missing", 1.5f), 1.5f);

  // No Save follows, so the reopen also shows that Close alone keeps the deletion.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Close();
  PlayerPrefs::Open(file);
  EXPECT_FALSE(PlayerPrefs::HasKey("Nickname"));
}

TEST_F(PlayerPrefsTest, DefaultFileIsOpenedLazilyInThePersistentDataFolder) {
  // There is no Open call before this, so the first write has to open the default file itself.
  PlayerPrefs::SetInt("TipLandscape", 1);
  EXPECT_EQ(PlayerPrefs::file(), engine::Application::persistentDataPath() / "prefs.sqlite");
  PlayerPrefs::Close();
  EXPECT_TRUE(std::filesystem::exists(temp / "data" / "prefs.sqlite"));
  // Reading after Close opens the default file again and finds the stored 1.
  EXPECT_EQ(PlayerPrefs::GetInt("TipLandscape"), 1);
}

TEST_F(PlayerPrefsTest, UnreadableFileIsMovedAsideAndAFreshOneStarted) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& file);
  };
  // Each maker leaves something different at the path: plain text of 5000 bytes, a database header
  // with nonsense after it, or a folder that is not empty.
  const Case cases[] = {
      {"garbage", [](const std::filesystem::path& f) { std::ofstream(f) << std::string(5000, 'x'); }},
      {"truncated database",
       [](const std::filesystem::path& f) {
         // The explicit length of 16 keeps the zero byte that ends the header; a plain C string
         // would stop before it.
         std::ofstream(f, std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(200, '\x07');
       }},
      {"directory", [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file = temp / (std::string(c.name) + ".sqlite");
    c.make(file);
    // A stale journal beside a bad file must not be replayed into the fresh one.
    std::ofstream(file.string() + "-journal") << "stale";
    LogCapture capture;
    PlayerPrefs::Open(file);
    const auto aside = MovedAside();
    // Exactly one database may be moved, and the index into the list below depends on it.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
    const auto errors = capture.lines();
    // The whole recovery logs a single error, and that one message must name both the original
    // path and the new one.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, LogLevel::Error);
    EXPECT_NE(errors[0].text.find(file.string()), std::string::npos);
    EXPECT_NE(errors[0].text.find(aside[0].string()), std::string::npos);
    ExpectUsable();
    PlayerPrefs::Close();
  }
}

TEST_F(PlayerPrefsTest, FileWithoutReadPermissionIsMovedAside) {
  // Root can read a file whatever its mode, so the failure could not be produced.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  PlayerPrefs::Open(file);
  PlayerPrefs::SetInt("PlayerID", 1);
  PlayerPrefs::Close();
  // Renaming depends on the folder's permissions, not the file's, so a file that nobody may read
  // can still be moved aside.
  std::filesystem::permissions(file, std::filesystem::perms::none);
  LogCapture capture;
  PlayerPrefs::Open(file);
  EXPECT_EQ(MovedAside().size(), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error, "moved it to"), 1u);
  // The replacement starts empty; nothing is carried over from the old file.
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayerID"));
  ExpectUsable();
}

TEST_F(PlayerPrefsTest, WhenNoFileCanBeMadeValuesLiveInMemoryForTheSession) {
  // With a regular file where the folder should be, no database can be opened or created at this
  // path.
  temp.Write("not-a-folder", "plain file");
  file = temp / "not-a-folder" / "prefs.sqlite";
  LogCapture capture;
  PlayerPrefs::Open(file);
  EXPECT_FALSE(PlayerPrefs::isPersistent());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "kept in memory"));
  PlayerPrefs::SetString("Nickname", "memory");
  // Saving with no file behind the store must leave the values readable.
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "memory");
}

}  // namespace
}  // namespace services_test
