/*
 * Points the system queries at a made-up file tree under the temporary folder, so the expected
 * values do not depend on the machine running the tests. One case leaves the tree missing to see
 * the fallbacks, another fills it to see the parsing and caching. The locale cases check the
 * string parsing directly and then through the environment variables.
 */
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::SystemInfo;

class SystemInfoTest : public ServicesTest {};

TEST_F(SystemInfoTest, FallbacksWhenTheSystemFilesAreMissing) {
  // Nothing is written under this path, so each file lookup below fails and its fallback shows.
  SystemInfo::SetFileSystemRoot(temp / "empty-root");
  EXPECT_EQ(SystemInfo::processorFrequency(), 0);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 0);
  EXPECT_EQ(SystemInfo::deviceModel(), "Linux PC");
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "n/a");
  EXPECT_FALSE(SystemInfo::processorType().empty());
  // Searching backwards from position 0 can only match at the start, so a result of 0 means the
  // text begins with "Linux ".
  EXPECT_EQ(SystemInfo::operatingSystem().rfind("Linux ", 0), 0u);
  EXPECT_EQ(SystemInfo::graphicsDeviceName(), "Null Device");
  EXPECT_EQ(SystemInfo::graphicsMemorySize(), 0);
  EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 0);
}

TEST_F(SystemInfoTest, ReadsTheSystemFiles) {
  const std::string cpuinfo =
      "processor\t: 0\nmodel name\t: Test CPU @ 3.00GHz\ncpu MHz\t\t: 1199.998\n\n"
      "processor\t: 1\nmodel name\t: Test CPU @ 3.00GHz\ncpu MHz\t\t: 2894.6\n";
  temp.Write("root/proc/cpuinfo", cpuinfo);
  temp.Write("root/proc/meminfo", "MemTotal:       16318584 kB\nMemFree:         1000 kB\n");
  temp.Write("root/sys/class/dmi/id/product_name", "ThinkPad T14\n");
  temp.Write("root/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  temp.Write("root/etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  SystemInfo::SetFileSystemRoot(temp / "root");
  // 2894.6 MHz on the second core beats 1199.998 on the first and rounds up to 2895.
  EXPECT_EQ(SystemInfo::processorFrequency(), 2895);  // the fastest core's clock
  EXPECT_EQ(SystemInfo::processorType(), "Test CPU @ 3.00GHz");
  // The file counts in kB: 16318584 / 1024 is about 15936.1, and the fraction is dropped.
  EXPECT_EQ(SystemInfo::systemMemorySize(), 15936);
  EXPECT_EQ(SystemInfo::deviceModel(), "ThinkPad T14");
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "0123456789abcdef0123456789abcdef");
  const std::string& os = SystemInfo::operatingSystem();
  EXPECT_EQ(os.rfind("Linux ", 0), 0u);
  const std::string pretty = " Debian GNU/Linux 12 (bookworm)";
  // Must hold before the next line, where the unsigned subtraction would wrap round for a shorter
  // string.
  ASSERT_GT(os.size(), pretty.size());
  EXPECT_EQ(os.substr(os.size() - pretty.size()), pretty);

  // The rated maximum wins over the momentary clock; reads are cached until the root changes.
  temp.Write("root/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4200000\n");
  EXPECT_EQ(SystemInfo::processorFrequency(), 2895);
  // Setting the same root again is enough to drop the cached values. The new file holds kHz, so
  // 4200000 becomes 4200 MHz.
  SystemInfo::SetFileSystemRoot(temp / "root");
  EXPECT_EQ(SystemInfo::processorFrequency(), 4200);
}

TEST_F(SystemInfoTest, LanguageAndCountryFromTheLocale) {
  struct Case {
    const char* locale;
    const char* language;
    const char* country;
  };
  // Encoding and modifier suffixes are ignored, "-" separates like "_", and the country comes out
  // in upper case. Chinese needs the country to choose its script, and an unknown language such as
  // "xx" still yields its country.
  const Case cases[] = {
      {"en_US.UTF-8", "English", "US"},
      {"de_DE@euro", "German", "DE"},
      {"pt_BR", "Portuguese", "BR"},
      {"nb_NO.UTF-8", "Norwegian", "NO"},
      {"zh_TW.UTF-8", "ChineseTraditional", "TW"},
      {"zh_CN.GB2312", "ChineseSimplified", "CN"},
      {"fr", "French", ""},
      {"en-gb", "English", "GB"},
      {"C.UTF-8", "Unknown", ""},
      {"POSIX", "Unknown", ""},
      {"xx_YY", "Unknown", "YY"},
      {"", "Unknown", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemInfo::LanguageFromLocale(c.locale), c.language) << c.locale;
    EXPECT_EQ(SystemInfo::CountryFromLocale(c.locale), c.country) << c.locale;
  }
}

TEST_F(SystemInfoTest, LocaleComesFromTheFirstSetVariable) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* country;
  };
  const Case cases[] = {
      {"fr_CA.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "CA"},
      {"", "de_DE.UTF-8", "en_US.UTF-8", "DE"},
      {nullptr, nullptr, "en_GB.UTF-8", "GB"},
      {nullptr, nullptr, nullptr, ""},
  };
  // A null value removes the variable, while "" leaves it set but empty; the second row expects an
  // empty LC_ALL to be passed over like a missing one.
  auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  };
  for (const Case& c : cases) {
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    // Runs after the variables change and before the read, so nothing kept from the previous row
    // can answer for this one.
    SystemInfo::ResetStatics();
    EXPECT_EQ(SystemInfo::localeCountry(), c.country);
  }
}

}  // namespace
}  // namespace services_test
