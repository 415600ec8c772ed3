#pragma once
// The regional hub list and the hub the client talks to.

#include <string>

class RegionConfig {
 public:
  // Default home hub: serves the server list, the CA certificate and the statistics upload.
  static constexpr const char* DefaultHomeServer = "http://london.vantrel.net:7300";

  static inline std::string homeServer = DefaultHomeServer;
  // A hub list has been parsed successfully in this process.
  static inline bool hasEverDownloaded = false;
  // Real time of the last successful parse.
  static inline float lastDownloadTime = 0;

  static void ResetStatics();
};
