/*
 * Downloads the hub list into four maps keyed by region, and holds the rules for reading a hub's
 * server list. Download starts a coroutine that waits for the request, parses the body on success
 * and then calls the listeners in either case, so a listener has to check hasDownloaded. For
 * server lists the order is IsServerList, SplitServerList, FindServerRow, then ApplyServerRow with
 * the header and the chosen row. Those steps are static and share no instance state; columns are
 * found by header name, so their order in a list may change.
 */
#include "connection/RegionConfig.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <utility>

#include "connection/ClientCore.h"
#include "connection/ConfigData.h"
#include "connection/ServerConfig.h"
#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "platform/services/WebRequest.h"
#include "platform/text/SplitText.h"
#include "replication/ClientState.h"

VANTREL_REFLECT(RegionConfig) {}

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  // Both positions are inclusive, hence the + 1: " 42\r" has first 1 and last 2, which gives the
  // two characters "42".
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// A whole number with optional white space around it and an optional sign, inside [low, high]. The last
// value of a line keeps the line's "\r", which this also allows.
std::optional<int64_t> ParseInteger(std::string_view value, int64_t low, int64_t high) {
  value = Trim(value);
  // from_chars accepts a leading "-" but not a "+", so the plus is dropped by hand.
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  int64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Parsing must reach the end of the text; otherwise "7300x" would pass as 7300.
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  if (number < low || number > high) return std::nullopt;
  return number;
}

std::optional<float> ParseFloat(std::string_view value) {
  value = Trim(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  float number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

std::string TextMember(const nlohmann::json& entry, const char* key) {
  const auto it = entry.find(key);
  // A missing key and a JSON null both read as empty text. Another type throws, which makes
  // OnRegionReqestComplete reject the whole list.
  if (it == entry.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a string");
  return it->get<std::string>();
}

RegionServerList ParseRegionServerList(const std::string& text) {
  // The document is a bare array, so it is wrapped in an object to give it a name: "[]" becomes
  // {"regions":[]} and yields an empty list, not an error. Malformed text throws here.
  const auto document = nlohmann::json::parse("{\"regions\":" + text + "}");
  const auto& regions = document.at("regions");
  if (!regions.is_array()) throw std::runtime_error("the hub list is not a JSON array");
  RegionServerList list;
  for (const auto& entry : regions) {
    if (!entry.is_object()) throw std::runtime_error("a hub list entry is not a JSON object");
    list.regions.push_back({TextMember(entry, "region"), TextMember(entry, "regionName"), TextMember(entry, "ip_port"),
                            TextMember(entry, "hubName"), TextMember(entry, "regionImage")});
  }
  return list;
}

// The row's value in `column`, or nothing when the column is absent or lies beyond the row's values.
const std::string* ValueAt(const std::vector<std::string>& row, int32_t column) {
  // The -1 that ColumnOf gives for an absent column ends up here and reads as no value.
  if (column < 0 || static_cast<size_t>(column) >= row.size()) return nullptr;
  return &row[static_cast<size_t>(column)];
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

bool RegionMap::Add(std::string key, std::string value) {
  // The first value for a key wins. The search is linear, which keeps the entries in the order
  // they were added.
  if (Contains(key)) return false;
  entries_.emplace_back(std::move(key), std::move(value));
  return true;
}

const std::string* RegionMap::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

RegionConfig::RegionConfig() : urlRegionalHubsJson(bucketAddress + pathToJson) {}

void RegionConfig::Start() { Download(); }

void RegionConfig::Download() {
  ServerConfig::EnsureLoaded();
  // Only the flag is cleared; the maps keep the previous list until a new one has been parsed.
  hasDownloaded = false;
  StartCoroutine(StartRegionRequest(urlRegionalHubsJson));
}

void RegionConfig::AddRegionListListener(const void* owner, std::function<void()> listener) {
  onRegionListDownloaded.push_back({owner, std::move(listener)});
}

void RegionConfig::RemoveRegionListListener(const void* owner) {
  std::erase_if(onRegionListDownloaded, [owner](const Listener& l) { return l.owner == owner; });
}

void RegionConfig::NotifyRegionListDownloaded() {
  // A copy: listeners remove themselves, and may add others, while being called.
  const std::vector<Listener> listeners = onRegionListDownloaded;
  for (const Listener& listener : listeners) listener.call();
}

// The address is taken by value because the coroutine still needs it after the wait, for the error
// message.
engine::Routine RegionConfig::StartRegionRequest(std::string uri) {
  auto request = engine::WebRequest::Get(uri);
  request->timeout = RequestTimeoutSeconds;
  request->Send();
  co_await request;
  if (request->result() == engine::WebRequestResult::Success) {
    OnRegionReqestComplete(request->text());
  } else {
    errorText = std::string(engine::WebRequestResultName(request->result())) + ":\n" + request->error();
    ClientCore::ConsoleMessage("RegionConfig: Failed to retrieve " + uri + " Result=" + errorText);
  }
  // Also reached when the body did not parse, since OnRegionReqestComplete catches the exception
  // itself.
  NotifyRegionListDownloaded();
}

void RegionConfig::OnRegionReqestComplete(const std::string& text) {
  try {
    const RegionServerList list = ParseRegionServerList(text);
    // The maps are filled as locals and moved into the members after the last entry, so an error
    // halfway through leaves the old list whole.
    RegionMap urls, hubNames, regionNames, images;
    for (const RegionServerData& entry : list.regions) {
      engine::Debug::Log("name=" + entry.region + " ip_port=" + entry.ip_port);
      // All four maps get the same keys, so checking the first Add is enough to catch a duplicate.
      if (!urls.Add(entry.region, entry.ip_port))
        throw std::runtime_error("region \"" + entry.region + "\" is listed twice");
      hubNames.Add(entry.region, entry.hubName);
      regionNames.Add(entry.region, entry.regionName);
      images.Add(entry.region, entry.regionImage);
    }
    urlList = std::move(urls);
    hubNameList = std::move(hubNames);
    regionNameList = std::move(regionNames);
    imageList = std::move(images);
    engine::Debug::Log("regions=" + std::to_string(urlList.size()));
    hasDownloaded = true;
    hasEverDownloaded = true;
    lastDownloadTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  } catch (const std::exception& e) {
    engine::Debug::Log("json=" + text);
    ClientCore::ConsoleMessage(std::string("RegionConfig: Exception parsing JSON: ") + e.what());
  }
}

std::shared_ptr<engine::WebRequest> RegionConfig::GetServerListRequest(const std::string& url) {
  auto request = engine::WebRequest::Get(url);
  request->timeout = RequestTimeoutSeconds;
  request->Send();
  return request;
}

bool RegionConfig::IsServerList(const engine::WebRequest& request) {
  return request.result() == engine::WebRequestResult::Success && request.text().starts_with(ServerListTitle);
}

std::vector<std::string> RegionConfig::SplitServerList(std::string_view text) {
  // Trimming first keeps a final newline from adding an empty last line, which would shift the
  // range FindServerRow searches.
  return engine::SplitText(Trim(text), '\n');
}

std::vector<std::string> RegionConfig::SplitServerRow(std::string_view line) { return engine::SplitText(line, ','); }

bool RegionConfig::IsDevelopmentServer(std::string_view commonName) {
  // The two name parts match anywhere, as in "eu-dev-2", but the address prefixes match only at
  // the start.
  return commonName.find("-dev-") != std::string_view::npos || commonName.find("-build-") != std::string_view::npos ||
         StartsWith(commonName, "192.168.") || StartsWith(commonName, "127.0.");
}

int32_t RegionConfig::ColumnOf(const std::vector<std::string>& header, std::string_view column) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == column) return static_cast<int32_t>(i);
  }
  return -1;
}

std::optional<int32_t> RegionConfig::ParseInt32(std::string_view value) {
  // Parsed as 64 bits and then range-checked, so 3000000000 is refused instead of wrapping to a
  // negative number.
  const auto number = ParseInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  if (!number) return std::nullopt;
  return static_cast<int32_t>(*number);
}

int32_t RegionConfig::FindServerRow(const std::vector<std::string>& lines, uint32_t clientVersion) {
  // The first two lines and the last are not server rows, so four lines are the least that can
  // hold one. With exactly four, only index 2 is tried.
  if (lines.size() < 4) return -1;
  const std::vector<std::string> header = SplitServerRow(lines[1]);
  const int32_t commonNameColumn = ColumnOf(header, "serverCommonName");
  const int32_t versionColumn = ColumnOf(header, "appVersion");
  const int32_t versionMaxColumn = ColumnOf(header, "appVersionMax");
  for (size_t line = 2; line + 1 < lines.size(); ++line) {
    const std::vector<std::string> row = SplitServerRow(lines[line]);
    // Development and local servers are never joined automatically.
    if (const std::string* name = ValueAt(row, commonNameColumn); name && IsDevelopmentServer(*name)) continue;
    if (const std::string* version = ValueAt(row, versionColumn)) {
      const uint32_t oldest = ClientState::VersionToUInt(*version);
      // Both bounds are inclusive, and a bound of 0 counts as no limit. With converted bounds 5
      // and 7, a client at 5 or 7 may join, one at 4 is skipped here and one at 8 by the next
      // check.
      if (oldest != 0 && oldest > clientVersion) continue;
    }
    if (const std::string* version = ValueAt(row, versionMaxColumn)) {
      const uint32_t newest = ClientState::VersionToUInt(*version);
      if (newest != 0 && newest < clientVersion) continue;
    }
    return static_cast<int32_t>(line);
  }
  return -1;
}

void RegionConfig::ApplyServerRow(const std::vector<std::string>& header, const std::vector<std::string>& row,
                                  ConfigData& config) {
  // Stops at the shorter of the two lists, so surplus values are ignored and missing ones leave
  // their fields unchanged. A column without a branch below is passed over.
  for (size_t i = 0; i < row.size() && i < header.size(); ++i) {
    const std::string& column = header[i];
    const std::string& value = row[i];
    if (column == "serverIP") {
      config.serverIP = value;
    } else if (column == "serverCommonName") {
      config.serverCommonName = value;
    } else if (column == "serverPort") {
      // The secure WebSocket listens on base + 3, which must still be a port.
      if (const auto port = ParseInteger(value, 0, ConfigData::MaxBasePort)) {
        config.serverPort = static_cast<int32_t>(*port);
      } else {
        engine::Debug::LogError("Failed to parse serverPort " + value);
      }
    } else if (column == "fps") {
      // A rate the client cannot follow is as unusable as no number.
      const auto fps = ParseFloat(value);
      // Both comparisons are false for a NaN, which from_chars can produce from text, so it is
      // refused along with infinities.
      if (fps && *fps >= static_cast<float>(ConfigData::MinServerFrameRate) &&
          *fps <= static_cast<float>(ConfigData::MaxServerFrameRate)) {
        // The cast drops the fraction: an accepted 30.9 is stored as 30. The range check comes
        // first, so the value fits the integer.
        config.serverFrameRate = static_cast<int32_t>(*fps);
      } else {
        engine::Debug::LogError("Failed to parse serverFPS " + value);
      }
    } else if (column == "playersMax") {
      if (const auto players =
              ParseInteger(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max())) {
        config.maxPlayers = static_cast<int16_t>(*players);
      } else {
        engine::Debug::LogError("Failed to parse playersMax " + value);
      }
    } else if (column == "caHashUDP") {
      if (const auto hash = ParseInt32(value)) {
        // One column sets two fields: a non-zero hash is stored and turns encryptUDP on, while 0
        // is stored and turns it off.
        config.clientCAHash = *hash;
        config.encryptUDP = *hash != 0;
      } else {
        config.encryptUDP = false;
      }
    }
  }
}

// Existing components keep their lists and the address they built at construction; only the shared
// values return to their defaults.
void RegionConfig::ResetStatics() {
  bucketAddress = DefaultBucketAddress;
  protocol = "http://";
  pathToJson = "RegionalHubs.json";
  homeServer = DefaultHomeServer;
  homeName = DefaultHomeName;
  hasEverDownloaded = false;
  lastDownloadTime = 0;
}
