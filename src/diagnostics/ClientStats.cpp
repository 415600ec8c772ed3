/*
 * Keeps timing samples in two forms, a full list of the earliest ones and a circular list of
 * recent ones, and condenses them into medians and min/median/max texts. AllocateStats has to run
 * before the Record methods, because a full list takes samples just into the room reserved there.
 * The live figures come from the circular lists, the upload from the full ones. An upload passes
 * from UploadStats through a dialog to OnConfirmUploadStats and the coroutine DoUploadStats, with
 * strStatsData carrying the report between them; a failed post can lead back to
 * OnConfirmUploadStats.
 */
#include "diagnostics/ClientStats.h"

#include <algorithm>
#include <array>

#include "connection/ClientCore.h"
#include "connection/RegionConfig.h"
#include "diagnostics/AlertDialogBackend.h"
#include "diagnostics/AndroidUtility.h"
#include "platform/math/MathFormat.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Application.h"
#include "platform/services/DateTime.h"
#include "platform/services/Debug.h"
#include "platform/services/SystemInfo.h"
#include "platform/services/WebRequest.h"

VANTREL_REFLECT(ClientStats) {
  // The methods are registered under these strings, so a lookup by name depends on the text and
  // not on the C++ identifier.
  type.Method("UploadStats", &ClientStats::UploadStats);
  type.Method("OnConfirmUploadStats", &ClientStats::OnConfirmUploadStats);
}

namespace {

// Integer mean of the two middle entries of a sorted even-length range, without overflowing int32.
int32_t MiddleMean(int64_t lower, int64_t upper) { return static_cast<int32_t>((lower + upper) / 2); }

// The two forms differ in order: 30, 42 and 95 give "30,42,95" as CSV but "42ms [30 - 95]" as
// display text, with the median first.
std::string MinMedianMaxText(int32_t min, int32_t median, int32_t max, bool csv) {
  if (csv) return std::to_string(min) + "," + std::to_string(median) + "," + std::to_string(max);
  return std::to_string(median) + "ms [" + std::to_string(min) + " - " + std::to_string(max) + "]";
}

// The CSV form still fills three columns, so the columns after it keep their places.
std::string PendingText(bool csv) { return csv ? "-,-,-" : "Pending"; }

// Link estimates are reported in kbit/s; the summary shows them per 1024.
std::string BandwidthText(int32_t kbps) { return engine::FormatFixed(static_cast<float>(kbps) / 1024.0f, 1); }

}  // namespace

void ClientStats::AllocateStats(int32_t serverFrameRate) {
  // Room for one sample per server frame over the collection duration. A negative rate is raised
  // to 0 first, since the cast to size_t would turn it into a huge size.
  const auto full =
      static_cast<size_t>(std::max(0, serverFrameRate)) * static_cast<size_t>(ClientCore::StatsCollectionDuration);
  for (std::vector<int32_t>* list : {&interframeTimes, &latencyTimes, &frameTimes}) {
    *list = {};
    list->reserve(full);
  }
  for (std::vector<int32_t>* list : {&interframeTimesCircular, &latencyTimesCircular}) {
    *list = {};
    list->reserve(CircularLength);
  }
  frameTimesCircular = {};
  frameTimesCircular.reserve(FrameTimesCircularLength);
  // The frame-time median sorts the longest circular list.
  allocated_sorted_list = {};
  allocated_sorted_list.reserve(FrameTimesCircularLength);
}

void ClientStats::Record(std::vector<int32_t>& full, std::vector<int32_t>& circular, int capacity, int32_t value,
                         int32_t frameCount) {
  // The full lists keep the first samples only: they never grow past what AllocateStats gave them.
  if (full.size() < full.capacity()) full.push_back(value);
  // Past this check the capacity is positive, so a full circular list has at least one entry and
  // the remainder below cannot divide by zero.
  if (capacity <= 0) return;
  if (circular.size() < static_cast<size_t>(capacity)) {
    circular.push_back(value);
    return;
  }
  const auto count = static_cast<int64_t>(circular.size());
  // With 50 entries, frame 123 overwrites slot 23. Two samples of one frame share a slot and the
  // later one stays. The list is then no longer in order of age, which does not matter to readers
  // that sort it.
  int64_t slot = static_cast<int64_t>(frameCount) % count;
  // The remainder takes the sign of frameCount: -7 % 50 is -7, which becomes slot 43.
  if (slot < 0) slot += count;
  circular[static_cast<size_t>(slot)] = value;
}

void ClientStats::RecordInterframeTime(int32_t milliseconds, int32_t frameCount) {
  Record(interframeTimes, interframeTimesCircular, CircularLength, milliseconds, frameCount);
}

void ClientStats::RecordLatency(int32_t milliseconds, int32_t frameCount) {
  Record(latencyTimes, latencyTimesCircular, CircularLength, milliseconds, frameCount);
}

void ClientStats::RecordFrameTime(int32_t milliseconds, int32_t frameCount) {
  Record(frameTimes, frameTimesCircular, FrameTimesCircularLength, milliseconds, frameCount);
}

int32_t ClientStats::LatenciesMedian() { return MedianLast50(latencyTimesCircular, CircularLength); }

// Reads 0 until FrameTimesCircularLength samples have arrived, so a 0 can mean "not yet known".
int32_t ClientStats::FrameTimesMedian() { return MedianLast50(frameTimesCircular, FrameTimesCircularLength); }

std::string ClientStats::LatenciesMinMaxAvg() { return MinMaxAvgLast50(latencyTimesCircular, false); }

std::string ClientStats::InterframesMinMaxAvg() { return MinMaxAvgLast50(interframeTimesCircular, false); }

// Despite the name, the window is the last `frames` entries. Too few samples give 0. The window is
// sorted in the scratch list, leaving the circular list untouched, and stays within the reserved
// room while `frames` is at most FrameTimesCircularLength.
int32_t ClientStats::MedianLast50(const std::vector<int32_t>& stats, int frames) {
  if (frames <= 0 || stats.size() < static_cast<size_t>(frames)) return 0;
  allocated_sorted_list.assign(stats.end() - frames, stats.end());
  std::sort(allocated_sorted_list.begin(), allocated_sorted_list.end());
  const auto middle = static_cast<size_t>(frames / 2);
  if (frames % 2 != 0) return allocated_sorted_list[middle];
  // For 50 entries these are the sorted positions 24 and 25; 40 and 43 give 41, as the half is
  // dropped.
  return MiddleMean(allocated_sorted_list[middle - 1], allocated_sorted_list[middle]);
}

// The middle figure is the median, not an average. Being static, this cannot use the scratch list
// and sorts in a fixed array on the stack instead.
std::string ClientStats::MinMaxAvgLast50(const std::vector<int32_t>& stats, bool csv) {
  if (stats.size() < static_cast<size_t>(CircularLength)) return PendingText(csv);
  std::array<int32_t, CircularLength> sorted{};
  std::copy(stats.end() - CircularLength, stats.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.end());
  constexpr size_t middle = CircularLength / 2;
  return MinMedianMaxText(sorted.front(), MiddleMean(sorted[middle - 1], sorted[middle]), sorted.back(), csv);
}

std::string ClientStats::MinMaxAvgAll(const std::vector<int32_t>& stats, bool csv) {
  if (stats.empty()) return PendingText(csv);
  // Sorts a copy, because UploadStats writes the same list out afterwards in the order the samples
  // were recorded.
  std::vector<int32_t> sorted(stats);
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  // A single sample has middle 0 and serves as minimum, median and maximum alike.
  const int32_t median = sorted.size() % 2 != 0 ? sorted[middle] : MiddleMean(sorted[middle - 1], sorted[middle]);
  return MinMedianMaxText(sorted.front(), median, sorted.back(), csv);
}

std::string ClientStats::StatsToString(const std::vector<int32_t>& stats) {
  // A lone sample gives an empty text just as an empty list does; 12, 15 and 9 give "12,15,9".
  if (stats.size() < 2) return {};
  std::string text;
  for (size_t i = 0; i < stats.size(); ++i) {
    if (i != 0) text += ',';
    text += std::to_string(stats[i]);
  }
  return text;
}

std::string ClientStats::GetClientSystemInfo() {
  using engine::SystemInfo;
  // The model is quoted so that a comma inside it does not start a new column. The order of the
  // fields is the column order of the report.
  return "\"" + SystemInfo::deviceModel() + "\"," + std::to_string(SystemInfo::processorFrequency()) + "Mhz" + "," +
         std::to_string(SystemInfo::systemMemorySize()) + "," + SystemInfo::graphicsDeviceName() + "," +
         std::to_string(SystemInfo::graphicsMemorySize()) + "," + "v" + std::string(engine::Application::version()) +
         "," + AndroidUtility::GetCountryISO();
}

std::string ClientStats::GetNetworkInfo() {
  // Below the override API level, and so on the desktop, the operator reads "--". The bandwidths
  // are divided by 1024, so 51200 kbit/s is shown as 50.0.
  return "\"" + AndroidUtility::GetMobileNetworkOperator() + "\"," + AndroidUtility::GetNetworkGen() + "," +
         AndroidUtility::GetNetworkType() + "," + BandwidthText(AndroidUtility::GetLinkDownstreamBandwidthKbps()) +
         "," + BandwidthText(AndroidUtility::GetLinkUpstreamBandwidthKbps());
}

void ClientStats::UploadStats() {
  // The summary ends in a newline, so the "Interframes" row that follows it in the report starts
  // on a line of its own.
  const std::string summary = GetClientSystemInfo() + "," + GetNetworkInfo() + "," + engine::DateTime::LocalNowText() +
                              "," + std::to_string(networkChangedCount) + "," +
                              std::to_string(connectionInterruptedCount) + "," + std::to_string(lagSpikesCount) + "," +
                              MinMaxAvgAll(interframeTimes, true) + "," + MinMaxAvgAll(latencyTimes, true) + "\n";
  ClientCore::ConsoleMessage("Stats: " + summary);
  // Must be stored before the dialog opens: without a window the dialog can be answered inside the
  // ShowAlertDialog call, and the answer reads this member.
  strStatsData = summary + "Interframes," + StatsToString(interframeTimes) + "\n" + "Latencies," +
                 StatsToString(latencyTimes) + "\n" + networkChangedLog;
  AndroidUtility::ShowAlertDialog("Upload Stats:\n" + summary, "Yes", "No", std::nullopt,
                                  [self = engine::Ref<ClientStats>(this)](int button) {
                                    // The answer may come long after this call, so the component
                                    // is tested before it is used.
                                    if (self) self->OnConfirmUploadStats(button);
                                  });
}

void ClientStats::OnConfirmUploadStats(int button) {
  if (button != AlertDialogBackend::PositiveButton) return;
  const std::string url = RegionConfig::homeServer + std::string(StatsPath);
  engine::Debug::Log("UploadStats() POST " + url + "\n" + strStatsData);
  // The markers are added to a temporary copy and strStatsData stays bare, so a retry through this
  // method does not wrap the report twice.
  StartCoroutine(DoUploadStats(url, std::string(StatsDataBegin) + strStatsData + std::string(StatsDataEnd)));
}

// Both texts are taken by value: the coroutine can outlive the statement that started it, and
// references to the caller's temporaries would dangle after the wait.
engine::Routine ClientStats::DoUploadStats(std::string url, std::string data) {
  engine::WebForm form;
  form.AddBinaryData({}, data, std::string(StatsFileName), std::string(StatsMimeType));
  auto request = engine::WebRequest::Post(std::move(url), std::move(form));
  request->Send();
  co_await request;
  if (request->result() == engine::WebRequestResult::Success) {
    ClientCore::ConsoleMessage("Stats uploaded.");
    ClientCore::ConsoleMessage(request->text());
    // This dialog has one button and nothing to do on a click; Callback::OnClick skips the empty
    // function.
    AndroidUtility::ShowAlertDialog("Stats uploaded. Thankyou for your network data.", "You're Welcome", std::nullopt,
                                    std::nullopt, nullptr);
    co_return;
  }
  ClientCore::ConsoleMessage(request->error());
  ClientCore::ConsoleMessage(request->text());
  // "Retry" is the positive button, index 0, so OnConfirmUploadStats treats it like the first
  // "Yes"; "Meh" ends the upload there.
  AndroidUtility::ShowAlertDialog("Error uploading!\nRESULT=" + request->error() + "\n" + request->text(), "Retry",
                                  "Meh", std::nullopt, [self = engine::Ref<ClientStats>(this)](int button) {
                                    if (self) self->OnConfirmUploadStats(button);
                                  });
}

// Clears the process-wide values; the sample lists and counts of each instance are left alone.
void ClientStats::ResetStatics() {
  bytesTotalClientSent = 0;
  bytesTotalClientReceived = 0;
  connectionAttempts = 0;
  reconnectionAttempts = 0;
  connectionFails = 0;
  connectionSucceeded = 0;
  connectionRefused = 0;
  disconnectSucceeded = 0;
  disconnectOther = 0;
  handshakeOOO = 0;
  drawCalls = 0;
  timeNetReceive = 0;
  timeNetSend = 0;
  timeClientUpdate = 0;
  timeGameObjectsUpdate = 0;
  timeRendering = 0;
  timeFrame = 0;
  clockSyncDelta = 0;
  firstSyncAcquired = false;
}
