/*
 * Checks how Config.json becomes the static ServerConfig::configData and which log lines come with
 * it. Most tests write a document into a directory of their own, call EnsureLoaded and compare the
 * whole configuration, the loaded flag and the captured log. A parameterised table covers good,
 * malformed and out-of-range documents, while single tests cover a missing document, stored player
 * choices and the shipped document. ServerConfig, SceneState, Resources and PlayerPrefs hold
 * process-wide state, so the fixture sets them up before and clears them after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "connection/ServerConfig.h"
#include "platform/content/Resources.h"
#include "platform/services/LogCapture.h"
#include "platform/services/PlayerPrefs.h"
#include "replication/SceneState.h"

namespace {

class ServerConfigTest : public ::testing::Test {
 protected:
  // The directory must exist before the preferences file is opened in it, and the resource root
  // must point there before a test calls EnsureLoaded. Nothing is loaded here, so each test
  // decides what the first load finds.
  void SetUp() override {
    ServerConfig::ResetStatics();
    SceneState::ResetStatics();
    // For the parameterised suite name() is, for instance, "LoadsOnce/Empty", so the slash adds a
    // directory level. That is why create_directories is used below, and why two cases never share
    // a directory.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("server_config_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Resources::SetRoot(dir_);
    engine::PlayerPrefs::Open(dir_ / "prefs.sqlite");
  }
  // The preferences are closed before remove_all deletes the directory that holds their file.
  void TearDown() override {
    engine::PlayerPrefs::Close();
    engine::Resources::ResetStatics();
    ServerConfig::ResetStatics();
    SceneState::ResetStatics();
    std::filesystem::remove_all(dir_);
  }

  // Binary mode keeps the bytes exactly as given, which the byte order mark and non-ASCII cases
  // need. The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  void WriteConfig(const std::string& text) const { std::ofstream(dir_ / "Config.json", std::ios::binary) << text; }

  std::filesystem::path dir_;
  // As a member it is constructed before SetUp runs, and each test gets a fresh one, so counts
  // never include lines of an earlier test.
  engine::LogCapture capture_;
};

// Starts from a default ConfigData, so an expectation names only the fields that differ. The
// parameter is a plain function pointer, so only lambdas without captures can be passed.
ConfigData With(void (*change)(ConfigData&)) {
  ConfigData data;
  change(data);
  return data;
}

// One document and the full outcome of loading it. Because expected is compared as a whole, a
// field that changes without being named in the case fails the test too.
struct DocumentCase {
  const char* name;
  const char* document;
  ConfigData expected;
  // The document cannot be read to its end: one exception line, and no more fields are read.
  bool malformed;
  // Values out of range, each with its own error line; the fields keep what they had.
  std::vector<std::string> ignored;
};
// Test listings show the case name instead of its bytes.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class ServerConfigDocumentTest : public ServerConfigTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(ServerConfigDocumentTest, LoadsOnce) {
  const DocumentCase& c = GetParam();
  WriteConfig(c.document);

  ServerConfig::EnsureLoaded();
  // A second call must neither read nor log again; otherwise the counts of one below would become
  // two.
  ServerConfig::EnsureLoaded();

  EXPECT_TRUE(ServerConfig::loaded);
  EXPECT_EQ(ServerConfig::configData, c.expected);
  EXPECT_EQ(capture_.Count(engine::LogLevel::Error, "ServerConfig - Exception opening open Resources/Config.json: "),
            c.malformed ? 1u : 0u);
  // This line appears only when the document was read to its end, ignored values included, so it
  // is the counterpart of the exception line above.
  EXPECT_EQ(capture_.Count("Server not created"), c.malformed ? 0u : 1u);
  // The count rules out extra complaints and the loop then checks the wording of the expected
  // ones; neither check is enough alone.
  EXPECT_EQ(capture_.Count(engine::LogLevel::Error, "ServerConfig - ignored a value out of range: "), c.ignored.size());
  for (const std::string& line : c.ignored) {
    EXPECT_TRUE(capture_.Contains(engine::LogLevel::Error, "ServerConfig - ignored a value out of range: " + line))
        << line;
  }
}

// The fields a directly configured server needs; a bad value among them must not turn it into a hub race.
ConfigData DirectServer() {
  ConfigData d;
  d.serverIP = "10.1.2.3";
  d.serverPort = 7777;
  d.serverRegion = "eu";
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ServerConfigDocumentTest,
    ::testing::Values(
        DocumentCase{"Empty", "{}", ConfigData{}, false, {}},
        DocumentCase{"RegionOnly",
                     R"({"serverRegion": "eu-west"})",
                     With([](ConfigData& d) { d.serverRegion = "eu-west"; }),
                     false,
                     {}},
        DocumentCase{"DirectServer",
                     R"({"serverIP": "10.1.2.3", "serverPort": 7777, "serverRegion": "eu"})",
                     DirectServer(),
                     false,
                     {}},
        DocumentCase{
            "NoPlainUdp", R"({"plainUDP": false})", With([](ConfigData& d) { d.plainUDP = false; }), false, {}},
        DocumentCase{"AllFields",
                     R"({"serverIP": "1.2.3.4", "serverPort": 7000.0, "serverFrameRate": 120, "serverRegion": "us",
                         "maxPlayers": 64, "serverCommonName": "play.example", "clientCAHash": -559038737,
                         "encryptUDP": false, "encryptWS": false, "plainUDP": false, "plainWS": false,
                         "shareURL": "https://play.example/get", "discordURL": "https://discord.gg/x",
                         "supportEmail": "help@play.example"})",
                     With([](ConfigData& d) {
                       d.serverIP = "1.2.3.4";
                       // The document says 7000.0: a number written with a fraction point is
                       // accepted when its value is whole, while 7777.5 in FractionalPort makes
                       // the document malformed.
                       d.serverPort = 7000;
                       d.serverFrameRate = 120;
                       d.serverRegion = "us";
                       d.maxPlayers = 64;
                       d.serverCommonName = "play.example";
                       d.clientCAHash = -559038737;
                       d.encryptUDP = d.encryptWS = d.plainUDP = d.plainWS = false;
                       d.shareURL = "https://play.example/get";
                       d.discordURL = "https://discord.gg/x";
                       d.supportEmail = "help@play.example";
                     }),
                     false,
                     {}},
        DocumentCase{"UnknownKeysIgnored",
                     R"({"serverPort": 9000, "colour": "blue", "nested": {"serverPort": 1}})",
                     With([](ConfigData& d) { d.serverPort = 9000; }),
                     false,
                     {}},
        DocumentCase{"NullTextIsUnset", R"({"serverIP": null})", ConfigData{}, false, {}},
        DocumentCase{"NonAsciiBytesBecomeQuestionMarks",
                     "{\"serverCommonName\": \"h\xC3\xA9st\"}",
                     With([](ConfigData& d) { d.serverCommonName = "h??st"; }),
                     false,
                     {}},
        DocumentCase{"ByteOrderMarkSkipped",
                     "\xEF\xBB\xBF{\"serverRegion\": \"eu\"}",
                     With([](ConfigData& d) { d.serverRegion = "eu"; }),
                     false,
                     {}},
        DocumentCase{"Malformed", R"({"serverIP": "1.2.3.4", "serverPort": )", ConfigData{}, true, {}},
        DocumentCase{"NotAnObject", R"(["serverIP", "1.2.3.4"])", ConfigData{}, true, {}},
        // Members are read in declaration order: those before the bad one stay applied.
        DocumentCase{"WrongTypeKeepsEarlierFields",
                     R"({"serverRegion": "eu", "serverPort": "7777", "serverIP": "1.2.3.4"})",
                     With([](ConfigData& d) { d.serverIP = "1.2.3.4"; }),
                     true,
                     {}},
        DocumentCase{"FractionalPort", R"({"serverPort": 7777.5})", ConfigData{}, true, {}},
        // A value out of range costs only its own key.
        DocumentCase{"PortWithoutRoomForAllTransports",
                     R"({"serverIP": "10.1.2.3", "serverPort": 65533, "serverRegion": "eu", "serverFrameRate": 30})",
                     With([](ConfigData& d) {
                       d = DirectServer();
                       // The highest accepted port is 65532, three below 65535, so 65533 is
                       // refused and the field keeps its default instead of DirectServer's 7777.
                       d.serverPort = 0;
                       // The frame rate follows the bad port in the document, and still arrives.
                       d.serverFrameRate = 30;
                     }),
                     false,
                     {R"("serverPort" must be an integer from 0 to 65532)"}},
        DocumentCase{"ZeroFrameRate",
                     R"({"serverIP": "10.1.2.3", "serverPort": 7777, "serverFrameRate": 0, "serverRegion": "eu"})",
                     DirectServer(),
                     false,
                     {R"("serverFrameRate" must be an integer from 1 to 120)"}},
        DocumentCase{"FrameRateBeyondTheClient",
                     R"({"serverIP": "10.1.2.3", "serverPort": 7777, "serverFrameRate": 100000000,
                         "serverRegion": "eu"})",
                     DirectServer(),
                     false,
                     {R"("serverFrameRate" must be an integer from 1 to 120)"}},
        DocumentCase{"NumbersBeyond64Bits",
                     R"({"serverIP": "10.1.2.3", "serverPort": 1e30, "serverRegion": "eu",
                         "clientCAHash": 18446744073709551615, "plainWS": false})",
                     With([](ConfigData& d) {
                       d = DirectServer();
                       // 1e30 is a whole number, so unlike 7777.5 it counts as out of range rather
                       // than as a wrong type, and reading goes on.
                       d.serverPort = 0;
                       // Shows that the keys after both refused numbers are still applied.
                       d.plainWS = false;
                     }),
                     false,
                     {R"("serverPort" must be an integer from 0 to 65532)",
                      R"("clientCAHash" must be an integer from -2147483648 to 2147483647)"}},
        DocumentCase{"MaxPlayersBeyond16Bits",
                     R"({"maxPlayers": 40000, "plainUDP": false})",
                     With([](ConfigData& d) { d.plainUDP = false; }),
                     false,
                     {R"("maxPlayers" must be an integer from -32768 to 32767)"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ServerConfigTest, MissingDocumentLogsOneErrorAndKeepsDefaults) {
  // No test file was written, so Resources has no Config.json to open.
  ServerConfig::EnsureLoaded();
  ServerConfig::EnsureLoaded();

  // A failed load also counts as loaded, so the second call does not try again and log a second
  // error.
  EXPECT_TRUE(ServerConfig::loaded);
  EXPECT_EQ(ServerConfig::configData, ConfigData{});
  // The total covers every level, so not even "Server not created" may appear here.
  EXPECT_EQ(capture_.lines().size(), 1u);
  EXPECT_EQ(capture_.Count(engine::LogLevel::Error, "ServerConfig - failed to open Resources/Config.json"), 1u);
}

TEST_F(ServerConfigTest, ClientLogsStoredRegionChoicesWithoutApplyingThem) {
  engine::PlayerPrefs::SetString("serverRegion", "ap-south");
  engine::PlayerPrefs::SetString("homeServer", "https://hub.example");

  // With the reset value of isServer the stored choices stay out of the log; the same call below
  // differs only in that flag.
  ServerConfig::ReadJSON(R"({"serverRegion": "eu"})");
  EXPECT_FALSE(capture_.Contains("ap-south"));

  SceneState::isServer = false;
  ServerConfig::ReadJSON(R"({"serverRegion": "eu"})");
  EXPECT_TRUE(capture_.Contains("ap-south"));
  EXPECT_TRUE(capture_.Contains("https://hub.example"));
  EXPECT_FALSE(capture_.Contains("home name"));
  // The stored "ap-south" is only reported; the document's region stands.
  EXPECT_EQ(ServerConfig::configData.serverRegion, "eu");
}

// Unknown keys are ignored and bad values only logged, so a mistake in the shipped document would go
// unnoticed at run time.
TEST_F(ServerConfigTest, ShippedDocumentReadsWithoutErrorsAndOnlyKnownKeys) {
  // Replaces the temporary root from SetUp. TearDown deletes only dir_, so the shipped resources
  // are left alone.
  engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
  ServerConfig::EnsureLoaded();
  // The short prefix matches all the error lines these tests know: failed to open, exception, and
  // value out of range.
  EXPECT_FALSE(capture_.Contains(engine::LogLevel::Error, "ServerConfig"));

  // Unknown keys are ignored silently, so a misspelt one would go unnoticed.
  const std::set<std::string> fields = {
      "serverIP",   "serverPort", "serverFrameRate", "serverRegion", "maxPlayers", "serverCommonName", "clientCAHash",
      "encryptUDP", "encryptWS",  "plainUDP",        "plainWS",      "shareURL",   "discordURL",       "supportEmail"};
  // Parsed a second time because configData cannot show which keys the document held.
  const auto document =
      nlohmann::json::parse(std::ifstream(std::filesystem::path(VANTREL_TEST_RESOURCES) / "Config.json"));
  // Only top-level keys are compared. A new configuration key used in the shipped document must
  // also be added to the set above.
  for (const auto& [key, value] : document.items()) EXPECT_TRUE(fields.contains(key)) << key;
}

}  // namespace
