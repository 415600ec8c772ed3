#include "connection/RegionConfig.h"

void RegionConfig::ResetStatics() {
  homeServer = DefaultHomeServer;
  hasEverDownloaded = false;
  lastDownloadTime = 0;
}
