#pragma once
// Facts about the running application: names, version, platform, the persistent data folder, frame rate
// request, quitting, and opening a web or mail address in the user's browser or mail program.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Values are the engine's platform codes (0 and 1 are the macOS editor and player).
enum class RuntimePlatform {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
  WebGLPlayer = 17,
};

class Application {
 public:
  static std::string_view productName();
  static std::string_view companyName();
  // The store identifier of the application.
  static std::string_view identifier();
  static std::string_view version();

  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  // The engine's name of a platform ("LinuxPlayer", "Android", ...).
  static std::string_view PlatformName(RuntimePlatform platform);

  // True on Android and iPhone unless SetMobilePlatform overrides it (tests run the mobile branches so).
  static bool isMobilePlatform();
  static void SetMobilePlatform(bool mobile);
  static bool isEditor();

  // $XDG_DATA_HOME/vantrel, else ~/.local/share/vantrel; created on first use.
  static const std::filesystem::path& persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path dir);

  // Frames per second the loop aims for; -1 runs uncapped.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool runInBackground();
  static void SetRunInBackground(bool run);

  // Opens an http, https or mailto address with the desktop's opener ("xdg-open", started directly,
  // never through a shell). "file://" is accepted only for the persistent data folder itself, which the
  // developer tools open in the file viewer. Returns false, with an error line, for anything else or when
  // the opener cannot be started.
  static bool OpenURL(std::string_view url);
  // Tests: the program started by OpenURL, or a launcher called instead of starting any program.
  static void SetOpenURLProgram(std::string program);
  using UrlLauncher = std::function<bool(const std::string& url)>;
  static void SetUrlLauncher(UrlLauncher launcher);

  // Asks the frame loop to stop at the end of the frame.
  static void Quit(int exitCode = 0);
  static bool isQuitRequested();
  static int exitCode();

  static void ResetStatics();
};

}  // namespace engine
