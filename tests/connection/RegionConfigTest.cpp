// The hub list component and the server list rules every reader of a hub's list shares.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "connection/ClientDiscoveryFixture.h"
#include "connection/ConfigData.h"
#include "connection/RegionConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "replication/ClientState.h"
#include "support/HttpTestServer.h"

namespace discovery_test {
namespace {

// Feeds hub lists and server lists to RegionConfig and checks what it stores, whom it tells and
// which server row it picks. The fixture tests give the component JSON directly or over a local
// HTTP server, and they watch both its own lists and the static download state that all components
// share. The plain tests follow a server list through its stages: the text is split into lines, a
// line into cells, a row is chosen by name and version, and its cells are applied to a ConfigData
// by header name.
constexpr const char* kTwoRegions =
    R"([{"region":"z","regionName":"Zed","ip_port":"10.0.0.9:7300","hubName":"Zurich","regionImage":"Alps"},)"
    R"( {"region":"a","regionName":"Ay","ip_port":"10.0.0.1:7300","hubName":"Athens"}])";

// Keeps the map's own iteration order, so comparing the result checks the order of the regions as
// well as their presence.
std::vector<std::string> Keys(const RegionMap& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

class RegionConfigTest : public DiscoveryFixture {
 protected:
  RegionConfig* NewConfig() { return engine::GameObject::Create("Hubs")->AddComponent<RegionConfig>(); }
};

TEST_F(RegionConfigTest, TheHubListIsReadInOrderAndABrokenOneLaterChangesNothing) {
  RegionConfig* config = NewConfig();
  // 12.5 is exact in both double and float, so the stored float can be compared for equality
  // further down.
  clock.Set(12.5);
  config->OnRegionReqestComplete(kTwoRegions);

  // "z" comes before "a" in the JSON, so a map that sorted its keys would fail here.
  EXPECT_EQ(Keys(config->urlList), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(*config->urlList.Find("a"), "10.0.0.1:7300");
  EXPECT_EQ(*config->hubNameList.Find("z"), "Zurich");
  EXPECT_EQ(*config->regionNameList.Find("a"), "Ay");
  EXPECT_EQ(*config->imageList.Find("z"), "Alps");
  EXPECT_EQ(*config->imageList.Find("a"), "") << "a missing member reads as empty";
  EXPECT_TRUE(config->hasDownloaded);
  EXPECT_TRUE(RegionConfig::hasEverDownloaded);
  EXPECT_EQ(RegionConfig::lastDownloadTime, 12.5f);
  EXPECT_TRUE(log.Contains("name=z ip_port=10.0.0.9:7300"));
  EXPECT_TRUE(log.Contains("regions=2"));

  // The clock moves on so that a failed read which still recorded its time would show 20 instead
  // of 12.5.
  clock.Set(20);
  // The inputs fail at different depths: text that is no JSON, a region listed twice, an object in
  // place of the array, an element that is no object, a region that is no string, and empty text.
  // In the duplicate case the first entry is fine by itself, so entries must not reach the lists
  // before the whole document has been accepted.
  for (const std::string broken :
       {"not json", R"([{"region":"a"},{"region":"a"}])", R"({"region":"a"})", "[1]", R"([{"region":5}])", ""}) {
    SCOPED_TRACE(broken);
    log.Clear();
    config->OnRegionReqestComplete(broken);
    EXPECT_TRUE(log.Contains("ConsoleMessage: RegionConfig: Exception parsing JSON: "));
    EXPECT_TRUE(log.Contains("json=" + broken));
    EXPECT_EQ(Keys(config->urlList), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(Keys(config->hubNameList), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(RegionConfig::lastDownloadTime, 12.5f);
  }

  // hasDownloaded belongs to one component, while hasEverDownloaded is static and still true from
  // the successful read above. It is reset by hand so that the failed read can be seen to leave
  // both false.
  RegionConfig* fresh = NewConfig();
  RegionConfig::hasEverDownloaded = false;
  fresh->OnRegionReqestComplete("[");
  EXPECT_FALSE(fresh->hasDownloaded);
  EXPECT_FALSE(RegionConfig::hasEverDownloaded);
}

TEST_F(RegionConfigTest, StartingDownloadsTheListAndListenersHearOfEveryAttempt) {
  support::HttpTestServer bucket;
  bucket.Respond("/RegionalHubs.json", Reply(kTwoRegions));
  // Has to be set before the component is created, because the component builds its download
  // address from it at that point.
  RegionConfig::bucketAddress = bucket.Url("/");
  RegionConfig* config = NewConfig();
  EXPECT_EQ(config->urlRegionalHubsJson, bucket.Url("/RegionalHubs.json"));

  int once = 0, always = 0;
  // Only the addresses of these two variables matter: they identify the listeners for adding and
  // removing.
  const int onceOwner = 0, alwaysOwner = 0;
  // This listener removes itself while the listeners are being called. The one added after it must
  // still be reached, so the notification has to survive a change to its own list.
  config->AddRegionListListener(&onceOwner, [&] {
    ++once;
    config->RemoveRegionListListener(&onceOwner);
  });
  config->AddRegionListListener(&alwaysOwner, [&] { ++always; });

  ASSERT_TRUE(RunUntil([&] { return always == 1; }));
  EXPECT_TRUE(config->hasDownloaded);
  EXPECT_EQ(config->urlList.size(), 2u);
  EXPECT_EQ(config->regionListListenerCount(), 1u);

  const std::string missing = bucket.Url("/missing.json");
  // The second attempt fails with a 404 and must still reach the remaining listener; a caller
  // waiting for the list would otherwise never learn that the attempt is over.
  config->StartCoroutine(config->StartRegionRequest(missing));
  ASSERT_TRUE(RunUntil([&] { return always == 2; }));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(config->errorText, "ProtocolError:\nHTTP/1.1 404 Not Found");
  EXPECT_TRUE(log.Contains("ConsoleMessage: RegionConfig: Failed to retrieve " + missing +
                           " Result=ProtocolError:\nHTTP/1.1 404 Not Found"));
  EXPECT_EQ(config->urlList.size(), 2u) << "the earlier list stays";
}

TEST_F(RegionConfigTest, TheGameTemplateCarriesTheComponent) {
  const engine::GameObject* original = engine::Resources::LoadTemplate("RegionConfig");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(original->GetComponent<RegionConfig>(), nullptr);
  // The address is taken when the clone is made, not when the template was.
  RegionConfig::bucketAddress = "http://127.0.0.1:9/";
  engine::GameObject* clone = engine::Instantiate(original);
  EXPECT_EQ(clone->GetComponent<RegionConfig>()->urlRegionalHubsJson, "http://127.0.0.1:9/RegionalHubs.json");
}

TEST(ServerListTest, LinesAreTheTrimmedTextSplitAtLineBreaksKeepingCarriageReturns) {
  // Trimming takes "\n  " off the front and " \n\n" off the end, which leaves three lines. The
  // carriage returns inside the text stay, so whoever reads the last cell of a row has to cope
  // with one.
  EXPECT_EQ(RegionConfig::SplitServerList("\n  title\r\nheader\r\nlast \n\n"),
            (std::vector<std::string>{"title\r", "header\r", "last"}));
  // Empty cells are kept, even after a trailing comma, because cells are matched to header names
  // by position.
  EXPECT_EQ(RegionConfig::SplitServerRow("a,,b,"), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(ServerListTest, TheFirstRowThatIsNeitherLocalNorOutsideTheVersionRangeIsChosen) {
  const uint32_t client = ClientState::VersionToUInt("1.2.0");
  const std::string title = "VantrelSpace World List";
  const std::string header = "serverIP,serverCommonName,appVersion,appVersionMax";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // Index into lines, where 0 is the title and 1 the header, so the first possible row is 2; -1
    // means that no row qualifies.
    int32_t chosen;
  };
  // In the first case rows 2 to 5 are passed over and "my-devbox" at 6 is taken, so "dev" inside a
  // name is not enough to skip it. For client 1.2.0 a minimum of 1.3.0 excludes the row and 1.2.0
  // admits it; a maximum of 1.1.9 excludes it and 1.2.0 admits it. Both bounds are therefore
  // inclusive, and a 0 sets no bound.
  const std::vector<Case> cases = {
      {"development, build and local names",
       {title, header, "i,eu-dev-1,0,0", "i,x-build-2,0,0", "i,192.168.0.4,0,0", "i,127.0.0.1,0,0", "i,my-devbox,0,0",
        "end"},
       6},
      {"a local address only at the start counts", {title, header, "i,10.127.0.1,0,0", "end"}, 2},
      {"needs a newer client", {title, header, "i,a,1.3.0,0", "i,b,1.2.0,0", "end"}, 3},
      {"needs an older client", {title, header, "i,a,0,1.1.9", "i,b,0,1.2.0", "end"}, 3},
      {"zero versions accept every client", {title, header, "i,a,0,0", "end"}, 2},
      {"values beyond the row do not apply", {title, header, "i,a", "end"}, 2},
      {"absent columns do not apply", {title, "serverIP", "i", "end"}, 2},
      {"the closing line is never a server", {title, header, "i,eu-dev-1,0,0", "i,a,0,0"}, -1},
      {"three lines hold no row", {title, header, "i,a,0,0"}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RegionConfig::FindServerRow(c.lines, client), c.chosen) << c.what;
}

TEST(ServerListTest, ARowFillsTheConfigurationByItsHeaderNames) {
  struct Case {
    const char* column;
    const char* value;
    std::function<void(ConfigData&)> expect;  // the change from the starting record
    const char* error;                        // the error line, or null
  };
  // " +7001\r" shows that surrounding white space and a plus sign are accepted. A rate is checked
  // before its fraction is cut off: 30.9 becomes 30, but 120.5 is refused although it would be cut
  // to 120. A caHashUDP that can't be read keeps the old hash, turns encryptUDP off and logs no
  // error, unlike the other columns.
  const std::vector<Case> cases = {
      {"serverIP", "10.1.2.3", [](ConfigData& c) { c.serverIP = "10.1.2.3"; }, nullptr},
      {"serverCommonName", "eu1.example", [](ConfigData& c) { c.serverCommonName = "eu1.example"; }, nullptr},
      {"serverPort", " +7001\r", [](ConfigData& c) { c.serverPort = 7001; }, nullptr},
      {"serverPort", "65533", [](ConfigData&) {}, "Failed to parse serverPort 65533"},
      {"serverPort", "port", [](ConfigData&) {}, "Failed to parse serverPort port"},
      {"fps", "30.9", [](ConfigData& c) { c.serverFrameRate = 30; }, nullptr},
      {"fps", "120", [](ConfigData& c) { c.serverFrameRate = 120; }, nullptr},
      {"fps", "0", [](ConfigData&) {}, "Failed to parse serverFPS 0"},
      // Beyond what the client follows; a huge rate also sized the statistics lists by gigabytes.
      {"fps", "120.5", [](ConfigData&) {}, "Failed to parse serverFPS 120.5"},
      {"fps", "1e9", [](ConfigData&) {}, "Failed to parse serverFPS 1e9"},
      {"fps", "fast", [](ConfigData&) {}, "Failed to parse serverFPS fast"},
      {"playersMax", "-3", [](ConfigData& c) { c.maxPlayers = -3; }, nullptr},
      {"playersMax", "40000", [](ConfigData&) {}, "Failed to parse playersMax 40000"},
      {"caHashUDP", "-5", [](ConfigData& c) { c.clientCAHash = -5; }, nullptr},
      {"caHashUDP", "0",
       [](ConfigData& c) {
         c.clientCAHash = 0;
         c.encryptUDP = false;
       },
       nullptr},
      {"caHashUDP", "abc", [](ConfigData& c) { c.encryptUDP = false; }, nullptr},
      {"caHashUDP", "4294967296", [](ConfigData& c) { c.encryptUDP = false; }, nullptr},
      {"worldName", "Demo", [](ConfigData&) {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + "=" + c.value);
    // A capture for each case, so the error count below covers this row alone.
    engine::LogCapture log;
    ConfigData start;
    // A hash other than 0 lets the cases tell "left alone" (77) from "set to 0".
    start.clientCAHash = 77;
    ConfigData expected = start;
    c.expect(expected);
    // The tested column stands second, so its value must be found by the header's position. The
    // third cell has no header name and must be ignored.
    RegionConfig::ApplyServerRow({"worldName", c.column}, {"w", c.value, "beyond the header"}, start);
    EXPECT_EQ(start, expected);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
    }
  }
}

}  // namespace
}  // namespace discovery_test
