/*
 * Checks how parsed command line options are turned into the client's static configuration. Each
 * test fills a HeadlessOptions, passes it through ApplyHeadlessOptions and then reads the statics
 * it should have changed: server record, certificate, hub addresses, join flag and client
 * switches. Because those statics are shared, the fixture resets them around every test, and tests
 * that loop over cases set up again what their cases depend on. Later tests cover precedence
 * between options and configuration, and that a refused option leaves the record as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/HeadlessOptions.h"
#include "connection/ClientCore.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "support/TempDir.h"

namespace {

class HeadlessOptionsTest : public ::testing::Test {
 protected:
  HeadlessOptionsTest() { Reset(); }
  ~HeadlessOptionsTest() override { Reset(); }

  // Static so that it can also be called between cases inside a test. A class whose statics a
  // tested option starts to change has to be added here, or its value leaks into the next test.
  static void Reset() {
    ServerConfig::ResetStatics();
    NetworkEncrpytion::ResetStatics();
    RegionConfig::ResetStatics();
    ClientState::ResetStatics();
    ClientCore::ResetStatics();
    HUDUI::ResetStatics();
  }

  // Every call through this helper also checks that success and an empty error text go together,
  // so tests need not repeat it. The error is copied out only when the caller asks for it.
  static bool Apply(const HeadlessOptions& options, std::string* errorOut = nullptr) {
    std::string error;
    const bool ok = ApplyHeadlessOptions(options, error);
    if (errorOut) *errorOut = error;
    EXPECT_EQ(ok, error.empty()) << error;
    return ok;
  }

  test_support::TempDir dir;
};

// The four transports take four ports in a row from the base port. 65532 is the highest base that
// fits, since 65532 + 3 = 65535, while 65533 would need port 65536.
TEST_F(HeadlessOptionsTest, ServerAddressTakesIPv4AndABasePortWhoseFourTransportsFit) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c :
       {Case{"127.0.0.1:7314", true}, Case{"10.1.2.3:65532", true}, Case{"10.1.2.3:65533", false},
        Case{"127.0.0.1:0", false}, Case{"127.0.0.1", false}, Case{"localhost:7314", false},
        Case{"127.0.0.1:73x4", false}, Case{"127.0.0.1:", false}, Case{":7314", false}, Case{"127.0.0.1:-5", false}}) {
    // Sentinel values show whether a refused address still wrote to its output; the ip must keep
    // its old text.
    std::string ip = "unchanged";
    int32_t port = -1;
    EXPECT_EQ(ParseServerAddress(c.text, ip, port), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(ip, "unchanged") << c.text;
    }
  }
}

// "direct" is only a filler for an empty region. The same options are applied again over a
// configured "eu", which stays, and then with an explicit region, which wins over both.
TEST_F(HeadlessOptionsTest, ServerFillsTheRecordAndARegionOnlyWhenNoneIsConfigured) {
  HeadlessOptions options;
  options.server = "127.0.0.1:7400";
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(ServerConfig::configData.serverIP, "127.0.0.1");
  EXPECT_EQ(ServerConfig::configData.serverPort, 7400);
  EXPECT_EQ(ServerConfig::configData.serverRegion, "direct");

  ServerConfig::configData.serverRegion = "eu";
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(ServerConfig::configData.serverRegion, "eu");

  options.region = "us";
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(ServerConfig::configData.serverRegion, "us");
}

TEST_F(HeadlessOptionsTest, TransportLeavesExactlyThatOneAllowed) {
  struct Case {
    const char* name;
    bool plainUDP, encryptUDP, plainWS, encryptWS;
  };
  for (const Case& c : {Case{"udp", true, false, false, false}, Case{"dtls", false, true, false, false},
                        Case{"ws", false, false, true, false}, Case{"wss", false, false, false, true}}) {
    // Each case starts from the default flags. Otherwise the single transport left on by the
    // previous case would hide a flag that is not switched off.
    ServerConfig::ResetStatics();
    HeadlessOptions options;
    options.transport = c.name;
    ASSERT_TRUE(Apply(options)) << c.name;
    const ConfigData& config = ServerConfig::configData;
    EXPECT_EQ(config.plainUDP, c.plainUDP) << c.name;
    EXPECT_EQ(config.encryptUDP, c.encryptUDP) << c.name;
    EXPECT_EQ(config.plainWS, c.plainWS) << c.name;
    EXPECT_EQ(config.encryptWS, c.encryptWS) << c.name;
  }
}

TEST_F(HeadlessOptionsTest, CaFileIsTrustedAsGivenWithoutTheHubCheck) {
  // The body is too short to be a real certificate, yet the option is accepted and the text stored
  // unchanged, line breaks included. Applying the option does not parse the file.
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  dir.Write("ca.pem", pem);
  HeadlessOptions options;
  options.caFile = dir / "ca.pem";
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(NetworkEncrpytion::ClientCA, pem);
  // The flag separates a certificate given by the user from one a hub supplied.
  EXPECT_FALSE(NetworkEncrpytion::ClientCAFromHub);
}

// The list's URL is split after its last slash: the address part keeps the slash and the rest
// becomes the document name.
TEST_F(HeadlessOptionsTest, HubListAndHomeSetTheHubAddresses) {
  HeadlessOptions options;
  options.hubList = "http://127.0.0.1:7400/lists/RegionalHubs.json";
  options.home = "http://127.0.0.1:7401";
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(RegionConfig::bucketAddress, "http://127.0.0.1:7400/lists/");
  EXPECT_EQ(RegionConfig::pathToJson, "RegionalHubs.json");
  EXPECT_EQ(RegionConfig::homeServer, "http://127.0.0.1:7401");
}

// The shipped configuration names a region and a server: the discovery options must still lead to
// discovery, and the way the core begins follows from what is left.
TEST_F(HeadlessOptionsTest, DiscoveryOptionsDropWhatWouldSkipTheDiscovery) {
  struct Case {
    const char* what;
    const char* server;
    const char* region;
    const char* hubList;
    const char* expectRegion;
    const char* expectIP;
  };
  const char* hubs = "http://127.0.0.1:7400/RegionalHubs.json";
  // A given server always wins and keeps the configured region unless one is given as well.
  // Without a server, a region or a hub list empties the address so that it has to be discovered,
  // and a hub list without a region empties the region too.
  for (const Case& c :
       {Case{"nothing", "", "", "", "local", "10.0.0.9"}, Case{"region: its server list", "", "us", "", "us", ""},
        Case{"hub list: the race", "", "", hubs, "", ""},
        Case{"hub list and region: the region's list", "", "us", hubs, "us", ""},
        Case{"server and region: that server", "127.0.0.1:7314", "us", "", "us", "127.0.0.1"},
        Case{"server and hub list: that server", "127.0.0.1:7314", "", hubs, "local", "127.0.0.1"}}) {
    SCOPED_TRACE(c.what);
    // Applying a case overwrites these two fields, so the configured values are put back before
    // each one.
    ServerConfig::configData.serverRegion = "local";
    ServerConfig::configData.serverIP = "10.0.0.9";
    HeadlessOptions options;
    options.server = c.server;
    options.region = c.region;
    options.hubList = c.hubList;
    ASSERT_TRUE(Apply(options));
    EXPECT_EQ(ServerConfig::configData.serverRegion, c.expectRegion);
    EXPECT_EQ(ServerConfig::configData.serverIP, c.expectIP);
  }
}

TEST_F(HeadlessOptionsTest, JoinAutoplayDevAndDialogAnswerSetTheClientSwitches) {
  HeadlessOptions options;
  options.join = "player";
  options.autoplay = true;
  options.dev = true;
  options.dialogAnswer = 1;
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(ClientState::globalClientJoinAs, ClientState::JoinFlag_RequestPlayer);
  EXPECT_TRUE(ClientCore::autoPlay);
  EXPECT_TRUE(ClientCore::devMode);
  EXPECT_EQ(HUDUI::headlessDialogAnswer, 1);

  // Only the join text changes before the second Apply, which has to replace the player flag
  // rather than keep it.
  options.join = "spectator";
  ASSERT_TRUE(Apply(options));
  EXPECT_EQ(ClientState::globalClientJoinAs, ClientState::JoinFlag_RequestSpectator);
}

// The file is not merged into the shipped values: serverIP is absent from it and ends up empty
// instead of 10.0.0.1. The region option is applied after the file, so "given" survives.
TEST_F(HeadlessOptionsTest, ConfigFileReplacesTheShippedDocumentAndOptionsOverrideIt) {
  ServerConfig::configData.serverIP = "10.0.0.1";
  ServerConfig::configData.serverRegion = "shipped";
  dir.Write("config.json", R"({"serverPort": 9000, "plainUDP": false})");
  HeadlessOptions options;
  options.configFile = dir / "config.json";
  options.region = "given";
  ASSERT_TRUE(Apply(options));
  const ConfigData& config = ServerConfig::configData;
  EXPECT_EQ(config.serverIP, "");
  EXPECT_EQ(config.serverPort, 9000);
  EXPECT_FALSE(config.plainUDP);
  EXPECT_EQ(config.serverRegion, "given");
}

TEST_F(HeadlessOptionsTest, UnusableValuesAreRefusedWithAReasonAndLeaveTheRecordAlone) {
  // This is valid JSON with the wrong type for the port, so the refusal has to come from reading
  // the field, not from the JSON syntax.
  dir.Write("broken.json", R"({"serverPort": "many"})");
  struct Case {
    const char* what;
    HeadlessOptions options;
  };
  // The size must match the entries filled in below. A slot left unfilled would hold default
  // options, which apply successfully and so fail the check for a refusal.
  std::vector<Case> cases(10);
  cases[0] = {"server", {}};
  cases[0].options.server = "somewhere";
  cases[1] = {"transport", {}};
  cases[1].options.transport = "carrier-pigeon";
  cases[2] = {"missing ca file", {}};
  cases[2].options.caFile = dir / "absent.pem";
  cases[3] = {"hub list without a document", {}};
  // The URL ends in its last slash, so nothing remains for the document name.
  cases[3].options.hubList = "http://127.0.0.1:7400/";
  cases[4] = {"hub list not on the web", {}};
  cases[4].options.hubList = "file:///etc/RegionalHubs.json";
  cases[5] = {"home not on the web", {}};
  cases[5].options.home = "ftp://hub";
  cases[6] = {"join", {}};
  cases[6].options.join = "referee";
  cases[7] = {"malformed config", {}};
  cases[7].options.configFile = dir / "broken.json";
  cases[8] = {"world pick", {}};
  cases[8].options.pickWorld = "second";
  cases[9] = {"start", {}};
  cases[9].options.startAt = "lobby";
  for (const Case& c : cases) {
    Reset();
    ServerConfig::configData.serverIP = "10.0.0.1";
    // The copy is taken after a server address is set, so a refusal that had first cleared the
    // record would show up as a difference.
    const ConfigData before = ServerConfig::configData;
    std::string error;
    EXPECT_FALSE(Apply(c.options, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(ServerConfig::configData, before) << c.what;
    // The home server lives outside the record compared above and needs its own check, mainly for
    // the case with the unusable home address.
    EXPECT_EQ(RegionConfig::homeServer, RegionConfig::DefaultHomeServer) << c.what;
  }
}

TEST_F(HeadlessOptionsTest, TheProgramStartsWithTheGameSceneOrThePickerStartAtNames) {
  struct Case {
    const char* startAt;
    const char* scene;
  };
  for (const Case& c : {Case{"", "Client"}, Case{"world", "WorldPicker"}, Case{"region", "RegionPicker"}}) {
    HeadlessOptions options;
    options.startAt = c.startAt;
    // "first" and a row number such as the "3" below are accepted as world picks, whereas "second"
    // is refused in the test above.
    options.pickWorld = "first";
    ASSERT_TRUE(Apply(options)) << c.startAt;
    EXPECT_EQ(StartScene(options), c.scene);
  }
  HeadlessOptions numbered;
  numbered.pickWorld = "3";
  EXPECT_TRUE(Apply(numbered));
}

}  // namespace
