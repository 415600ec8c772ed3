#pragma once
// What the device is: processor, memory, graphics device, model, operating system and locale. Values are
// read once from the system (/proc, /sys, /etc, the environment) and cached; tests point the file reads
// at a folder of their own or set values directly.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class DeviceType { Unknown = 0, Handheld = 1, Console = 2, Desktop = 3 };
enum class OperatingSystemFamily { Other = 0, MacOSX = 1, Windows = 2, Linux = 3 };
enum class GraphicsDeviceType {
  Direct3D11 = 2,
  Null = 4,
  OpenGLES2 = 8,
  OpenGLES3 = 11,
  Metal = 16,
  OpenGLCore = 17,
  Direct3D12 = 18,
  Vulkan = 21
};

struct GraphicsDeviceInfo {
  std::string name = "Null Device";
  std::string vendor;
  int memorySize = 0;  // MiB
  int shaderLevel = 0;
  GraphicsDeviceType type = GraphicsDeviceType::Null;
};

class SystemInfo {
 public:
  // MHz: the highest clock from cpufreq, else "cpu MHz" of /proc/cpuinfo, else 0.
  static int processorFrequency();
  static int processorCount();
  static const std::string& processorType();
  // MiB of main memory (MemTotal of /proc/meminfo), 0 when unknown.
  static int systemMemorySize();

  static const std::string& graphicsDeviceName();
  static const std::string& graphicsDeviceVendor();
  static int graphicsMemorySize();
  static int graphicsShaderLevel();
  static GraphicsDeviceType graphicsDeviceType();
  // Set by the window once it has a graphics context; headless runs keep the null device.
  static void SetGraphicsDevice(GraphicsDeviceInfo info);

  // DMI product name, else "Linux PC".
  static const std::string& deviceModel();
  static const std::string& deviceName();
  // /etc/machine-id, else "n/a".
  static const std::string& deviceUniqueIdentifier();
  static DeviceType deviceType();
  static std::string_view DeviceTypeName(DeviceType type);

  // Kernel name and release followed by the distribution's PRETTY_NAME.
  static const std::string& operatingSystem();
  static OperatingSystemFamily operatingSystemFamily();
  static std::string_view OperatingSystemFamilyName(OperatingSystemFamily family);

  // From LC_ALL, LC_MESSAGES or LANG (the first that is set): the language's English name ("English"),
  // "Unknown" for none or one not in the table; and the country ("US"), empty when the locale has none.
  static const std::string& systemLanguage();
  static const std::string& localeCountry();
  static std::string LanguageFromLocale(std::string_view locale);
  static std::string CountryFromLocale(std::string_view locale);

  // Tests.
  static void SetFileSystemRoot(std::filesystem::path root);
  static void SetProcessorFrequency(int mhz);
  static void SetSystemMemorySize(int mib);
  static void SetDeviceModel(std::string model);
  static void SetOperatingSystem(std::string description);
  static void SetDeviceType(DeviceType type);
  // Replaces the environment as the source of the locale.
  static void SetLocale(std::string locale);

  static void ResetStatics();
};

}  // namespace engine
