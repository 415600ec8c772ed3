#include "diagnostics/AndroidUtility.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/services/SystemInfo.h"

namespace {

constexpr std::string_view Unavailable = "--";
// Android's connectivity service stops naming mobile networks "MOBILE" reliably from API 33 on, so
// the app's helper is asked instead.
constexpr int32_t FirstOverrideApiLevel = 33;

// Route flags of the kernel's routing tables.
constexpr unsigned long RouteUp = 0x0001;
constexpr unsigned long RouteReject = 0x0200;

AndroidServices& RequireServices() {
  if (!AndroidUtility::services) throw std::runtime_error("no Android services on this platform");
  return *AndroidUtility::services;
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(std::move(field));
  return fields;
}

// A malformed number reads as 0, which is no route flag.
unsigned long Number(const std::string& text, int base) {
  try {
    return std::stoul(text, nullptr, base);
  } catch (const std::exception&) {
    return 0;
  }
}

unsigned long Hex(const std::string& text) { return Number(text, 16); }

// The interface of the IPv4 default route with the lowest metric, else of the IPv6 one; empty if none.
std::string DefaultRouteInterface() {
  const auto routes = AndroidUtility::procRoot / "net" / "route";
  std::ifstream ipv4(routes);
  if (!ipv4) throw std::runtime_error("cannot read " + routes.string());
  std::string best;
  unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
  std::string line;
  std::getline(ipv4, line);  // column names
  while (std::getline(ipv4, line)) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    const auto f = Fields(line);
    if (f.size() < 8 || f[1] != "00000000" || f[7] != "00000000" || (Hex(f[3]) & RouteUp) == 0) continue;
    const unsigned long metric = Number(f[6], 10);
    if (best.empty() || metric < bestMetric) {
      best = f[0];
      bestMetric = metric;
    }
  }
  if (!best.empty()) return best;

  // An IPv6-only network; hosts without IPv6 have no such table.
  std::ifstream ipv6(AndroidUtility::procRoot / "net" / "ipv6_route");
  while (std::getline(ipv6, line)) {
    // Destination PrefixLength Source PrefixLength NextHop Metric RefCnt Use Flags Iface
    const auto f = Fields(line);
    if (f.size() < 10 || f[0] != std::string(32, '0') || f[1] != "00" || f[9] == "lo") continue;
    const unsigned long flags = Hex(f[8]);
    if ((flags & RouteUp) == 0 || (flags & RouteReject) != 0) continue;
    const unsigned long metric = Hex(f[5]);
    if (best.empty() || metric < bestMetric) {
      best = f[9];
      bestMetric = metric;
    }
  }
  return best;
}

std::filesystem::path ActiveInterfaceDir() {
  const std::string name = DefaultRouteInterface();
  if (name.empty()) throw std::runtime_error("no active network");
  // The name becomes a path below sysRoot; kernel names never hold a separator.
  if (name.find('/') != std::string::npos || name == "." || name == "..") {
    throw std::runtime_error("bad interface name " + name);
  }
  return AndroidUtility::sysRoot / "class" / "net" / name;
}

std::string DesktopNetworkTypeName() {
  const auto dir = ActiveInterfaceDir();
  std::error_code error;
  if (std::filesystem::exists(dir / "wireless", error) || std::filesystem::exists(dir / "phy80211", error)) {
    return "WIFI";
  }
  std::ifstream typeFile(dir / "type");
  int type = -1;
  if (!(typeFile >> type)) throw std::runtime_error("cannot read " + (dir / "type").string());
  // Hardware types of the kernel's interface list (ARPHRD_*).
  switch (type) {
    case 1: return "ETHERNET";
    case 512:  // PPP
    case 519:  // raw IP, as cellular modems use
      return "MOBILE";
    case 65534:  // no hardware header: tunnels
      return "VPN";
    default: return "UNKNOWN";
  }
}

std::string ActiveNetworkTypeName() {
  if (engine::Application::isMobilePlatform()) return RequireServices().GetActiveNetworkTypeName();
  return DesktopNetworkTypeName();
}

// Link speed of the active interface in kbit/s; wireless links and virtual interfaces report none.
int32_t DesktopLinkSpeedKbps() {
  try {
    std::ifstream speedFile(ActiveInterfaceDir() / "speed");
    long long mbps = 0;
    if (!(speedFile >> mbps) || mbps <= 0) return 0;
    return static_cast<int32_t>(std::min<long long>(mbps * 1000, std::numeric_limits<int32_t>::max()));
  } catch (const std::exception&) {
    return 0;
  }
}

std::string RequestFailed(const std::exception& e) {
  engine::Debug::LogError(std::string("Android request exception: ") + e.what());
  return "ERROR";
}

}  // namespace

int32_t AndroidUtility::GetApi() {
  if (apiLevel == 0 && engine::Application::isMobilePlatform()) apiLevel = RequireServices().GetApiLevel();
  return apiLevel;
}

bool AndroidUtility::android13_or_later() { return GetApi() > 32; }

std::string AndroidUtility::GetNetworkType() {
  try {
    std::string type = ActiveNetworkTypeName();
    if (type == "MOBILE" && GetApi() >= FirstOverrideApiLevel) return RequireServices().GetMobileNetworkOverrideType();
    return type;
  } catch (const std::exception& e) {
    return RequestFailed(e);
  }
}

std::string AndroidUtility::GetNetworkGen() {
  try {
    if (ActiveNetworkTypeName() == "MOBILE" && GetApi() >= FirstOverrideApiLevel) {
      return RequireServices().GetMobileNetworkOverrideGen();
    }
    return std::string(Unavailable);
  } catch (const std::exception& e) {
    return RequestFailed(e);
  }
}

int32_t AndroidUtility::GetLinkDownstreamBandwidthKbps() {
  if (engine::Application::isMobilePlatform()) return RequireServices().GetLinkDownstreamBandwidthKbps();
  return DesktopLinkSpeedKbps();
}

int32_t AndroidUtility::GetLinkUpstreamBandwidthKbps() {
  if (engine::Application::isMobilePlatform()) return RequireServices().GetLinkUpstreamBandwidthKbps();
  return DesktopLinkSpeedKbps();
}

std::string AndroidUtility::GetMobileNetworkOperator() {
  if (GetApi() < FirstOverrideApiLevel) return std::string(Unavailable);
  return RequireServices().GetMobileNetworkOperator();
}

std::string AndroidUtility::GetCountryISO() {
  std::string country;
  if (engine::Application::isMobilePlatform()) {
    country = RequireServices().GetDefaultLocaleCountry().value_or(std::string(Unavailable));
  } else {
    // A desktop locale without a country ("C", "POSIX") counts as none.
    country = engine::SystemInfo::localeCountry();
    if (country.empty()) country = Unavailable;
  }
  engine::Debug::Log("Android lang: " + country);
  return country;
}

void AndroidUtility::ShowAlertDialog(std::string desc, std::optional<std::string> positiveButtonName,
                                     std::optional<std::string> negativeButtonName,
                                     std::optional<std::string> neutralButtonName,
                                     std::function<void(int)> onClickEvent) {
  AlertDialogRequest request{std::move(desc), std::move(positiveButtonName), std::move(negativeButtonName),
                             std::move(neutralButtonName)};
  Callback callback{std::move(onClickEvent)};
  if (alertDialogBackend) {
    alertDialogBackend->Show(request, [callback](int whichButton) { callback.OnClick(whichButton); });
    return;
  }

  // No window: the configured button, else the negative one, if the dialog has it.
  const std::optional<std::string>* buttons[] = {&request.positiveButtonName, &request.negativeButtonName,
                                                 &request.neutralButtonName};
  const int answer = headlessAlertAnswer.value_or(AlertDialogBackend::NegativeButton);
  if (answer < 0 || answer > 2 || !*buttons[answer]) {
    engine::Debug::LogWarning("Alert dialog left unanswered (no button " + std::to_string(answer) +
                              "): " + request.description);
    return;
  }
  engine::Debug::Log("Alert dialog: " + request.description + " -> " + **buttons[answer]);
  callback.OnClick(answer);
}

void AndroidUtility::ResetStatics() {
  apiLevel = 0;
  requestingPermission = false;
  services.reset();
  sysRoot = "/sys";
  procRoot = "/proc";
  alertDialogBackend.reset();
  headlessAlertAnswer.reset();
}
