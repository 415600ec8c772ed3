// The statistics report and its upload: the report's exact text for fixed samples and device facts, the
// device dialog that asks first, and the upload that follows only a "Yes", shown as a success or as a
// failure whose "Retry" sends the same report again.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/ClientDiscoveryFixture.h"
#include "diagnostics/AlertDialogBackend.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/GameObject.h"
#include "platform/services/Application.h"
#include "platform/services/DateTime.h"
#include "platform/services/SystemInfo.h"

namespace discovery_test {
namespace {

// A phone on a 5G network.
class FakePhone final : public AndroidServices {
 public:
  int GetApiLevel() override { return 33; }
  std::optional<std::string> GetDefaultLocaleCountry() override { return "GB"; }
  std::string GetActiveNetworkTypeName() override { return "MOBILE"; }
  std::string GetMobileNetworkOverrideType() override { return "NR"; }
  std::string GetMobileNetworkOverrideGen() override { return "5G"; }
  int GetLinkDownstreamBandwidthKbps() override { return 51200; }
  int GetLinkUpstreamBandwidthKbps() override { return 1536; }
  std::string GetMobileNetworkOperator() override { return "Vodafone UK"; }
};

// The device dialog: remembers what it was asked and lets the test press a button.
class RecordingDialog final : public AlertDialogBackend {
 public:
  // The callback is stored and not called, so the dialog counts as open until Press. A later Show
  // replaces the callback, while the list of requests keeps growing.
  void Show(const AlertDialogRequest& request, std::function<void(int)> onClick) override {
    shown.push_back(request);
    click = std::move(onClick);
  }
  void Press(int button) {
    // The callback is taken out and cleared before it runs, because it may open the next dialog,
    // and Show then stores a new callback. Clearing afterwards would wipe that one. A second press
    // on the same dialog does nothing.
    auto pressed = std::move(click);
    click = nullptr;
    if (pressed) pressed(button);
  }
  std::vector<AlertDialogRequest> shown;
  std::function<void(int)> click;
};

// The content of the "stats.csv" file part of a multipart body; empty when there is none.
std::string StatsPart(const std::string& body) {
  const size_t name = body.find("filename=\"stats.csv\"");
  if (name == std::string::npos) return {};
  // The first blank line after the file name ends the part's headers, and the next line break
  // followed by "--" begins the closing boundary. The report has bare "\n" breaks, so neither
  // search stops inside it.
  const size_t start = body.find("\r\n\r\n", name);
  const size_t end = body.find("\r\n--", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  // The 4 skips the two line breaks found at start, and the same 4 comes off the length.
  return body.substr(start + 4, end - start - 4);
}

class StatsUploadTest : public DiscoveryFixture {
 protected:
  // The members have their initialisers run before this body, so the dialog and the hub can
  // already be used here.
  StatsUploadTest() {
    engine::Application::SetMobilePlatform(true);
    AndroidUtility::services = std::make_shared<FakePhone>();
    engine::SystemInfo::SetDeviceModel("Pixel 7");
    engine::SystemInfo::SetProcessorFrequency(2850);
    engine::SystemInfo::SetSystemMemorySize(7680);
    engine::GraphicsDeviceInfo gpu;
    gpu.name = "Mali-G710";
    gpu.memorySize = 2048;
    engine::SystemInfo::SetGraphicsDevice(gpu);
    std::tm local{};
    local.tm_year = 2026 - 1900;
    // Months count from 0 in std::tm, so this 10 is printed as 11 in the summary. The fixed clock
    // is what makes an exact text possible.
    local.tm_mon = 10;
    local.tm_mday = 1;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    engine::DateTime::SetFixedLocalTime(local);
    AndroidUtility::alertDialogBackend = dialog;
    RegionConfig::homeServer = hub.Url("");

    stats = engine::GameObject::Create("Stats")->AddComponent<ClientStats>();
    stats->AllocateStats(25);
    // The samples are out of order on purpose: the summary shows minimum, median, maximum
    // (38,40,45) and the sample line keeps the recorded 40,38,45.
    for (int32_t ms : {40, 38, 45}) stats->RecordInterframeTime(ms, 0);
    for (int32_t ms : {20, 30, 25}) stats->RecordLatency(ms, 0);
    // The three counters are set directly, with no events behind them, and appear as "1,2,1" after
    // the time in the summary.
    stats->connectionInterruptedCount = 2;
    stats->lagSpikesCount = 1;
    stats->networkChangedCount = 1;
    stats->networkChangedLog = "NetChanged,120,\"Vodafone UK\",5G,NR,50.0,1.5\n";
  }
  ~StatsUploadTest() override {
    AndroidUtility::ResetStatics();
    engine::Application::ResetStatics();
    engine::SystemInfo::ResetStatics();
    engine::DateTime::ResetStatics();
  }

  std::vector<support::HttpTestRequest> Uploads() const {
    std::vector<support::HttpTestRequest> uploads;
    // The hub records what it is asked for, so requests for other targets are left out of the
    // count.
    for (const auto& request : hub.requests())
      if (request.target == "/Stats") uploads.push_back(request);
    return uploads;
  }
  bool WaitForDialogs(size_t count) {
    // Counts the dialogs shown since the test began, answered ones included, so callers pass a
    // running total.
    return RunUntil([&] { return dialog->shown.size() >= count; }, kFrame);
  }

  const std::string summary = "\"Pixel 7\",2850Mhz,7680,Mali-G710,2048,v" +
                              std::string(engine::Application::version()) +
                              ",GB,\"Vodafone UK\",5G,NR,50.0,1.5,2026-11-01 14:05:09,1,2,1,38,40,45,20,25,30\n";
  std::shared_ptr<RecordingDialog> dialog = std::make_shared<RecordingDialog>();
  support::HttpTestServer hub;
  ClientStats* stats = nullptr;
};

TEST_F(StatsUploadTest, TheReportIsASummaryOfTwentyTwoFieldsTheSamplesAndTheNetworkChanges) {
  stats->UploadStats();
  // Three parts joined: the summary line, one line per sample list, and the network log exactly as
  // it was collected.
  EXPECT_EQ(stats->strStatsData,
            summary + "Interframes,40,38,45\nLatencies,20,30,25\n" + "NetChanged,120,\"Vodafone UK\",5G,NR,50.0,1.5\n");
  // Twenty-two fields have 21 commas between them: 7 for the device, 5 for the network, 1 for the
  // time, 3 counters and 3 figures for each sample list. This holds because no name contains a
  // comma.
  EXPECT_EQ(std::count(summary.begin(), summary.end(), ','), 21);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ConsoleMessage: Stats: " + summary));

  ASSERT_EQ(dialog->shown.size(), 1u);
  EXPECT_EQ(dialog->shown[0].description, "Upload Stats:\n" + summary);
  EXPECT_EQ(dialog->shown[0].positiveButtonName, "Yes");
  EXPECT_EQ(dialog->shown[0].negativeButtonName, "No");
  EXPECT_FALSE(dialog->shown[0].neutralButtonName);
  // Gives a request sent too early the frames it would need to reach the hub.
  Frames(5);
  EXPECT_TRUE(Uploads().empty()) << "nothing leaves before the player answers";
}

TEST_F(StatsUploadTest, OnlyYesUploadsTheWrappedReportAsTheStatsCsvPart) {
  hub.Respond("/Stats", Reply("Stats stored as stats-1.csv\n"));
  stats->UploadStats();
  dialog->Press(AlertDialogBackend::NegativeButton);
  Frames(20);
  EXPECT_TRUE(Uploads().empty()) << "\"No\" sends nothing";

  stats->UploadStats();
  dialog->Press(AlertDialogBackend::PositiveButton);
  // Two questions have been asked by now, so the third dialog, at index 2, is the result of the
  // upload.
  ASSERT_TRUE(WaitForDialogs(3));
  const auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].method, "POST");
  EXPECT_NE(uploads[0].body.find("Content-Type: text/plain; charset=utf-8"), std::string::npos) << uploads[0].body;
  // The tags are put around the report for sending; strStatsData itself stays without them.
  EXPECT_EQ(StatsPart(uploads[0].body), "<DOVADEZEDEZ>" + stats->strStatsData + "</DOVADEZEDEZ>");
  EXPECT_EQ(dialog->shown[2].description, "Stats uploaded. Thankyou for your network data.");
  EXPECT_EQ(dialog->shown[2].positiveButtonName, "You're Welcome");
  EXPECT_FALSE(dialog->shown[2].negativeButtonName);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ConsoleMessage: Stats uploaded."));
}

TEST_F(StatsUploadTest, AFailedUploadOffersRetryWhichSendsTheSameReportAgain) {
  hub.Respond("/Stats", Reply("disk full", 500));
  stats->UploadStats();
  dialog->Press(AlertDialogBackend::PositiveButton);
  ASSERT_TRUE(WaitForDialogs(2));
  // The message joins the status line and the body of the reply, so the player sees the server's
  // own reason.
  EXPECT_EQ(dialog->shown[1].description, "Error uploading!\nRESULT=HTTP/1.1 500 Internal Server Error\ndisk full");
  EXPECT_EQ(dialog->shown[1].positiveButtonName, "Retry");
  EXPECT_EQ(dialog->shown[1].negativeButtonName, "Meh");

  dialog->Press(AlertDialogBackend::PositiveButton);
  // The hub still answers 500, so the retry ends in another error dialog: question, error, error.
  ASSERT_TRUE(WaitForDialogs(3));
  auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(StatsPart(uploads[1].body), StatsPart(uploads[0].body));
  // Two empty parts would also be equal, so this makes sure that the comparison above had a report
  // to compare.
  EXPECT_FALSE(StatsPart(uploads[0].body).empty());

  dialog->Press(AlertDialogBackend::NegativeButton);
  Frames(20);
  EXPECT_EQ(Uploads().size(), 2u) << "\"Meh\" sends nothing";
}

TEST_F(StatsUploadTest, WithoutAWindowTheQuestionIsAnsweredNo) {
  // Drops the reference held by the utility; the fixture keeps its own, but no question reaches it
  // now.
  AndroidUtility::alertDialogBackend.reset();
  // The hub would accept an upload, so the empty list below means that none was sent.
  hub.Respond("/Stats", Reply("stored"));
  stats->UploadStats();
  Frames(20);
  EXPECT_TRUE(Uploads().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "-> No"));
}

}  // namespace
}  // namespace discovery_test
