/*
 * Checks how the application opens addresses, picks its data folder and reports its platform.
 * Addresses go either to a launcher callback, which lets a test record them without starting
 * anything, or to a real opener program, which shows how the address crosses the process boundary.
 * The settings are static and shared, so tests set the launcher, program, environment or platform
 * before the call that depends on it. Refusals and failed starts are observed through a log
 * capture as well as the return value.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/services/LogCapture.h"
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::Application;
using engine::LogCapture;
using engine::LogLevel;
using engine::RuntimePlatform;

class ApplicationTest : public ServicesTest {};

TEST_F(ApplicationTest, OpenURLPassesOnlyWebAndMailAddresses) {
  std::vector<std::string> launched;
  Application::SetUrlLauncher([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  // File addresses are accepted for this folder, so the cases need its real path. The same path
  // followed by "/../.." climbs out of it and must be refused.
  const std::string dataFolder = Application::persistentDataPath().string();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.org/store?id=com.vantrel.client", true},
      {"HTTP://example.org", true},
      {"mailto:support@example.org", true},
      {"file://" + dataFolder, true},
      {"file://" + dataFolder + "/../..", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org/file", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"example.org", false},
      {"https://", false},
      {"https://example.org/\nsecond", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) {
    // A fresh capture for each address, so a refusal logged for an earlier one cannot count for
    // this one.
    LogCapture capture;
    launched.clear();
    EXPECT_EQ(Application::OpenURL(url), allowed) << url;
    EXPECT_EQ(launched.size(), allowed ? 1u : 0u) << url;
    if (allowed) {
      // The launcher gets the address exactly as given, with the capitals of "HTTP" kept.
      EXPECT_EQ(launched.front(), url);
    }
    EXPECT_EQ(capture.Contains(LogLevel::Error, "refused"), !allowed) << url;
  }
}

TEST_F(ApplicationTest, OpenURLHandsTheAddressToTheOpenerAsOneArgument) {
  // The opener records its arguments; a shell would have split the address or run the command in it.
  const auto opener = temp / "opener";
  const auto out = temp / "opener.out";
  // Writes the number of arguments and the first one, then renames the result to opener.out. The
  // wait below looks for that name, and the rename makes it appear only once it is complete.
  temp.Write("opener", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
  // The script needs the execute permission to be started directly.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  Application::SetOpenURLProgram(opener.string());
  const std::string url = "https://example.org/a b?x=1;touch $HOME/owned&y=`id`";
  ASSERT_TRUE(Application::OpenURL(url));
  // The opener runs on its own; wait a bounded number of short pauses for its record.
  for (int i = 0; i < 20000 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // If the wait ran out, there is no file to read, the text stays empty and the comparison fails.
  std::ifstream in(out);
  // The extra parentheses keep this from being read as a function declaration.
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(recorded, "1|" + url);
}

TEST_F(ApplicationTest, OpenURLReportsAnOpenerThatCannotStart) {
  Application::SetOpenURLProgram("vantrel-no-such-opener");
  LogCapture capture;
  EXPECT_FALSE(Application::OpenURL("https://example.org"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot start vantrel-no-such-opener"));

  // A program that does start gives success, so the failure above comes from the missing program
  // and not from the address.
  Application::SetOpenURLProgram("true");
  EXPECT_TRUE(Application::OpenURL("https://example.org"));
}

TEST_F(ApplicationTest, PersistentDataPathFollowsXdgAndIsCreated) {
  struct Case {
    const char* xdg;  // nullptr: unset
    std::string expected;
  };
  const std::string home = (temp / "home").string();
  // A relative or empty XDG_DATA_HOME counts as unset, and all three cases fall back to the folder
  // under HOME.
  const std::vector<Case> cases = {
      {nullptr, home + "/.local/share/vantrel"},
      {"relative/ignored", home + "/.local/share/vantrel"},
      {"", home + "/.local/share/vantrel"},
  };
  setenv("HOME", home.c_str(), 1);
  for (const Case& c : cases) {
    if (c.xdg == nullptr) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", c.xdg, 1);
    }
    // Comes after the environment is changed and before the path is read, so that the path is
    // worked out afresh.
    Application::ResetStatics();
    EXPECT_EQ(Application::persistentDataPath().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
  const std::string xdg = (temp / "xdg").string();
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  Application::ResetStatics();
  EXPECT_EQ(Application::persistentDataPath(), temp / "xdg" / "vantrel");
  // A path set explicitly wins over XDG_DATA_HOME, is used without adding "vantrel", and is
  // created as well.
  Application::SetPersistentDataPath(temp / "chosen");
  EXPECT_EQ(Application::persistentDataPath(), temp / "chosen");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "chosen"));
}

TEST_F(ApplicationTest, PlatformFlags) {
  struct Case {
    RuntimePlatform platform;
    const char* name;
    bool mobile;
    bool editor;
  };
  const Case cases[] = {
      {RuntimePlatform::LinuxPlayer, "LinuxPlayer", false, false},
      {RuntimePlatform::LinuxEditor, "LinuxEditor", false, true},
      {RuntimePlatform::OSXEditor, "OSXEditor", false, true},
      {RuntimePlatform::Android, "Android", true, false},
      {RuntimePlatform::IPhonePlayer, "IPhonePlayer", true, false},
  };
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  for (const Case& c : cases) {
    Application::SetPlatform(c.platform);
    // The name depends on the argument alone, while the two flags below follow the platform just
    // set.
    EXPECT_EQ(Application::PlatformName(c.platform), c.name);
    EXPECT_EQ(Application::isMobilePlatform(), c.mobile) << c.name;
    EXPECT_EQ(Application::isEditor(), c.editor) << c.name;
  }
  // The loop ends on a phone platform; going back to LinuxPlayer ensures that the mobile answer
  // below comes from the override.
  Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  Application::SetMobilePlatform(true);
  EXPECT_TRUE(Application::isMobilePlatform());
  EXPECT_EQ(engine::SystemInfo::deviceType(), engine::DeviceType::Handheld);
}

}  // namespace
}  // namespace services_test
