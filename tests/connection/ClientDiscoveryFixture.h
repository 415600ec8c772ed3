#pragma once
// An engine on a manual clock for the client's discovery and certificate check: every static they touch
// reset, stored preferences in a private folder, the game's types registered, and the scene the core
// leaves for recorded instead of loaded.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/content/Resources.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/WebRequestService.h"
#include "presentation/hud/HUDUI.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace discovery_test {

// A canned answer of the test's HTTP server.
inline support::HttpTestResponse Reply(std::string body, int status = 200, int delayMs = 0) {
  support::HttpTestResponse response;
  response.status = status;
  response.body = std::move(body);
  response.delay = std::chrono::milliseconds(delayMs);
  return response;
}

class DiscoveryFixture : public test_support::EngineTest {
 protected:
  DiscoveryFixture() {
    RegisterGameTypes();
    Fresh();
  }
  ~DiscoveryFixture() override {
    engine::WebRequestService::ResetStatics();
    engine::PlayerPrefs::Close();
    ResetAll();
  }

  static void ResetAll() {
    test_support::ResetReceiverStatics();
    ClientAnalytics::ResetStatics();
    NetworkClient::ResetStatics();
    NetworkEncrpytion::ResetStatics();
    RegionConfig::ResetStatics();
    ServerConfig::ResetStatics();
    engine::PlayerPrefs::ResetStatics();
    engine::Resources::ResetStatics();
    ClientCore::onLeaveForScene = nullptr;
  }

  // Back to the start for the next case of a table; objects of earlier cases stay, idle, as long as
  // no frame runs.
  void Fresh() {
    ResetAll();
    engine::PlayerPrefs::Open(prefsDir.path() / "prefs.sqlite");
    // Loaded as far as discovery is concerned; each test sets the fields it needs.
    ServerConfig::loaded = true;
    ClientCore::onLeaveForScene = [this](const std::string& scene) { leftFor.push_back(scene); };
    leftFor.clear();
    log.Clear();
  }

  // Runs frames of `step` seconds of game clock until `done` holds. Between frames the test yields
  // briefly so that loopback answers can arrive; the frame bound only ends a test that went wrong.
  bool RunUntil(const std::function<bool()>& done, double step = 0) {
    for (int frame = 0; frame < 20000; ++frame) {
      if (done()) return true;
      Frame(step);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  static size_t ChatCount(const std::string& line) {
    size_t count = 0;
    for (const std::string& message : HUDUI::chatMessages) count += message == line ? 1 : 0;
    return count;
  }

  test_support::TempDir prefsDir;
  std::vector<std::string> leftFor;
};

}  // namespace discovery_test
