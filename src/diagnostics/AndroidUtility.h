#pragma once
// Device and network queries: the operating system's API level, the active network's type and mobile
// generation, link bandwidths, the mobile operator and the locale's country, and a native alert dialog.
// On a mobile platform the answers come from the installed AndroidServices; on the desktop the network
// comes from the kernel's routing table and interface list, and what has no desktop source reads "--".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/AlertDialogBackend.h"
#include "diagnostics/AndroidServices.h"

class AndroidUtility {
 public:
  // Forwards the dialog's button index to OnClickEvent when one is set.
  struct Callback {
    std::function<void(int)> OnClickEvent;
    void OnClick(int whichButton) const {
      if (OnClickEvent) OnClickEvent(whichButton);
    }
  };

  // 0 until read; the desktop has none.
  static inline int32_t apiLevel = 0;
  // No operation sets it.
  static inline bool requestingPermission = false;

  // The phone's services; used only when the engine runs as a mobile platform.
  static inline std::shared_ptr<AndroidServices> services;
  // Where the desktop reads its network state; tests point these at a fake tree.
  static inline std::filesystem::path sysRoot = "/sys";
  static inline std::filesystem::path procRoot = "/proc";
  // The window's dialog. Without one nobody can be asked: dialogs are answered at once with
  // headlessAlertAnswer, else with the negative button, so nothing is confirmed that the player did not.
  static inline std::shared_ptr<AlertDialogBackend> alertDialogBackend;
  static inline std::optional<int> headlessAlertAnswer;

  // Cached after the first read; errors reach the caller.
  static int32_t GetApi();
  static bool android13_or_later();
  // Never throw: "ERROR", with an error line, when there is no active network or it cannot be read.
  static std::string GetNetworkType();
  static std::string GetNetworkGen();
  // kbit/s; on the desktop the wired link speed, 0 when the link reports none.
  static int32_t GetLinkDownstreamBandwidthKbps();
  static int32_t GetLinkUpstreamBandwidthKbps();
  static std::string GetMobileNetworkOperator();
  // The default locale's country code, "--" when there is no default locale (on the desktop: when the
  // locale names no country).
  static std::string GetCountryISO();
  // Button indices as in AlertDialogBackend: 0 positive, 1 negative, 2 neutral.
  static void ShowAlertDialog(std::string desc, std::optional<std::string> positiveButtonName,
                              std::optional<std::string> negativeButtonName,
                              std::optional<std::string> neutralButtonName, std::function<void(int)> onClickEvent);

  static void ResetStatics();
};
