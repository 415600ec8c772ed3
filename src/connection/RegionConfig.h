#pragma once
// The regional hub list and the hub the client talks to. The component downloads the list when it
// starts; the hub race and both pickers read it. The server list rules (which row a client may join and
// how a row fills the configuration) live here too, so every reader of a hub's list agrees.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

struct ConfigData;
namespace engine {
class WebRequest;
}  // namespace engine

// One entry of the hub list document; the JSON keys are the field names.
struct RegionServerData {
  std::string region;       // key, unique within the list
  std::string regionName;   // display name
  std::string ip_port;      // hub address, host:port
  std::string hubName;      // display name of the hub's location
  std::string regionImage;  // background image resource of the region picker
};

struct RegionServerList {
  std::vector<RegionServerData> regions;
};

// Region key to one value of its hub, in hub list order (the race starts its requests in that order).
class RegionMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  // False, changing nothing, when the key is already there.
  bool Add(std::string key, std::string value);
  // Null when the key is not there.
  const std::string* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

class RegionConfig : public engine::MonoBehaviour {
  VANTREL_TYPE(RegionConfig, engine::MonoBehaviour)

 public:
  // Where the hub list document lives (ends in "/").
  static constexpr const char* DefaultBucketAddress = "https://content.vantrel.net/";
  // Default home hub: serves the server list, the CA certificate and the statistics upload.
  static constexpr const char* DefaultHomeServer = "http://london.vantrel.net:7300";
  static constexpr const char* DefaultHomeName = "Northern Europe served from London, UK";
  // Both the hub list and each hub's server list give up after this many seconds.
  static constexpr int RequestTimeoutSeconds = 5;
  static constexpr std::string_view ServerListTitle = "VantrelSpace World List";

  static inline std::string bucketAddress = DefaultBucketAddress;
  // Put before every hub's ip_port.
  static inline std::string protocol = "http://";
  static inline std::string pathToJson = "RegionalHubs.json";
  static inline std::string homeServer = DefaultHomeServer;
  static inline std::string homeName = DefaultHomeName;
  // A hub list has been parsed successfully in this process.
  static inline bool hasEverDownloaded = false;
  // Real time of the last successful parse.
  static inline float lastDownloadTime = 0;

  // bucketAddress + pathToJson, taken at construction.
  std::string urlRegionalHubsJson;
  RegionMap urlList;
  RegionMap hubNameList;
  RegionMap regionNameList;
  RegionMap imageList;
  // This instance's list is ready.
  bool hasDownloaded = false;
  // The last download error: the result kind, ":\n", and the request's error text.
  std::string errorText;

  RegionConfig();

  // Listeners run after every finished download attempt, successful or not. They are keyed by owner so
  // that one can remove itself without holding on to a token.
  void AddRegionListListener(const void* owner, std::function<void()> listener);
  void RemoveRegionListListener(const void* owner);
  size_t regionListListenerCount() const { return onRegionListDownloaded.size(); }

  // What the component does when it starts: the list is fetched again and is not ready until then.
  void Download();
  engine::Routine StartRegionRequest(std::string uri);
  // Parses the hub list document; on an error the lists and flags keep their previous values.
  void OnRegionReqestComplete(const std::string& text);

  // A GET of a hub's server list with the request time-out, already sent.
  static std::shared_ptr<engine::WebRequest> GetServerListRequest(const std::string& url);
  // The request succeeded and its body is a server list (it begins with the title).
  static bool IsServerList(const engine::WebRequest& request);
  // The server list's lines: the whole text trimmed, split at "\n" (a line's "\r" stays).
  static std::vector<std::string> SplitServerList(std::string_view text);
  // A line's values, split at ",".
  static std::vector<std::string> SplitServerRow(std::string_view line);
  // A development or local server's common name: such rows are listed only in developer mode and never
  // joined automatically.
  static bool IsDevelopmentServer(std::string_view commonName);
  // Position of `column` in a header; -1 when absent.
  static int32_t ColumnOf(const std::vector<std::string>& header, std::string_view column);
  // A value of a server list as a whole int32: optional white space (a line's "\r") and sign allowed.
  static std::optional<int32_t> ParseInt32(std::string_view value);
  // Index into `lines` of the first server row (lines 2 .. n - 2) a client of `clientVersion` may join,
  // skipping development and local servers and rows whose version range excludes it; -1 when none.
  static int32_t FindServerRow(const std::vector<std::string>& lines, uint32_t clientVersion);
  // Copies a row's values into the configuration by their header names; values that do not parse are
  // logged and leave their field as it was.
  static void ApplyServerRow(const std::vector<std::string>& header, const std::vector<std::string>& row,
                             ConfigData& config);

  static void ResetStatics();

 protected:
  void Start() override;

 private:
  struct Listener {
    const void* owner;
    std::function<void()> call;
  };
  void NotifyRegionListDownloaded();

  std::vector<Listener> onRegionListDownloaded;
};
