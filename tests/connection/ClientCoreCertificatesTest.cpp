// The CA certificate check before a secure connection: a certificate whose hash matches the server's is
// used without a request; otherwise the home hub's copy is downloaded, trimmed and cached, and the
// connection goes ahead whatever the download brought.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "connection/ClientDiscoveryFixture.h"
#include "connection/QuietClientCore.h"
#include "platform/core/GameObject.h"
#include "replication/NameHash.h"
#include "support/HttpTestServer.h"

using SecureClient = QuietClientCore;

namespace discovery_test {
namespace {

constexpr const char* kPem = "-----BEGIN CERTIFICATE-----\nMIIBhub\n-----END CERTIFICATE-----";

class ClientCoreCertificatesTest : public DiscoveryFixture {
 protected:
  ClientCoreCertificatesTest() { Configure(); }

  // A directly configured secure server whose list publishes the hash of kPem.
  void Configure() {
    ConfigData& config = ServerConfig::configData;
    config.serverIP = "127.0.0.1";
    config.serverPort = support::UnusedLoopbackPort();
    config.serverRegion = "eu";
    config.serverCommonName = "localhost";
    config.encryptUDP = true;
    config.clientCAHash = NameHash(kPem);
    RegionConfig::homeServer = hub.Url("");
  }

  // Starts a client and runs frames until it connects.
  SecureClient* StartClient() {
    auto* client = engine::GameObject::Create("Client")->AddComponent<SecureClient>();
    EXPECT_TRUE(RunUntil([&] { return client->connectingStage == ConnectingStage::ConnectingToServer; }));
    return client;
  }

  // The console's last `count` lines, oldest first.
  static std::vector<std::string> LastConsoleLines(int count) {
    std::vector<std::string> lines;
    for (int line = ClientCore::consoleLine - count; line < ClientCore::consoleLine; ++line)
      lines.push_back(ClientCore::consoleLines[static_cast<size_t>(line % ClientCore::ConsoleLineCount)]);
    return lines;
  }

  support::HttpTestServer hub;
};

TEST_F(ClientCoreCertificatesTest, TheBuiltInCertificateMatchingConnectsWithoutARequest) {
  ServerConfig::configData.clientCAHash = NameHash(NetworkEncrpytion::ClientCA);
  StartClient();
  EXPECT_TRUE(log.Contains("ConsoleMessage: Cached ClientCA hash matches"));
  EXPECT_FALSE(log.Contains("Loading Cached ClientCA"));
  EXPECT_TRUE(hub.requests().empty());
}

// encryptUDP also switches the secure transports as a whole: without them no certificate is checked.
TEST_F(ClientCoreCertificatesTest, WithoutEncryptUDPAMismatchConnectsWithoutTheCheck) {
  ServerConfig::configData.encryptUDP = false;
  StartClient();
  EXPECT_FALSE(log.Contains("clientCAHash server="));
  EXPECT_FALSE(log.Contains("ConsoleMessage: Requesting ClientCA Certificate"));
  EXPECT_TRUE(hub.requests().empty());
}

TEST_F(ClientCoreCertificatesTest, AMismatchDownloadsTrimsAndCachesTheCertificateWhichTheNextStartUses) {
  hub.Respond("/ClientCA/localhost", Reply("\n\n" + std::string(kPem) + "\r\n  \n"));
  const int32_t builtIn = NetworkEncrpytion::ClientCAHash;
  auto* first = engine::GameObject::Create("Client")->AddComponent<SecureClient>();
  ASSERT_TRUE(RunUntil([&] { return first->connectingStage == ConnectingStage::RequestingClientCACertificate; }));
  ASSERT_TRUE(RunUntil([&] { return first->connectingStage == ConnectingStage::ConnectingToServer; }));

  EXPECT_TRUE(
      log.Contains("clientCAHash server=" + std::to_string(NameHash(kPem)) + " client=" + std::to_string(builtIn)));
  EXPECT_TRUE(log.Contains("ConsoleMessage: Requesting ClientCA Certificate from " + hub.Url("/ClientCA/localhost")));
  EXPECT_TRUE(log.Contains("ConsoleMessage: Downloaded ClientCA"));
  EXPECT_TRUE(log.Contains("NetworkEncrpytion.ClientCAHash now " + std::to_string(NameHash(kPem))));
  EXPECT_EQ(NetworkEncrpytion::ClientCA, kPem);
  EXPECT_EQ(engine::PlayerPrefs::GetString("ClientCA/localhost"), kPem);
  ASSERT_EQ(hub.requests().size(), 1u);

  // A later start of the program: the built-in certificate again, the stored preferences from disk.
  engine::Object::Destroy(first->gameObject());
  Frame();
  engine::PlayerPrefs::Close();
  NetworkEncrpytion::ResetStatics();
  ClientCore::createdFirstInstance = false;
  engine::PlayerPrefs::Open(prefsDir.path() / "prefs.sqlite");
  log.Clear();

  StartClient();
  EXPECT_TRUE(log.Contains("Loading Cached ClientCA"));
  EXPECT_TRUE(log.Contains("ConsoleMessage: Cached ClientCA hash matches"));
  EXPECT_EQ(NetworkEncrpytion::ClientCA, kPem);
  EXPECT_EQ(hub.requests().size(), 1u) << "no second request";
}

TEST_F(ClientCoreCertificatesTest, AnUnusableDownloadConnectsWithTheCertificateAlreadyHeld) {
  struct Case {
    const char* what;
    support::HttpTestResponse response;
    bool reachable;
    std::vector<std::optional<std::string>> lines;  // the console's last lines; nullopt: any text but ""
  };
  const std::vector<Case> cases = {
      {"an HTML page", Reply("<html>oops</html>"), true, {"Response is not at Certificate:\n<html>oops</html>"}},
      {"not found", Reply("missing", 404), true, {"HTTP/1.1 404 Not Found", "missing"}},
      {"hub unreachable", Reply(""), false, {std::nullopt, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Configure();
    // A cached certificate whose hash does not match: it is used, but no longer kept.
    engine::PlayerPrefs::SetString("ClientCA/localhost", "STALE");
    hub.Respond("/ClientCA/localhost", c.response);
    if (!c.reachable) RegionConfig::homeServer = "http://127.0.0.1:" + std::to_string(support::UnusedLoopbackPort());

    SecureClient* client = StartClient();
    EXPECT_TRUE(log.Contains("Loading Cached ClientCA"));
    EXPECT_EQ(NetworkEncrpytion::ClientCA, "STALE");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ClientCA/localhost"));
    const auto lines = LastConsoleLines(static_cast<int>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i) {
      if (c.lines[i]) {
        EXPECT_EQ(lines[i], *c.lines[i]);
      } else {
        EXPECT_FALSE(lines[i].empty());
      }
    }
    EXPECT_FALSE(log.Contains("Downloaded ClientCA"));
    engine::Object::Destroy(client->gameObject());
    Frame();
  }
}

TEST_F(ClientCoreCertificatesTest, TheCommonNameStaysOnePathSegmentOfTheRequest) {
  ServerConfig::configData.serverCommonName = "a b/../Stats?x=1#y";
  StartClient();
  ASSERT_EQ(hub.requests().size(), 1u);
  EXPECT_EQ(hub.requests()[0].target, "/ClientCA/a%20b%2F..%2FStats%3Fx%3D1%23y");
}

}  // namespace
}  // namespace discovery_test
