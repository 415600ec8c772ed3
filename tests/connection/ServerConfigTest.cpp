#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>

#include "connection/ServerConfig.h"
#include "platform/content/Resources.h"
#include "platform/services/LogCapture.h"
#include "platform/services/PlayerPrefs.h"
#include "replication/SceneState.h"

namespace {

class ServerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerConfig::ResetStatics();
    SceneState::ResetStatics();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("server_config_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Resources::SetRoot(dir_);
    engine::PlayerPrefs::Open(dir_ / "prefs.sqlite");
  }
  void TearDown() override {
    engine::PlayerPrefs::Close();
    engine::Resources::ResetStatics();
    ServerConfig::ResetStatics();
    SceneState::ResetStatics();
    std::filesystem::remove_all(dir_);
  }

  void WriteConfig(const std::string& text) const { std::ofstream(dir_ / "Config.json", std::ios::binary) << text; }

  std::filesystem::path dir_;
  engine::LogCapture capture_;
};

ConfigData With(void (*change)(ConfigData&)) {
  ConfigData data;
  change(data);
  return data;
}

struct DocumentCase {
  const char* name;
  const char* document;
  ConfigData expected;
  bool error;
};
// Test listings show the case name instead of its bytes.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class ServerConfigDocumentTest : public ServerConfigTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(ServerConfigDocumentTest, LoadsOnce) {
  const DocumentCase& c = GetParam();
  WriteConfig(c.document);

  ServerConfig::EnsureLoaded();
  ServerConfig::EnsureLoaded();

  EXPECT_TRUE(ServerConfig::loaded);
  EXPECT_EQ(ServerConfig::configData, c.expected);
  EXPECT_EQ(capture_.Count(engine::LogLevel::Error, "ServerConfig - Exception opening open Resources/Config.json: "),
            c.error ? 1u : 0u);
  EXPECT_EQ(capture_.Count("Server not created"), c.error ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ServerConfigDocumentTest,
    ::testing::Values(
        DocumentCase{"Empty", "{}", ConfigData{}, false},
        DocumentCase{"RegionOnly", R"({"serverRegion": "eu-west"})",
                     With([](ConfigData& d) { d.serverRegion = "eu-west"; }), false},
        DocumentCase{"DirectServer", R"({"serverIP": "10.1.2.3", "serverPort": 7777, "serverRegion": "eu"})",
                     With([](ConfigData& d) {
                       d.serverIP = "10.1.2.3";
                       d.serverPort = 7777;
                       d.serverRegion = "eu";
                     }),
                     false},
        DocumentCase{"NoPlainUdp", R"({"plainUDP": false})", With([](ConfigData& d) { d.plainUDP = false; }), false},
        DocumentCase{"AllFields",
                     R"({"serverIP": "1.2.3.4", "serverPort": 7000.0, "serverFrameRate": 30, "serverRegion": "us",
                         "maxPlayers": 64, "serverCommonName": "play.example", "clientCAHash": -559038737,
                         "encryptUDP": false, "encryptWS": false, "plainUDP": false, "plainWS": false,
                         "shareURL": "https://play.example/get", "discordURL": "https://discord.gg/x",
                         "supportEmail": "help@play.example"})",
                     With([](ConfigData& d) {
                       d.serverIP = "1.2.3.4";
                       d.serverPort = 7000;
                       d.serverFrameRate = 30;
                       d.serverRegion = "us";
                       d.maxPlayers = 64;
                       d.serverCommonName = "play.example";
                       d.clientCAHash = -559038737;
                       d.encryptUDP = d.encryptWS = d.plainUDP = d.plainWS = false;
                       d.shareURL = "https://play.example/get";
                       d.discordURL = "https://discord.gg/x";
                       d.supportEmail = "help@play.example";
                     }),
                     false},
        DocumentCase{"UnknownKeysIgnored", R"({"serverPort": 9000, "colour": "blue", "nested": {"serverPort": 1}})",
                     With([](ConfigData& d) { d.serverPort = 9000; }), false},
        DocumentCase{"NullTextIsUnset", R"({"serverIP": null})", ConfigData{}, false},
        DocumentCase{"NonAsciiBytesBecomeQuestionMarks", "{\"serverCommonName\": \"h\xC3\xA9st\"}",
                     With([](ConfigData& d) { d.serverCommonName = "h??st"; }), false},
        DocumentCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF{\"serverRegion\": \"eu\"}",
                     With([](ConfigData& d) { d.serverRegion = "eu"; }), false},
        DocumentCase{"Malformed", R"({"serverIP": "1.2.3.4", "serverPort": )", ConfigData{}, true},
        DocumentCase{"NotAnObject", R"(["serverIP", "1.2.3.4"])", ConfigData{}, true},
        // Members are read in declaration order: those before the bad one stay applied.
        DocumentCase{"WrongTypeKeepsEarlierFields",
                     R"({"serverRegion": "eu", "serverPort": "7777", "serverIP": "1.2.3.4"})",
                     With([](ConfigData& d) { d.serverIP = "1.2.3.4"; }), true},
        DocumentCase{"PortWithoutRoomForAllTransports", R"({"serverPort": 65533})", ConfigData{}, true},
        DocumentCase{"FractionalPort", R"({"serverPort": 7777.5})", ConfigData{}, true},
        DocumentCase{"ZeroFrameRate", R"({"serverFrameRate": 0})", ConfigData{}, true},
        DocumentCase{"MaxPlayersBeyond16Bits", R"({"maxPlayers": 40000})", ConfigData{}, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ServerConfigTest, MissingDocumentLogsOneErrorAndKeepsDefaults) {
  ServerConfig::EnsureLoaded();
  ServerConfig::EnsureLoaded();

  EXPECT_TRUE(ServerConfig::loaded);
  EXPECT_EQ(ServerConfig::configData, ConfigData{});
  EXPECT_EQ(capture_.lines().size(), 1u);
  EXPECT_EQ(capture_.Count(engine::LogLevel::Error, "ServerConfig - failed to open Resources/Config.json"), 1u);
}

TEST_F(ServerConfigTest, ClientLogsStoredRegionChoicesWithoutApplyingThem) {
  engine::PlayerPrefs::SetString("serverRegion", "ap-south");
  engine::PlayerPrefs::SetString("homeServer", "https://hub.example");

  ServerConfig::ReadJSON(R"({"serverRegion": "eu"})");
  EXPECT_FALSE(capture_.Contains("ap-south"));

  SceneState::isServer = false;
  ServerConfig::ReadJSON(R"({"serverRegion": "eu"})");
  EXPECT_TRUE(capture_.Contains("ap-south"));
  EXPECT_TRUE(capture_.Contains("https://hub.example"));
  EXPECT_FALSE(capture_.Contains("home name"));
  EXPECT_EQ(ServerConfig::configData.serverRegion, "eu");
}

TEST_F(ServerConfigTest, ShippedDocumentNamesTheLocalServer) {
  engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
  ServerConfig::EnsureLoaded();

  ConfigData expected;
  expected.serverIP = "127.0.0.1";
  expected.serverPort = 7777;
  expected.serverRegion = "local";
  expected.serverCommonName = "localhost";
  EXPECT_EQ(ServerConfig::configData, expected);
  EXPECT_FALSE(capture_.Contains(engine::LogLevel::Error, "ServerConfig"));

  // Unknown keys are ignored silently, so a misspelt one would go unnoticed.
  const std::set<std::string> fields = {
      "serverIP",   "serverPort", "serverFrameRate", "serverRegion", "maxPlayers", "serverCommonName", "clientCAHash",
      "encryptUDP", "encryptWS",  "plainUDP",        "plainWS",      "shareURL",   "discordURL",       "supportEmail"};
  const auto document =
      nlohmann::json::parse(std::ifstream(std::filesystem::path(VANTREL_TEST_RESOURCES) / "Config.json"));
  for (const auto& [key, value] : document.items()) EXPECT_TRUE(fields.contains(key)) << key;
}

}  // namespace
