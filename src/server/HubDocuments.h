#pragma once
// The two documents a regional hub serves, as pure functions of what it knows.
//
// RegionalHubs.json: a JSON array with one object per region ("region", "regionName", "ip_port",
// "hubName", "regionImage").
//
// World list: plain text, "\n"-separated lines. Line 0 the title "VantrelSpace World List", line 1 the
// column names, then one line per game server, then a closing line without any ",". Clients drop the
// closing line unread, so it must always be there, and no value may contain "," or a line break.

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

struct HubRegion {
  std::string region;       // key, unique within the list
  std::string regionName;   // display name
  std::string ipPort;       // "host:port" of the region's hub
  std::string hubName;      // display name of where the hub is
  std::string regionImage;  // background image resource of the region picker; may be empty
};

struct HubServerRow {
  std::string commonName;  // the name its certificate carries
  std::string ip;          // IPv4 literal clients connect to
  uint16_t basePort = 0;   // plain UDP port; the other transports follow it
  std::string worldName;
  std::string appName;
  std::string appVersion;     // oldest client version accepted ("" or "0": any)
  std::string appVersionMax;  // newest client version accepted ("" or "0": any)
  int fps = 25;
  int players = 0;
  int maxPlayers = 0;
  int playersTotal = 0;  // players seen since the server started
  int32_t caHash = 0;    // NameHash of the trimmed CA text; 0 means no secure transport
};

// The world list's columns, in order.
const std::vector<std::string>& WorldListColumns();

std::string RegionalHubsJson(const std::vector<HubRegion>& regions);

// With `devRows`, every server is listed a second time first, under a common name containing "-dev-", so
// the client's filters have development rows to skip.
std::string WorldListDocument(const std::vector<HubServerRow>& servers, bool devRows);

}  // namespace devserver
