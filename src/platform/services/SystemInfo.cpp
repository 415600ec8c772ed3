/*
 * Answers questions about the device from one cached State that the functions here share. A getter
 * for a value read from the system fills its slot on first use and returns the slot afterwards; a
 * setter writes the same slot, so a value set by hand keeps the system from being asked. File
 * reads go through ReadFile, which resolves paths against the root in State. Language and country
 * are derived in a second step from the cached locale, so they have to be dropped whenever the
 * locale changes.
 */
#include "platform/services/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/services/Application.h"

namespace engine {
namespace {

// An empty optional means "not asked yet". A filled one may be a value read or a value set;
// nothing tells them apart. The graphics device is handed in rather than read, so it starts with
// its null-device defaults, and deviceType is filled only by SetDeviceType.
struct State {
  std::filesystem::path root = "/";
  std::optional<int> frequency;
  std::optional<std::string> processorType;
  std::optional<int> memory;
  GraphicsDeviceInfo graphics;
  std::optional<std::string> model;
  std::optional<std::string> hostName;
  std::optional<std::string> uniqueId;
  std::optional<DeviceType> deviceType;
  std::optional<std::string> os;
  std::optional<std::string> locale;
  std::optional<std::string> language;
  std::optional<std::string> country;
};

State& state() {
  static State instance;
  return instance;
}

// Paths are given without a leading slash: joining an absolute path would replace the root instead
// of extending it. A file that cannot be opened gives nullopt, an empty one gives an empty string.
std::optional<std::string> ReadFile(std::string_view relative) {
  std::ifstream in(state().root / relative);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, since substr would throw when given npos as its start.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Values of "key : value" lines (as in /proc/cpuinfo) whose key is `key`.
std::vector<std::string> FieldValues(const std::string& text, std::string_view key) {
  // Lines are split at the first colon, so a value may contain more of them. Repeated keys are all
  // kept in file order, because /proc/cpuinfo lists its fields once per processor.
  std::vector<std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (Trim(std::string_view(line).substr(0, colon)) == key)
      values.push_back(Trim(std::string_view(line).substr(colon + 1)));
  }
  return values;
}

// Reads the number at the start and ignores what follows, so "16318584 kB" gives 16318584. Text
// without a leading number, negative values, infinity and NaN give nullopt.
std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

int ReadFrequency() {
  // The rated maximum: "cpu MHz" is the momentary clock, low whenever the processor idles.
  if (auto text = ReadFile("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")) {
    // The file holds kHz: 3600000 becomes 3600. A zero or unreadable number falls through to
    // /proc/cpuinfo.
    if (auto khz = ParseNumber(Trim(*text)); khz && *khz > 0) return static_cast<int>(std::lround(*khz / 1000.0));
  }
  if (auto text = ReadFile("proc/cpuinfo")) {
    // Takes the fastest processor listed; stays 0 when no line carries the field.
    double best = 0;
    for (const std::string& value : FieldValues(*text, "cpu MHz")) {
      if (auto mhz = ParseNumber(value)) best = std::max(best, *mhz);
    }
    return static_cast<int>(std::lround(best));
  }
  return 0;
}

std::string ReadProcessorType() {
  if (auto text = ReadFile("proc/cpuinfo")) {
    // The name of this field differs between processor architectures, so the keys are tried in
    // order and the first with a non-empty first value wins.
    for (const char* key : {"model name", "Hardware", "Processor", "cpu model"}) {
      auto values = FieldValues(*text, key);
      if (!values.empty() && !values.front().empty()) return values.front();
    }
  }
  // Without a usable field the machine name of the kernel, such as "x86_64", stands in.
  utsname names{};
  if (uname(&names) == 0 && names.machine[0] != '\0') return names.machine;
  return "Unknown";
}

int ReadMemory() {
  if (auto text = ReadFile("proc/meminfo")) {
    auto values = FieldValues(*text, "MemTotal");  // "16318584 kB"
    if (!values.empty()) {
      // KiB to MiB, rounded down: 16318584 / 1024 = 15936.1 gives 15936.
      if (auto kib = ParseNumber(values.front())) return static_cast<int>(*kib / 1024.0);
    }
  }
  return 0;
}

std::string ReadOsRelease() {
  auto text = ReadFile("etc/os-release");
  // The second path is tried only when the first file cannot be opened, not when it lacks the
  // name.
  if (!text) text = ReadFile("usr/lib/os-release");
  if (!text) return {};
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = Trim(std::string_view(line).substr(12));
    // Quotes are removed only as a matching pair; the size check leaves a lone quote character as
    // it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Drops a backslash and keeps the character after it, so \" becomes ". A backslash at the
      // very end has nothing to escape and stays.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    return unescaped;
  }
  return {};
}

std::string ReadOperatingSystem() {
  std::string description = "Linux";
  utsname names{};
  // If uname fails the description still starts with "Linux", and the distribution name is
  // appended either way.
  if (uname(&names) == 0) description = std::string(names.sysname) + " " + names.release;
  const std::string pretty = ReadOsRelease();
  if (!pretty.empty()) description += " " + pretty;
  return description;
}

const std::string& Locale() {
  State& s = state();
  if (!s.locale) {
    // Stored before the search so that finding no variable is remembered too. An empty locale
    // later yields "Unknown" as language and no country.
    s.locale = std::string();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      // A variable that is set but empty counts as unset, and the next one gets its turn.
      if (value != nullptr && value[0] != '\0') {
        s.locale = value;
        break;
      }
    }
  }
  return *s.locale;
}

// "en_US.UTF-8@euro" -> {"en", "US"}.
std::pair<std::string, std::string> SplitLocale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  const auto sep = locale.find_first_of("_-");
  std::string language(locale.substr(0, sep));
  // Without the check, npos + 1 would wrap to 0 and the whole text would become the region: "en"
  // would give the country "EN".
  std::string region(sep == std::string_view::npos ? std::string_view() : locale.substr(sep + 1));
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::transform(region.begin(), region.end(), region.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto alnum = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
  };
  // Empty text passes the alnum test and stays empty. Up to three characters are accepted as
  // region, which admits numeric areas such as "419" in "es_419"; a script name such as "Hant" in
  // "zh_Hant" is too long and is dropped.
  if (!alnum(language)) language.clear();
  if (!alnum(region) || region.size() > 3) region.clear();
  return {language, region};
}

// Several codes may share a name, as the older "iw" and "in" do with "he" and "id". Chinese is
// absent because its name depends on the region; LanguageFromLocale handles it first. Keep the
// array size equal to the number of entries: a spare slot would have an empty code, match an empty
// language and return an empty name instead of "Unknown".
constexpr std::array<std::pair<std::string_view, std::string_view>, 45> kLanguages{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"no", "Norwegian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"bs", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
}};

}  // namespace

int SystemInfo::processorFrequency() {
  State& s = state();
  if (!s.frequency) s.frequency = ReadFrequency();
  return *s.frequency;
}

// hardware_concurrency may return 0 when the count is unknown; callers get at least 1.
int SystemInfo::processorCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

const std::string& SystemInfo::processorType() {
  State& s = state();
  if (!s.processorType) s.processorType = ReadProcessorType();
  return *s.processorType;
}

int SystemInfo::systemMemorySize() {
  State& s = state();
  if (!s.memory) s.memory = ReadMemory();
  return *s.memory;
}

const std::string& SystemInfo::graphicsDeviceName() { return state().graphics.name; }
const std::string& SystemInfo::graphicsDeviceVendor() { return state().graphics.vendor; }
int SystemInfo::graphicsMemorySize() { return state().graphics.memorySize; }
int SystemInfo::graphicsShaderLevel() { return state().graphics.shaderLevel; }
GraphicsDeviceType SystemInfo::graphicsDeviceType() { return state().graphics.type; }
void SystemInfo::SetGraphicsDevice(GraphicsDeviceInfo info) { state().graphics = std::move(info); }

const std::string& SystemInfo::deviceModel() {
  State& s = state();
  if (!s.model) {
    const auto text = ReadFile("sys/class/dmi/id/product_name");
    s.model = text ? Trim(*text) : std::string();
    // A missing file and a blank one end in the same fallback.
    if (s.model->empty()) s.model = "Linux PC";
  }
  return *s.model;
}

const std::string& SystemInfo::deviceName() {
  State& s = state();
  if (!s.hostName) {
    // The array is zeroed and its last byte withheld, so a name that is cut short still ends in a
    // zero. A failed call is cached as an empty name.
    char name[256] = {};
    s.hostName = gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
  }
  return *s.hostName;
}

const std::string& SystemInfo::deviceUniqueIdentifier() {
  State& s = state();
  if (!s.uniqueId) {
    const auto text = ReadFile("etc/machine-id");
    s.uniqueId = text ? Trim(*text) : std::string();
    if (s.uniqueId->empty()) s.uniqueId = "n/a";
  }
  return *s.uniqueId;
}

DeviceType SystemInfo::deviceType() {
  const State& s = state();
  if (s.deviceType) return *s.deviceType;
  // Worked out on each call instead of cached, so it follows what Application reports.
  return Application::isMobilePlatform() ? DeviceType::Handheld : DeviceType::Desktop;
}

std::string_view SystemInfo::DeviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Handheld: return "Handheld";
    case DeviceType::Console: return "Console";
    case DeviceType::Desktop: return "Desktop";
    case DeviceType::Unknown: break;
  }
  return "Unknown";
}

const std::string& SystemInfo::operatingSystem() {
  State& s = state();
  if (!s.os) s.os = ReadOperatingSystem();
  return *s.os;
}

OperatingSystemFamily SystemInfo::operatingSystemFamily() { return OperatingSystemFamily::Linux; }

std::string_view SystemInfo::OperatingSystemFamilyName(OperatingSystemFamily family) {
  switch (family) {
    case OperatingSystemFamily::MacOSX: return "MacOSX";
    case OperatingSystemFamily::Windows: return "Windows";
    case OperatingSystemFamily::Linux: return "Linux";
    case OperatingSystemFamily::Other: break;
  }
  return "Other";
}

const std::string& SystemInfo::systemLanguage() {
  State& s = state();
  if (!s.language) s.language = LanguageFromLocale(Locale());
  return *s.language;
}

const std::string& SystemInfo::localeCountry() {
  State& s = state();
  if (!s.country) s.country = CountryFromLocale(Locale());
  return *s.country;
}

std::string SystemInfo::LanguageFromLocale(std::string_view locale) {
  const auto [language, region] = SplitLocale(locale);
  // "zh_TW.UTF-8" gives "ChineseTraditional", "zh_CN" gives "ChineseSimplified", and "zh" alone or
  // with another region gives "Chinese".
  if (language == "zh") {
    if (region == "TW" || region == "HK" || region == "MO") return "ChineseTraditional";
    if (region == "CN" || region == "SG") return "ChineseSimplified";
    return "Chinese";
  }
  for (const auto& [code, name] : kLanguages) {
    if (code == language) return std::string(name);
  }
  return "Unknown";
}

std::string SystemInfo::CountryFromLocale(std::string_view locale) { return SplitLocale(locale).second; }

void SystemInfo::SetFileSystemRoot(std::filesystem::path root) {
  State& s = state();
  // The graphics device and the locale do not come from files, so they survive the change of root.
  // Everything else is cleared, including values set by hand, so call this before setters such as
  // SetProcessorFrequency.
  GraphicsDeviceInfo graphics = std::move(s.graphics);
  std::optional<std::string> locale = std::move(s.locale);
  s = State{};
  s.root = std::move(root);
  s.graphics = std::move(graphics);
  s.locale = std::move(locale);
}

void SystemInfo::SetProcessorFrequency(int mhz) { state().frequency = mhz; }
void SystemInfo::SetSystemMemorySize(int mib) { state().memory = mib; }
void SystemInfo::SetDeviceModel(std::string model) { state().model = std::move(model); }
void SystemInfo::SetOperatingSystem(std::string description) { state().os = std::move(description); }
void SystemInfo::SetDeviceType(DeviceType type) { state().deviceType = type; }

void SystemInfo::SetLocale(std::string locale) {
  State& s = state();
  s.locale = std::move(locale);
  // Both were derived from the previous locale and would otherwise be returned unchanged.
  // References obtained earlier from systemLanguage or localeCountry end here.
  s.language.reset();
  s.country.reset();
}

// Also forgets the graphics device and a changed root; the locale comes from the environment again
// on next use.
void SystemInfo::ResetStatics() { state() = State{}; }

}  // namespace engine
