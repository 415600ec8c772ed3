/*
 * Builds the hub's two documents as strings from the rows passed in. The JSON list is left to the
 * library, while the world list is joined by hand: title, column names, rows from Row, and a
 * closing count. Row and WorldListColumns describe the same fields separately, so a column added,
 * removed or moved in one must change in the other too.
 */
#include "server/HubDocuments.h"

#include <nlohmann/json.hpp>

namespace devserver {
namespace {

constexpr const char* kWorldListTitle = "VantrelSpace World List";
// Marks the copies that exercise the client's development-server filter.
constexpr const char* kDevPrefix = "vantrel-dev-";

// The list is split at "," and "\n" without quoting, so those characters cannot travel inside a value.
std::string Cell(std::string value) {
  // Each offending character becomes one space, so "a,b" turns into "a b" and the length stays the
  // same.
  for (char& c : value) {
    if (c == ',' || c == '\n' || c == '\r') c = ' ';
  }
  return value;
}

std::string Row(const HubServerRow& s, const std::string& commonName) {
  // Text passes through Cell; the numbers are plain digits with at most a minus sign, so they
  // cannot break a row.
  const std::vector<std::string> values = {Cell(s.ip),
                                           Cell(commonName),
                                           std::to_string(s.basePort),
                                           Cell(s.worldName),
                                           Cell(s.appName),
                                           Cell(s.appVersion),
                                           Cell(s.appVersionMax),
                                           std::to_string(s.fps),
                                           std::to_string(s.players),
                                           std::to_string(s.maxPlayers),
                                           std::to_string(s.playersTotal),
                                           std::to_string(s.caHash)};
  std::string line;
  for (const auto& value : values) line += (line.empty() ? "" : ",") + value;
  return line;
}

}  // namespace

const std::vector<std::string>& WorldListColumns() {
  // serverCommonName after serverIP: the world picker then names a row by its common name.
  static const std::vector<std::string> columns = {"serverIP",   "serverCommonName", "serverPort",    "worldName",
                                                   "appName",    "appVersion",       "appVersionMax", "fps",
                                                   "playersNow", "playersMax",       "playersTotal",  "caHashUDP"};
  return columns;
}

std::string RegionalHubsJson(const std::vector<HubRegion>& regions) {
  // Starting from an explicit array makes an empty region list print as [] instead of null; the
  // ordered type keeps the keys as inserted.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& r : regions) {
    list.push_back({{"region", r.region},
                    {"regionName", r.regionName},
                    {"ip_port", r.ipPort},
                    {"hubName", r.hubName},
                    {"regionImage", r.regionImage}});
  }
  // Indents by two spaces. dump throws on a string that is not valid UTF-8.
  return list.dump(2) + "\n";
}

std::string WorldListDocument(const std::vector<HubServerRow>& servers, bool devRows) {
  std::string text = std::string(kWorldListTitle) + "\n";
  std::string header;
  for (const auto& column : WorldListColumns()) header += (header.empty() ? "" : ",") + column;
  text += header + "\n";
  size_t rows = 0;
  if (devRows) {
    // Iterates by value: the zeroed player counts stay in the copy, and the second loop still
    // lists the real ones.
    for (HubServerRow s : servers) {
      // No players of its own, so a region's player totals count everyone once.
      s.players = 0;
      s.playersTotal = 0;
      text += Row(s, kDevPrefix + s.commonName) + "\n";
      ++rows;
    }
  }
  for (const auto& s : servers) {
    text += Row(s, s.commonName) + "\n";
    ++rows;
  }
  // The count covers the development copies too: two servers with devRows end in "4 servers", and
  // an empty list in "0 servers".
  text += std::to_string(rows) + (rows == 1 ? " server" : " servers") + "\n";
  return text;
}

}  // namespace devserver
