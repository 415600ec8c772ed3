// Server discovery: the race between regional hubs (the first usable answer wins a race, a region that
// wins twice is joined), one configured region's list, and the server row the client connects to.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "connection/ClientDiscoveryFixture.h"
#include "connection/QuietClientCore.h"
#include "platform/core/GameObject.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

using RaceClient = QuietClientCore;

namespace discovery_test {
namespace {

// Drives a client core through server discovery and checks the region, server row and stage it
// ends with. The first tests deliver server lists straight to the client's callback and set the
// clock themselves, which makes each ping exact. The later ones run frames against local HTTP
// servers, so the hub list, the requests and the answers take their real path. Outcomes are read
// from the client, from the static configuration and home server, and from the log and chat lines.
// Race numbers start at 0, and -1 stands for a configured region without a race.
constexpr const char* kHeader =
    "serverIP,serverCommonName,serverPort,fps,playersMax,caHashUDP,appVersion,appVersionMax";

// The version columns are 0,0, which admits every client. The address is a loopback one, yet the
// row still qualifies, because the rule about local servers looks at the common name.
std::string Row(const std::string& commonName, int port, const std::string& caHash = "0") {
  return "127.0.0.1," + commonName + "," + std::to_string(port) + ",30,64," + caHash + ",0,0";
}

// The last line of a list is never taken as a server. Without the closing line the final row falls
// into that place, so a list with one row then offers none.
std::string ServerList(const std::vector<std::string>& rows, bool closingLine = true) {
  std::string text = "VantrelSpace World List\n" + std::string(kHeader) + "\n";
  for (const std::string& row : rows) text += row + "\n";
  if (closingLine) text += std::to_string(rows.size()) + " servers\n";
  return text;
}

// The text is put together without escaping, so region names must not contain quotes or
// backslashes. A size above 1 means that an entry already follows the bracket and a comma is due.
std::string HubList(const std::vector<std::pair<std::string, uint16_t>>& regions) {
  std::string json = "[";
  for (const auto& [region, port] : regions) {
    if (json.size() > 1) json += ",";
    json += R"({"region":")" + region + R"(","regionName":")" + region + R"(","ip_port":"127.0.0.1:)" +
            std::to_string(port) + R"(","hubName":"here","regionImage":""})";
  }
  return json + "]";
}

class RegionDiscoveryTest : public DiscoveryFixture {
 protected:
  // Adding the component is enough to start discovery once frames run; the loopback tests call
  // nothing else on the client.
  RaceClient* NewClient() { return engine::GameObject::Create("Client")->AddComponent<RaceClient>(); }

  // A core whose hub list holds regions "a" and "b" on ports nothing listens on: the requests each race
  // starts stay unanswered, and the test delivers the answers itself at the times it chooses.
  RaceClient* ClientWithHubs() {
    RaceClient* client = NewClient();
    auto* hubs = engine::GameObject::Create("Hubs")->AddComponent<RegionConfig>();
    // Handing the JSON over directly fills the hub list without a download, and each test decides
    // when the race begins.
    hubs->OnRegionReqestComplete(HubList({{"a", support::UnusedLoopbackPort()}, {"b", support::UnusedLoopbackPort()}}));
    client->regionConfig = hubs;
    client->goRegionConfig = hubs->gameObject();
    return client;
  }

  // Builds the same address that becomes the home server when the region is joined. The region
  // must be in the hub list, since the lookup result is dereferenced unchecked.
  static std::string HubUrl(RaceClient* client, const std::string& region) {
    return RegionConfig::protocol + *client->regionConfig->urlList.Find(region);
  }

  // The answer of `region` in `race`, `ms` after that race started.
  void Answer(RaceClient* client, int race, const std::string& region, double ms, bool ok = true) {
    // The time is counted from the start of the given race, not from the previous answer, so 40
    // and then 90 means 50 ms between the two. The race must already have started, or there is no
    // start time to read.
    clock.Set(client->regionDownloadStart[static_cast<size_t>(race)] + ms / 1000.0);
    const std::string body = ok ? ServerList({Row(region + ".example", 7300)}) : "";
    client->OnServerListDownloadedFromRegion(region, HubUrl(client, region), body, ok, race);
  }

  // Empties the chat as it reads it, so each check sees only the lines added since the previous
  // one.
  static std::vector<std::string> TakeChat() { return std::exchange(HUDUI::chatMessages, {}); }
};

TEST_F(RegionDiscoveryTest, ARegionIsJoinedOnceItHasWonTwoRaces) {
  struct Step {
    int race;
    const char* region;
    double ms;
    bool ok;
  };
  struct Case {
    const char* what;
    std::vector<Step> replies;
    const char* chosen;
    // Number of the race in which the region was joined, counted from 0: two wins in a row end at
    // 1.
    int32_t lastRace;
    // Regions in the order of their first win; one that wins again is not added a second time.
    std::vector<std::string> winners;
  };
  // In the second case a wins race 0 and b race 1, so neither has two wins; a's answer in race 2
  // gives it the second one. In the third, a is quicker both times but its answers failed, so b
  // wins at 60 ms. In the last, 124.6 ms counts as 125, which is no longer under the limit, while
  // 124.4 counts as 124 and wins although it is delivered second.
  const std::vector<Case> cases = {
      {"a at 40 ms, b at 90 ms, twice",
       {{0, "a", 40, true}, {0, "b", 90, true}, {1, "a", 40, true}, {1, "b", 90, true}},
       "a",
       1,
       {"a"}},
      {"a, then b, then a again",
       {{0, "a", 40, true}, {0, "b", 90, true}, {1, "b", 30, true}, {1, "a", 50, true}, {2, "a", 20, true}},
       "a",
       2,
       {"a", "b"}},
      {"a failed answer never wins",
       {{0, "a", 10, false}, {0, "b", 60, true}, {1, "a", 10, false}, {1, "b", 60, true}},
       "b",
       1,
       {"b"}},
      {"124.6 ms rounds up to the limit, 124.4 ms down below it",
       {{0, "a", 124.6, true}, {0, "b", 124.4, true}, {1, "a", 124.6, true}, {1, "b", 124.4, true}},
       "b",
       1,
       {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Results land in statics such as configData and homeServer, so each case starts over before
    // its client is made.
    Fresh();
    RaceClient* client = ClientWithHubs();
    // Starts race 0 and records its start time, which Answer needs.
    client->OnRegionListDownloaded();
    for (const Step& reply : c.replies) Answer(client, reply.race, reply.region, reply.ms, reply.ok);

    EXPECT_EQ(ServerConfig::configData.serverRegion, c.chosen);
    EXPECT_EQ(RegionConfig::homeServer, HubUrl(client, c.chosen));
    EXPECT_EQ(ServerConfig::configData.serverCommonName, std::string(c.chosen) + ".example");
    EXPECT_EQ(client->regionRaceCount, c.lastRace);
    EXPECT_EQ(client->regionWinners, c.winners);
    EXPECT_EQ(client->connectingStage, ConnectingStage::ConnectingToServer);
    EXPECT_TRUE(log.Contains("Region " + std::string(c.chosen) + " won race " + std::to_string(c.lastRace) +
                             " TWICE - Connecting to it"));
    EXPECT_TRUE(leftFor.empty());
    // In the first and fourth-race orders alike, an answer that comes after the decision must not
    // connect a second time; the first case delivers b's 90 ms answer after a has been joined.
    EXPECT_EQ(log.Count("AutoSelect Connecting to 127.0.0.1:7300 as 1"), 1u);
  }
}

TEST_F(RegionDiscoveryTest, EveryRaceTooSlowRetriesFiveTimesThenOpensTheRegionPicker) {
  RaceClient* client = ClientWithHubs();
  client->OnRegionListDownloaded();
  // Race 0 and five retries make six races, numbered 0 to 5.
  for (int race = 0; race <= 5; ++race) {
    SCOPED_TRACE(race);
    TakeChat();
    Answer(client, race, "a", 130);
    // A race without a winner ends only when all its regions have answered; giving up after the
    // first slow answer would shut out a quicker region.
    EXPECT_EQ(client->regionRaceCount, race) << "an answer is outstanding";
    Answer(client, race, "b", 130);
    std::vector<std::string> expected = {"Region: a ping = 130ms", "Region: b ping = 130ms"};
    // The last race promises no retry, because the region picker opens instead.
    if (race < 5) expected.push_back("No regions found with ping < 125ms, retrying...");
    EXPECT_EQ(TakeChat(), expected);
  }
  EXPECT_EQ(client->regionRaceCount, 5);
  EXPECT_TRUE(client->regionWinners.empty());
  EXPECT_EQ(leftFor, std::vector<std::string>{"RegionPicker"});
  EXPECT_EQ(client->connectingStage, ConnectingStage::Disconnected);
  EXPECT_EQ(log.Count("OnServerListDownloadedFromRegion: b in 130ms(OK) on race "), 6u);
}

TEST_F(RegionDiscoveryTest, AnswersOfAnOlderRaceOnlyLogTheirTiming) {
  RaceClient* client = ClientWithHubs();
  client->OnRegionListDownloaded();
  Answer(client, 0, "a", 40);  // wins race 0, race 1 starts
  TakeChat();
  Answer(client, 0, "b", 70);  // late answer of race 0
  EXPECT_TRUE(log.Contains("OnServerListDownloadedFromRegion: b in 70ms(OK) on race 0"));
  // Both answers of race 1 are still due. If the late answer were counted against the running
  // race, this would be 1 and race 1 would be judged before its last region had answered.
  EXPECT_EQ(client->regionRaceRemaining, 2);
  EXPECT_TRUE(TakeChat().empty());

  // Race 1 fails entirely: the retry comes after its own last answer, not after race 0's.
  Answer(client, 1, "a", 10, false);
  Answer(client, 1, "b", 10, false);
  // A failed answer still gets its ping line, but 10 ms doesn't make it a winner, so the race is
  // repeated although both pings are under the limit.
  EXPECT_EQ(TakeChat(), (std::vector<std::string>{"Region: a ping = 10ms", "Region: b ping = 10ms",
                                                  "No regions found with ping < 125ms, retrying..."}));
  EXPECT_EQ(client->regionRaceCount, 2);
  // The win from race 0 survives a race without a winner, so one more win would be enough for a.
  EXPECT_EQ(client->regionWinners, std::vector<std::string>{"a"});
}

TEST_F(RegionDiscoveryTest, TheFirstQualifyingRowFillsTheConfiguration) {
  struct Case {
    const char* what;
    std::string list;
    const char* commonName;  // null: no row qualifies and the world picker opens
    int32_t port;
    bool encryptUDP;
    int32_t clientCAHash;
  };
  // Port 7314 stands in none of the lists: it is what the configuration holds when no row is
  // applied. The three-line case has a title, a header and one row, and that row takes the place
  // of the closing line. In the case with a newer client, the minimum of 999.0.0 rules the first
  // row out and the second is taken.
  const std::vector<Case> cases = {
      {"development and local rows are skipped",
       ServerList({Row("eu-dev-1.example", 7001), Row("eu-build-2.example", 7002), Row("192.168.1.9", 7003),
                   Row("127.0.0.1", 7004), Row("eu1.example", 7005)}),
       "eu1.example", 7005, false, 0},
      {"a row needing a newer client is skipped",
       ServerList({"127.0.0.1,new.example,7001,30,64,0,999.0.0,0", Row("old.example", 7002)}), "old.example", 7002,
       false, 0},
      {"hash 0 turns the secure transport off", ServerList({Row("eu1.example", 7001, "0")}), "eu1.example", 7001, false,
       0},
      {"a hash that is no number turns it off too", ServerList({Row("eu1.example", 7001, "abc")}), "eu1.example", 7001,
       false, 0},
      {"a hash turns it on", ServerList({Row("eu1.example", 7001, "-12345")}), "eu1.example", 7001, true, -12345},
      {"three lines hold no row", ServerList({Row("eu1.example", 7001)}, false), nullptr, 7314, true, 0},
      {"only development rows", ServerList({Row("x-dev-1", 7001)}), nullptr, 7314, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ServerConfig::configData.serverRegion = "eu";
    // Starts out true so that the cases with hash 0 and "abc" can show it being turned off, and
    // the cases without a row can show it left alone.
    ServerConfig::configData.encryptUDP = true;
    RaceClient* client = NewClient();
    client->OnServerListDownloadedFromRegion("eu", "http://127.0.0.1:9", c.list, true, -1);

    const ConfigData& config = ServerConfig::configData;
    // The hub that answered becomes the home server even when none of its rows qualifies, as the
    // last two cases show.
    EXPECT_EQ(RegionConfig::homeServer, "http://127.0.0.1:9");
    EXPECT_EQ(config.serverPort, c.port);
    EXPECT_EQ(config.encryptUDP, c.encryptUDP);
    EXPECT_EQ(config.clientCAHash, c.clientCAHash);
    if (c.commonName) {
      EXPECT_EQ(config.serverCommonName, c.commonName);
      EXPECT_EQ(config.serverIP, "127.0.0.1");
      EXPECT_TRUE(log.Contains(c.encryptUDP ? "clientCAHash=" + std::to_string(c.clientCAHash)
                                            : std::string("NetworkEncrpytion.enabled=false")));
      EXPECT_TRUE(log.Contains("AutoSelect Connecting to 127.0.0.1:" + std::to_string(c.port) + " as 1"));
    } else {
      EXPECT_EQ(config.serverIP, "unknown");
      EXPECT_EQ(config.serverCommonName, "");
      EXPECT_TRUE(log.Contains("DisconnectThenLoadWorldPicker()"));
      EXPECT_FALSE(log.Contains("AutoSelect Connecting to"));
    }
  }
}

TEST_F(RegionDiscoveryTest, AnUnusableAnswerForTheConfiguredRegionEndsDiscoverySilently) {
  // The third answer was delivered successfully but has only two lines. That is too short to count
  // as a list, whereas the three-line list in the test above opens the world picker.
  const std::vector<std::pair<std::string, bool>> answers = {
      {"", false}, {"<html>Not found</html>", false}, {"VantrelSpace World List\nheader", true}};
  for (const auto& [body, ok] : answers) {
    SCOPED_TRACE(body);
    Fresh();
    RaceClient* client = NewClient();
    client->OnServerListDownloadedFromRegion("eu", "http://127.0.0.1:9", body, ok, -1);
    // The stage stays where it was: neither a picker nor a connection follows, and the home server
    // isn't replaced by the hub that gave the unusable answer.
    EXPECT_EQ(client->connectingStage, ConnectingStage::DownloadingConfig);
    EXPECT_EQ(RegionConfig::homeServer, RegionConfig::DefaultHomeServer);
    EXPECT_TRUE(HUDUI::chatMessages.empty());
    EXPECT_TRUE(leftFor.empty());
    EXPECT_FALSE(client->isInitialised());
  }
}

TEST_F(RegionDiscoveryTest, AMissingHubListTemplateStopsBeforeTheRace) {
  // The first case writes no file at all; the second writes a template that loads but lacks the
  // component the race needs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the template \"RegionConfig\" is missing"},
      {R"({"name": "RegionConfig"})", "the template \"RegionConfig\" has no RegionConfig component"}};
  for (const auto& [document, error] : cases) {
    SCOPED_TRACE(error);
    Fresh();
    test_support::TempDir root;
    if (!document.empty()) {
      std::filesystem::create_directories(root / "templates");
      std::ofstream(root / "templates" / "RegionConfig.json") << document;
    }
    // Points template loading at the temporary folder, so that the template shipped with the game
    // can't be found instead.
    engine::Resources::SetRoot(root.path());
    RaceClient* client = NewClient();
    client->AutoSelectRegion();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, error));
    EXPECT_EQ(client->connectingStage, ConnectingStage::DownloadingConfig);
    EXPECT_FALSE(client->regionConfig);
  }
}

// ---- over loopback: the hub list, the hubs' server lists and the start-up that uses them ----

TEST_F(RegionDiscoveryTest, TheRaceOverThreeLocalHubsJoinsTheRegionThatWinsTwice) {
  // Answer delays far apart, so the order of the answers is certain; the game clock stands still, so
  // every ping is 0 ms and the order alone decides.
  support::HttpTestServer near, middle, far;
  near.Respond("/", Reply(ServerList({Row("near.example", 7301)})));
  middle.Respond("/", Reply(ServerList({Row("middle.example", 7302)}), 200, 300));
  far.Respond("/", Reply(ServerList({Row("far.example", 7303)}), 200, 600));
  // The quickest hub is listed last, so winning can't come from its place in the list.
  near.Respond("/RegionalHubs.json",
               Reply(HubList({{"far", far.port()}, {"middle", middle.port()}, {"near", near.port()}})));
  // Set before the client exists, because the hub list component takes its address when it is
  // created.
  RegionConfig::bucketAddress = near.Url("/");

  RaceClient* client = NewClient();
  ASSERT_TRUE(RunUntil([&] { return client->connectingStage == ConnectingStage::ConnectingToServer; }));
  // The slower answers of both races still arrive and change nothing.
  ASSERT_TRUE(RunUntil([&] { return log.Count("OnServerListDownloadedFromRegion:") == 6; }));

  EXPECT_TRUE(log.Contains("Region near won race 0 ONCE - Starting another race"));
  EXPECT_TRUE(log.Contains("Region near won race 1 TWICE - Connecting to it"));
  EXPECT_EQ(client->regionWinners, std::vector<std::string>{"near"});
  EXPECT_EQ(client->regionRaceCount, 1);
  EXPECT_EQ(ServerConfig::configData.serverRegion, "near");
  EXPECT_EQ(ServerConfig::configData.serverPort, 7301);
  // The home server is stored without a trailing slash, the same form that the protocol and the
  // ip_port give.
  EXPECT_EQ(RegionConfig::homeServer, near.Url(""));
  EXPECT_TRUE(RegionConfig::hasEverDownloaded);
  EXPECT_EQ(log.Count("AutoSelect Connecting to"), 1u);
  EXPECT_EQ(ChatCount("Region: near ping = 0ms"), 2u);
  EXPECT_TRUE(leftFor.empty());
  // One request for each of the two races; joining near starts no third one.
  EXPECT_EQ(middle.requests().size(), 2u);
}

TEST_F(RegionDiscoveryTest, HubsSlowerThanTheLimitLeadToRetriesAndTheRegionPicker) {
  // Every frame moves the game clock 0.2 s, so no answer can come in under 125 ms.
  support::HttpTestServer hubA, hubB, hubC;
  for (auto* hub : {&hubA, &hubB, &hubC}) hub->Respond("/", Reply(ServerList({Row("eu1.example", 7301)})));
  hubA.Respond("/RegionalHubs.json", Reply(HubList({{"a", hubA.port()}, {"b", hubB.port()}, {"c", hubC.port()}})));
  RegionConfig::bucketAddress = hubA.Url("/");

  NewClient();
  // The second argument is the clock step for each frame. An answer handled one frame after its
  // request already counts as 200 ms.
  ASSERT_TRUE(RunUntil([&] { return !leftFor.empty(); }, 0.2));
  EXPECT_EQ(leftFor, std::vector<std::string>{"RegionPicker"});
  // The first race and five retries, matching the six requests hubC receives below.
  EXPECT_EQ(log.Count("OnRegionListDownloaded: Starting race..."), 6u);
  EXPECT_EQ(log.Count("(OK) on race 5"), 3u);
  EXPECT_GE(ChatCount("No regions found with ping < 125ms, retrying..."), 1u);
  EXPECT_FALSE(log.Contains("AutoSelect Connecting to"));
  EXPECT_TRUE(log.Contains("DisconnectThenLoadRegionPicker()"));
  EXPECT_EQ(hubC.requests().size(), 6u);
}

TEST_F(RegionDiscoveryTest, AnUnreachableHubListOpensTheRegionPicker) {
  // Nothing listens on this port, so the request ends with a connection error rather than an HTTP
  // status. The client still hears of the failed attempt and finds the region list empty.
  RegionConfig::bucketAddress = "http://127.0.0.1:" + std::to_string(support::UnusedLoopbackPort()) + "/";
  NewClient();
  ASSERT_TRUE(RunUntil([&] { return !leftFor.empty(); }));
  EXPECT_TRUE(log.Contains("ConsoleMessage: RegionConfig: Failed to retrieve " + RegionConfig::bucketAddress +
                           "RegionalHubs.json Result=ConnectionError:\n"));
  EXPECT_TRUE(log.Contains("ConsoleMessage: OnRegionListDownloaded: No regions found!"));
  EXPECT_EQ(leftFor, std::vector<std::string>{"RegionPicker"});
}

TEST_F(RegionDiscoveryTest, AConfiguredRegionFetchesOnlyItsListFromTheHomeHub) {
  support::HttpTestServer home;
  home.Respond("/", Reply(ServerList({Row("eu1.example", 7301)})));
  RegionConfig::homeServer = home.Url("");
  // A region that is already set makes the client skip the hub list and the race and ask the home
  // server directly.
  ServerConfig::configData.serverRegion = "eu";

  RaceClient* client = NewClient();
  ASSERT_TRUE(RunUntil([&] { return client->connectingStage == ConnectingStage::ConnectingToServer; }));
  EXPECT_EQ(ServerConfig::configData.serverCommonName, "eu1.example");
  EXPECT_EQ(ServerConfig::configData.serverRegion, "eu");
  // No race was started, and the line below shows that no hub list object was created either.
  EXPECT_EQ(client->regionRaceCount, -1);
  EXPECT_FALSE(client->goRegionConfig);
  EXPECT_EQ(home.requests().size(), 1u);
  for (const std::string& line : HUDUI::chatMessages) EXPECT_FALSE(line.starts_with("Region: ")) << "no race";
  // The server came from a list: the connect lines name where that list was fetched.
  EXPECT_EQ(std::ranges::count(HUDUI::chatMessages, "...from " + home.Url("")), 1);
}

}  // namespace
}  // namespace discovery_test
