// The statistics the core records: the full and circular lists, the medians and their texts, and the
// device and network summaries written to the console.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientStats.h"
#include "platform/services/Application.h"
#include "platform/services/SystemInfo.h"

namespace {

class ClientStatsTest : public ::testing::Test {
 protected:
  // Recording never grows the full lists, so without this call they would stay empty and the check
  // for 51 kept samples would fail.
  ClientStatsTest() { stats.AllocateStats(25); }

  ClientStats stats;
};

}  // namespace

TEST_F(ClientStatsTest, LatencyTextsWaitForFiftySamplesThenTrackTheCircularList) {
  // One sample short of fifty: the text says "Pending", the comma form shows dashes and the median
  // is 0.
  for (int i = 0; i < 49; ++i) stats.RecordLatency(10, i);
  EXPECT_EQ(stats.LatenciesMinMaxAvg(), "Pending");
  EXPECT_EQ(ClientStats::MinMaxAvgLast50(stats.latencyTimesCircular, true), "-,-,-");
  EXPECT_EQ(stats.LatenciesMedian(), 0);

  stats.RecordLatency(10, 49);
  EXPECT_EQ(stats.LatenciesMinMaxAvg(), "10ms [10 - 10]");

  // Frame 50 places the sample at 50 mod 50, the oldest entry.
  stats.RecordLatency(300, 50);
  EXPECT_EQ(stats.latencyTimesCircular.size(), 50u);
  EXPECT_EQ(stats.latencyTimesCircular[0], 300);
  EXPECT_EQ(stats.LatenciesMedian(), 10);
  // The leading figure is the median, not the mean. With 49 tens and one 300 both middle entries
  // are 10, while the mean would be 15.8.
  EXPECT_EQ(stats.LatenciesMinMaxAvg(), "10ms [10 - 300]");
  EXPECT_EQ(ClientStats::MinMaxAvgLast50(stats.latencyTimesCircular, true), "10,10,300");
  EXPECT_EQ(stats.latencyTimes.size(), 51u) << "the full list keeps every sample";
}

TEST_F(ClientStatsTest, FullCircularListsArePlacedByFrameCountNotByAge) {
  for (int i = 0; i < 50; ++i) stats.RecordInterframeTime(i, 1000 + i);
  // Frame 1007 mod 50 is 7, so 777 replaces the value 7 although 0 is older.
  stats.RecordInterframeTime(777, 1007);
  EXPECT_EQ(stats.interframeTimesCircular[7], 777);
  EXPECT_EQ(stats.interframeTimesCircular[0], 0) << "the oldest entry stays";
  // Sorted, the list is now 0 to 6, 8 to 49, then 777. Its two middle entries are 25 and 26, and
  // their mean of 25.5 is cut to 25.
  EXPECT_EQ(stats.InterframesMinMaxAvg(), "25ms [0 - 777]");

  // Frame times have a longer circular list, 600 entries instead of 50. Frame 1234 therefore lands
  // at index 34.
  for (int i = 0; i < 600; ++i) stats.RecordFrameTime(16, i);
  stats.RecordFrameTime(99, 1234);
  EXPECT_EQ(stats.frameTimesCircular.size(), 600u);
  EXPECT_EQ(stats.frameTimesCircular[1234 % 600], 99);
}

TEST_F(ClientStatsTest, FullListsKeepOnlyTheFirstSamplesOfTheirCapacity) {
  ClientStats small;
  small.AllocateStats(1);  // one server frame a second: 300 samples
  const size_t capacity = small.latencyTimes.capacity();
  // Samples 0 to 299 fill the list and the last hundred are turned away, so back() is 299 and not
  // 399.
  for (int i = 0; i < 400; ++i) small.RecordLatency(i, i);
  EXPECT_EQ(small.latencyTimes.size(), 300u);
  EXPECT_EQ(small.latencyTimes.back(), 299);
  EXPECT_EQ(small.latencyTimes.capacity(), capacity) << "recording never grows a list";

  ClientStats unallocated;
  unallocated.RecordFrameTime(16, 0);
  EXPECT_TRUE(unallocated.frameTimes.empty()) << "a core without buffers keeps no full list";
}

TEST_F(ClientStatsTest, MediansOfTheLastEntries) {
  struct Case {
    std::vector<int32_t> values;
    int frames;
    int32_t median;
  };
  const Case cases[] = {
      {{10, 11}, 2, 10},       // even count: truncating mean
      {{9, 1, 5}, 3, 5},       // odd count: the middle entry
      {{100, 3, 1, 2}, 3, 2},  // only the last `frames` entries count
      {{10, 11}, 3, 0},        // too few entries
      {{-3, 0}, 2, -1},        // the mean truncates toward zero
  };
  for (const Case& c : cases) {
    // The second argument sets how many entries count, whatever the method's name says. For {100,
    // 3, 1, 2} and 3 it sorts 3, 1, 2 and takes 2; for {-3, 0} the mean of -1.5 becomes -1, where
    // rounding down would give -2.
    EXPECT_EQ(stats.MedianLast50(c.values, c.frames), c.median) << ::testing::PrintToString(c.values);
  }
}

TEST_F(ClientStatsTest, MinMaxAvgAllAndStatsToStringTexts) {
  struct Case {
    std::vector<int32_t> values;
    const char* csv;
    const char* text;
    const char* joined;
  };
  // These texts do not wait for fifty samples; one is enough. The comma form is minimum, median,
  // maximum and the other is median [minimum - maximum], so {11, 10} gives "10,10,11" and "10ms
  // [10 - 11]". The joined text keeps the order of recording.
  const Case cases[] = {
      {{}, "-,-,-", "Pending", ""},
      {{42}, "42,42,42", "42ms [42 - 42]", ""},
      {{11, 10}, "10,10,11", "10ms [10 - 11]", "11,10"},
      {{3, 1, 2}, "1,2,3", "2ms [1 - 3]", "3,1,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    EXPECT_EQ(ClientStats::MinMaxAvgAll(c.values, true), c.csv);
    EXPECT_EQ(ClientStats::MinMaxAvgAll(c.values, false), c.text);
    EXPECT_EQ(ClientStats::StatsToString(c.values), c.joined);
  }
}

namespace {

// A phone on a 5G network.
class FakePhone final : public AndroidServices {
 public:
  int GetApiLevel() override { return 33; }
  std::optional<std::string> GetDefaultLocaleCountry() override { return "GB"; }
  std::string GetActiveNetworkTypeName() override { return "MOBILE"; }
  std::string GetMobileNetworkOverrideType() override { return "NR"; }
  std::string GetMobileNetworkOverrideGen() override { return "5G"; }
  // Divided by 1024, this and the upstream value appear as 50.0 and 1.5 in the network summary.
  int GetLinkDownstreamBandwidthKbps() override { return 51200; }
  int GetLinkUpstreamBandwidthKbps() override { return 1536; }
  std::string GetMobileNetworkOperator() override { return "Vodafone UK"; }
};

class ClientStatsSummaryTest : public ::testing::Test {
 protected:
  ClientStatsSummaryTest() { Reset(); }
  ~ClientStatsSummaryTest() override { Reset(); }
  // Runs in both the constructor and the destructor, because these statics outlive a test and
  // would otherwise carry the fake phone into the next one.
  static void Reset() {
    AndroidUtility::ResetStatics();
    engine::Application::ResetStatics();
    engine::SystemInfo::ResetStatics();
  }
};

}  // namespace

TEST_F(ClientStatsSummaryTest, SystemAndNetworkSummariesAreCommaSeparatedWithQuotedNames) {
  engine::Application::SetMobilePlatform(true);
  AndroidUtility::services = std::make_shared<FakePhone>();
  engine::SystemInfo::SetDeviceModel("Pixel 7");
  engine::SystemInfo::SetProcessorFrequency(2850);
  engine::SystemInfo::SetSystemMemorySize(7680);
  engine::GraphicsDeviceInfo gpu;
  gpu.name = "Mali-G710";
  gpu.memorySize = 2048;
  engine::SystemInfo::SetGraphicsDevice(gpu);

  // The device model is quoted and the GPU name is not. The country is the "GB" of the fake
  // services, since no locale is set here.
  EXPECT_EQ(ClientStats::GetClientSystemInfo(),
            "\"Pixel 7\",2850Mhz,7680,Mali-G710,2048,v" + std::string(engine::Application::version()) + ",GB");
  // Bandwidths per 1024 kbit/s with one decimal.
  EXPECT_EQ(ClientStats::GetNetworkInfo(), "\"Vodafone UK\",5G,NR,50.0,1.5");
}
