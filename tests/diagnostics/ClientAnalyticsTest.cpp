/*
 * Drives the static calls of ClientAnalytics and checks what reaches the sink behind them, which
 * is either a recorder in memory or the local service that appends JSON lines to a file. A test
 * puts the sink into a static, adds the component to a game object and lets one frame start it;
 * after that the calls go through. The analytics, application, device and network state is static
 * too, so the fixture resets it before and after a test. Each test works in a folder named after
 * itself, which holds fake proc and sys trees and the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientAnalytics.h"
#include "diagnostics/JsonLinesAnalyticsSink.h"
#include "platform/core/GameObject.h"
#include "platform/services/Application.h"
#include "platform/services/SystemInfo.h"
#include "support/EngineFixture.h"

namespace {

// Records every call as one line: "event Name k=v ...", "user_id X", "property name=value".
class RecordingSink : public AnalyticsSink {
 public:
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override {
    std::string line = "event " + std::string(name);
    // Parameters are written in the order the container yields them, so an expected line pins that
    // order as well as the values.
    for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
    calls.push_back(line);
  }
  void SetUserId(std::string_view id) override { calls.push_back("user_id " + std::string(id)); }
  void SetUserProperty(std::string_view name, std::string_view value) override {
    calls.push_back("property " + std::string(name) + "=" + std::string(value));
  }
  AnalyticsDependencyStatus CheckDependencies() override { return status; }

  // A test changes this before the component starts, because the answer decides whether
  // initialisation goes on.
  AnalyticsDependencyStatus status = AnalyticsDependencyStatus::Available;
  std::vector<std::string> calls;
};

class ClientAnalyticsTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    // Has to come before the setters below, since a reset after them would wipe the paths and
    // device facts again.
    Reset();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("client_analytics_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was aborted may have left its folder behind, and an old analytics.jsonl would add
    // to the line counts.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "proc" / "net");
    engine::Application::SetPersistentDataPath(dir_ / "data");
    engine::SystemInfo::SetDeviceModel("Pixel 7");
    // The country property is taken from this locale: "de_DE.UTF-8" gives "country=DE" in
    // StartCalls.
    engine::SystemInfo::SetLocale("de_DE.UTF-8");
    // A wired default route for the connection parameters.
    AndroidUtility::procRoot = dir_ / "proc";
    AndroidUtility::sysRoot = dir_ / "sys";
    // A destination and mask of zero make this row the default route, and the row names eth0 as
    // its interface.
    std::ofstream(dir_ / "proc" / "net" / "route")
        << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
        << "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    std::filesystem::create_directories(dir_ / "sys" / "class" / "net" / "eth0");
    // With the route above, this leads to network=ETHERNET in ConnectionEstablished, with "--" for
    // generation and operator.
    std::ofstream(dir_ / "sys" / "class" / "net" / "eth0" / "type") << "1\n";
  }
  void TearDown() override {
    Reset();
    std::filesystem::remove_all(dir_);
  }
  static void Reset() {
    ClientAnalytics::ResetStatics();
    ClientCore::ResetStatics();
    AndroidUtility::ResetStatics();
    engine::Application::ResetStatics();
    engine::SystemInfo::ResetStatics();
  }

  // Makes ten calls. The skip count of 10 and the ten expected lines in the tests depend on that
  // number and on this order.
  static void RaiseEveryEvent() {
    ClientAnalytics::EventConnectionEstablished();
    ClientAnalytics::EventConnectionFailed("Timed out");
    ClientAnalytics::EventConnectionAttemptSucceeded("DTLS");
    ClientAnalytics::EventConnectionAttemptFailed("UDP");
    ClientAnalytics::EventHandshakeSucceeded("B");
    ClientAnalytics::EventHandshakeFailed("A");
    ClientAnalytics::EventQuailtySession();
    ClientAnalytics::EventATTPermission(true);
    ClientAnalytics::EventATTPermission(false);
    // This is 2^32 + 1, so an id squeezed through 32 bits would arrive as 1 and fail the
    // comparison.
    ClientAnalytics::SetUserId("4294967297");
  }

  // A scene object with the component, started by the next frame.
  ClientAnalytics* AddComponent() { return engine::GameObject::Create("Analytics")->AddComponent<ClientAnalytics>(); }
  // The sink must be in place before the frame that starts the component. A null sink leaves the
  // component to use the local JSON lines service.
  ClientAnalytics* StartComponent(std::shared_ptr<AnalyticsSink> sink) {
    ClientAnalytics::service = std::move(sink);
    ClientAnalytics* analytics = AddComponent();
    Frame();
    return analytics;
  }

  std::filesystem::path dir_;
};

// What one successful start sends, in this order; the values come from SetUp.
const std::vector<std::string> StartCalls = {"event app_open", "property device=Pixel 7", "property country=DE"};

TEST_F(ClientAnalyticsTest, EventsBeforeInitialisationAreNeverSent) {
  auto sink = std::make_shared<RecordingSink>();
  ClientAnalytics::service = sink;
  // No frame has run yet, so the component exists but has not started when the events are raised.
  AddComponent();

  RaiseEveryEvent();
  EXPECT_TRUE(sink->calls.empty());
  // One console line per operation; the console keeps only the last eight, the log has them all.
  EXPECT_EQ(log.Count("ConsoleMessage: Analytics not initialized, skipping "), 10u);
  EXPECT_TRUE(log.Contains("ConsoleMessage: Analytics not initialized, skipping EventConnectionEstablished"));
  // SetUserId is the last of the ten calls, so it is still among the eight lines the console
  // keeps.
  EXPECT_NE(ClientCore::consoleText.find("Analytics not initialized, skipping SetUserId"), std::string::npos);

  Frame();
  EXPECT_TRUE(ClientAnalytics::analyticsInitialized);
  // Just the start calls arrive: the ten skipped operations were dropped, not queued for later.
  EXPECT_EQ(sink->calls, StartCalls);
}

TEST_F(ClientAnalyticsTest, SendsEventsWithTheirParametersOnceInitialised) {
  auto sink = std::make_shared<RecordingSink>();
  StartComponent(sink);
  sink->calls.clear();

  RaiseEveryEvent();

  // An argument can end up in the name ("DTLS" gives Success_DTLS) or in a parameter (the reason
  // of ConnectionFailed), and the ATT flag chooses between two names.
  const std::vector<std::string> expected = {"event ConnectionEstablished network=ETHERNET generation=-- operator=--",
                                             "event ConnectionFailed reason=Timed out",
                                             "event Success_DTLS",
                                             "event Fail_UDP",
                                             "event HandsakeOK_B",
                                             "event HandsakeFAIL_A",
                                             "event QualitySession",
                                             "event ATT_IDFA_Allowed",
                                             "event ATT_IDFA_Denied",
                                             "user_id 4294967297"};
  EXPECT_EQ(sink->calls, expected);
  EXPECT_TRUE(log.Contains("EventConnectionFailed(Timed out)"));
}

TEST_F(ClientAnalyticsTest, InitialisesOnlyOnce) {
  auto sink = std::make_shared<RecordingSink>();
  StartComponent(sink);
  AddComponent();  // the same component in the next scene
  Frame();

  EXPECT_EQ(sink->calls, StartCalls);
  EXPECT_TRUE(log.Contains("ClientAnalytics - already initialized"));
}

TEST_F(ClientAnalyticsTest, UnavailableDependenciesLeaveItUninitialised) {
  auto sink = std::make_shared<RecordingSink>();
  sink->status = AnalyticsDependencyStatus::UnavailableMissing;
  const ClientAnalytics* analytics = StartComponent(sink);
  // Raised after the start frame, so the empty sink below shows that a failed dependency check
  // keeps blocking events, app_open included.
  ClientAnalytics::EventQuailtySession();

  EXPECT_EQ(analytics->dependencyStatus, AnalyticsDependencyStatus::UnavailableMissing);
  EXPECT_FALSE(ClientAnalytics::analyticsInitialized);
  EXPECT_TRUE(sink->calls.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "UnavailableMissing"));
}

TEST_F(ClientAnalyticsTest, LocalServiceAppendsJsonLinesToTheDataFolder) {
  StartComponent(nullptr);
  ClientAnalytics::SetUserId("17");
  // The byte FF cannot occur in UTF-8, which JSON text requires. It is expected back as U+FFFD,
  // the bytes EF BF BD.
  ClientAnalytics::EventConnectionFailed("bad \xFF byte");

  std::ifstream in(dir_ / "data" / "analytics.jsonl");
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));

  // The double braces around "reason" make an object with one key; a single pair would be an
  // array. Empty params need json::object(), as {} would be null.
  const std::vector<nlohmann::json> expected = {
      {{"kind", "event"}, {"name", "app_open"}, {"params", nlohmann::json::object()}},
      {{"kind", "user_property"}, {"name", "device"}, {"value", "Pixel 7"}},
      {{"kind", "user_property"}, {"name", "country"}, {"value", "DE"}},
      {{"kind", "user_id"}, {"value", "17"}},
      {{"kind", "event"}, {"name", "ConnectionFailed"}, {"params", {{"reason", "bad \xEF\xBF\xBD byte"}}}}};
  // Stops the test on a mismatch, because the loop indexes both lists with the same counter.
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_TRUE(records[i].contains("time") && records[i]["time"].is_string()) << records[i];
    EXPECT_TRUE(records[i]["time"].get<std::string>().ends_with("Z")) << records[i];
    // The time differs from run to run, so its form is checked and it is then removed to allow an
    // exact comparison.
    records[i].erase("time");
    EXPECT_EQ(records[i], expected[i]);
  }

  // Appends, never rewrites.
  ClientAnalytics::EventQuailtySession();
  std::ifstream again(dir_ / "data" / "analytics.jsonl");
  std::size_t lines = 0;
  for (std::string line; std::getline(again, line);) ++lines;
  EXPECT_EQ(lines, expected.size() + 1);
}

}  // namespace
