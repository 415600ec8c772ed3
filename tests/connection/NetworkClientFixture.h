/*
 * Gives the network client tests a common starting state. The statics are reset before and after
 * each test, so settings and counters cannot leak between them, and SetUp then plugs a recording
 * sink into the analytics service. A test that calls ResetAll midway has to call SetUp again, and
 * a fixture overriding SetUp has to call this one first.
 */
#pragma once
// A network client on a manual clock with every static it touches reset, the analytics service
// recording what it is sent, and the log captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "diagnostics/AnalyticsSink.h"
#include "diagnostics/ClientAnalytics.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "presentation/hud/HUDUI.h"

namespace network_client_test {

class RecordingSink final : public AnalyticsSink {
 public:
  struct Event {
    std::string name;
    AnalyticsParameters parameters;
  };
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override {
    // The name is copied into a string because the view need not outlive the call.
    events.push_back({std::string(name), parameters});
  }
  void SetUserId(std::string_view) override {}
  void SetUserProperty(std::string_view, std::string_view) override {}

  size_t Count(std::string_view name) const {
    size_t count = 0;
    for (const Event& event : events) count += event.name == name ? 1 : 0;
    return count;
  }

  std::vector<Event> events;
};

class NetworkClientFixture : public ::testing::Test {
 protected:
  NetworkClientFixture() { ResetAll(); }
  ~NetworkClientFixture() override { ResetAll(); }

  void SetUp() override {
    analytics = std::make_shared<RecordingSink>();
    // Ownership is shared with the service, so tests can read the events through their own
    // pointer.
    ClientAnalytics::app = analytics;
    ClientAnalytics::analyticsInitialized = true;
  }

  static void ResetAll() {
    ClientCore::ResetStatics();
    ClientStats::ResetStatics();
    ClientAnalytics::ResetStatics();
    HUDUI::ResetStatics();
    NetworkClient::ResetStatics();
    NetworkEncrpytion::ResetStatics();
    RegionConfig::ResetStatics();
    ServerConfig::ResetStatics();
  }

  static std::vector<std::string> Chat() { return HUDUI::chatMessages; }

  engine::LogCapture log;
  // Stands still until a test advances or sets it, so timeouts depend on no real time.
  engine::ManualClock clock;
  std::shared_ptr<RecordingSink> analytics;
};

}  // namespace network_client_test
