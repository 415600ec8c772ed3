#pragma once
// What the phone answers about itself: the operating system's build version and connectivity service,
// and the app's mobile-network helper class. An Android port implements it; on the desktop none is
// installed and the device queries use the desktop's own sources.

#include <optional>
#include <string>

class AndroidServices {
 public:
  virtual ~AndroidServices() = default;

  // The build's SDK level.
  virtual int GetApiLevel() = 0;
  // Country of the default locale, as the locale gives it (may be empty); absent when there is no default.
  virtual std::optional<std::string> GetDefaultLocaleCountry() = 0;
  // Type name of the active network ("WIFI", "MOBILE", ...); throws std::runtime_error when there is none.
  virtual std::string GetActiveNetworkTypeName() = 0;

  // The mobile-network helper; meaningful on a mobile network.
  virtual std::string GetMobileNetworkOverrideType() = 0;
  virtual std::string GetMobileNetworkOverrideGen() = 0;
  virtual int GetLinkDownstreamBandwidthKbps() = 0;
  virtual int GetLinkUpstreamBandwidthKbps() = 0;
  virtual std::string GetMobileNetworkOperator() = 0;
};
