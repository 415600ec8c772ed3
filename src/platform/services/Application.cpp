/*
 * Keeps the process-wide application settings and opens addresses in an external program. The
 * settings live in one shared State object that the accessors read and write directly. OpenURL
 * first passes an address through RefusalReason, then gives it to a custom launcher if one is set,
 * or else starts the opener and remembers its process id for later reaping. Quit only records the
 * request and exit code, so the caller that polls isQuitRequested has to act on them.
 */
#include "platform/services/Application.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/services/Debug.h"

extern char** environ;

namespace engine {
namespace {

constexpr RuntimePlatform kDefaultPlatform = RuntimePlatform::LinuxPlayer;
constexpr const char* kDefaultOpener = "xdg-open";

// The initial values here are also what ResetStatics restores.
struct State {
  RuntimePlatform platform = kDefaultPlatform;
  // While empty, the platform decides whether this counts as mobile.
  std::optional<bool> mobileOverride;
  std::filesystem::path dataPathOverride;
  std::filesystem::path dataPath;
  // False makes the next persistentDataPath call resolve the folder again.
  bool dataPathReady = false;
  int targetFrameRate = -1;
  bool runInBackground = false;
  bool quitRequested = false;
  int exitCode = 0;
  std::string opener = kDefaultOpener;
  Application::UrlLauncher launcher;
  std::vector<pid_t> children;  // opener processes not yet reaped
};

State& state() {
  static State instance;
  return instance;
}

// Tries XDG_DATA_HOME, then HOME, then the password database, then the working directory. With
// only HOME=/home/user set, the result is /home/user/.local/share/vantrel.
std::filesystem::path DefaultDataPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid under the XDG rules and are ignored.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "vantrel";
  const char* home = std::getenv("HOME");
  std::string homeDir = home != nullptr ? home : "";
  if (homeDir.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) homeDir = pw->pw_dir;
  }
  if (homeDir.empty()) return std::filesystem::current_path() / "vantrel-data";
  return std::filesystem::path(homeDir) / ".local" / "share" / "vantrel";
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f;
  });
}

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec1;
  std::error_code ec2;
  // Resolves symbolic links and dot segments, and accepts a path whose tail does not exist yet. An
  // error on either side counts as different.
  const auto ca = std::filesystem::weakly_canonical(a, ec1);
  const auto cb = std::filesystem::weakly_canonical(b, ec2);
  if (ec1 || ec2) return false;
  // Makes "/a/b/" equal to "/a/b"; the size test keeps the root "/" from becoming empty.
  auto strip = [](std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return strip(ca.string()) == strip(cb.string());
}

// Why an address may not be opened; empty when it may.
std::string RefusalReason(std::string_view url) {
  if (url.empty()) return "empty address";
  if (HasControlCharacters(url)) return "address contains control characters";
  const std::string lower = Lower(url.substr(0, std::min<std::size_t>(url.size(), 16)));
  // Cuts from the original text, so a file path keeps its letter case for the comparison.
  auto after = [&](std::string_view prefix) { return url.substr(prefix.size()); };
  if (lower.rfind("http://", 0) == 0) return after("http://").empty() ? "no host" : "";
  if (lower.rfind("https://", 0) == 0) return after("https://").empty() ? "no host" : "";
  if (lower.rfind("mailto:", 0) == 0) return after("mailto:").empty() ? "no recipient" : "";
  if (lower.rfind("file://", 0) == 0) {
    const std::string_view path = after("file://");
    // The first request for the data path may also create the folder, so this check can touch the
    // disk.
    if (!path.empty() && SamePath(std::filesystem::path(path), Application::persistentDataPath())) return "";
    return "only the persistent data folder may be opened as a file address";
  }
  return "only http, https and mailto addresses are opened";
}

// Collects finished openers so they do not linger as zombies. With WNOHANG, waitpid returns 0 for
// a running child, which stays in the list; ECHILD means there is nothing left to wait for, so
// that entry is dropped too.
void ReapChildren(State& s) {
  auto& kids = s.children;
  kids.erase(std::remove_if(kids.begin(), kids.end(),
                            [](pid_t pid) {
                              int status = 0;
                              const pid_t r = waitpid(pid, &status, WNOHANG);
                              return r == pid || (r < 0 && errno == ECHILD);
                            }),
             kids.end());
}

bool Spawn(State& s, const std::string& url) {
  ReapChildren(s);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener must not read the terminal the chat is typed on.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // argv needs writable strings, hence the local copies. The address travels as one argument with
  // no shell in between, so spaces or ampersands in it need no quoting.
  std::string program = s.opener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value itself, not errno. The program is looked up through PATH.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Debug::LogError("Application.OpenURL: cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  // Success means the process was started; the opener's own exit status is never reported.
  s.children.push_back(pid);
  return true;
}

}  // namespace

std::string_view Application::productName() { return "Vantrel"; }
std::string_view Application::companyName() { return "Vantrel"; }
std::string_view Application::identifier() { return "com.vantrel.client"; }
std::string_view Application::version() { return VANTREL_VERSION; }

RuntimePlatform Application::platform() { return state().platform; }
void Application::SetPlatform(RuntimePlatform platform) { state().platform = platform; }

std::string_view Application::PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
  }
  // Reached only for a value outside the enumerators above.
  return "Unknown";
}

bool Application::isMobilePlatform() {
  const State& s = state();
  // The override wins in both directions: false makes even Android report as not mobile.
  if (s.mobileOverride) return *s.mobileOverride;
  return s.platform == RuntimePlatform::Android || s.platform == RuntimePlatform::IPhonePlayer;
}

void Application::SetMobilePlatform(bool mobile) { state().mobileOverride = mobile; }

bool Application::isEditor() {
  const RuntimePlatform p = state().platform;
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::LinuxEditor;
}

const std::filesystem::path& Application::persistentDataPath() {
  State& s = state();
  if (!s.dataPathReady) {
    // Resolved once and cached, so later changes to the environment have no effect until the path
    // is set again or the statics are reset.
    s.dataPath = s.dataPathOverride.empty() ? DefaultDataPath() : s.dataPathOverride;
    s.dataPathReady = true;
    std::error_code ec;
    std::filesystem::create_directories(s.dataPath, ec);
    // A failure is logged but the path is still returned, and creation is not retried while it
    // stays cached.
    if (ec) Debug::LogError("Application: cannot create the data folder " + s.dataPath.string() + ": " + ec.message());
  }
  return s.dataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path dir) {
  State& s = state();
  // An empty path brings back the default location. The folder is created at the next
  // persistentDataPath call, not here.
  s.dataPathOverride = std::move(dir);
  s.dataPathReady = false;
}

int Application::targetFrameRate() { return state().targetFrameRate; }
// Zero and negative rates are all stored as -1, so 0 and -5 read back as -1 while 60 stays 60.
void Application::SetTargetFrameRate(int fps) { state().targetFrameRate = fps <= 0 ? -1 : fps; }
bool Application::runInBackground() { return state().runInBackground; }
void Application::SetRunInBackground(bool run) { state().runInBackground = run; }

bool Application::OpenURL(std::string_view url) {
  const std::string reason = RefusalReason(url);
  if (!reason.empty()) {
    Debug::LogError("Application.OpenURL refused \"" + std::string(url) + "\": " + reason);
    return false;
  }
  State& s = state();
  const std::string address(url);
  // A custom launcher replaces the process start but not the refusal check above, and its result
  // is returned unchanged.
  if (s.launcher) return s.launcher(address);
  return Spawn(s, address);
}

void Application::SetOpenURLProgram(std::string program) {
  // An empty name restores the default opener.
  state().opener = program.empty() ? kDefaultOpener : std::move(program);
}

void Application::SetUrlLauncher(UrlLauncher launcher) { state().launcher = std::move(launcher); }

void Application::Quit(int exitCode) {
  State& s = state();
  s.quitRequested = true;
  // A repeated call overwrites the exit code, so the last one counts.
  s.exitCode = exitCode;
}

bool Application::isQuitRequested() { return state().quitRequested; }
int Application::exitCode() { return state().exitCode; }

void Application::ResetStatics() {
  State& s = state();
  ReapChildren(s);
  // Running openers outlive the reset: their ids are moved out before the state is replaced and
  // put back afterwards, or they could no longer be reaped.
  std::vector<pid_t> children = std::move(s.children);
  s = State{};
  s.children = std::move(children);
}

}  // namespace engine
