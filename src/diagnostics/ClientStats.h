#pragma once
// Statistics of the client: process-wide counters and timings of the connection, and per core the
// latency, interframe and frame-time samples, lag spikes, interruptions and network changes. The base of
// the client core, and so a scene component. The core records the samples; displays read them. On the
// player's request the statistics become a small CSV report, uploaded to the home hub only once the
// player has confirmed it in a device dialog.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class ClientStats : public engine::MonoBehaviour {
  VANTREL_TYPE(ClientStats, engine::MonoBehaviour)

 public:
  // Length of the circular latency and interframe lists, and of the scratch list for medians.
  static constexpr int CircularLength = 50;
  // Frame times kept for the frame-time median: ten seconds at 60 frames per second.
  static constexpr int FrameTimesCircularLength = 600;
  // Send-time slots, by packet number modulo this.
  static constexpr int SentTimesLength = 1800;
  // The upload: the hub's path, the file part's name and type, and the markers around the report.
  static constexpr std::string_view StatsPath = "/Stats";
  static constexpr std::string_view StatsFileName = "stats.csv";
  static constexpr std::string_view StatsMimeType = "text/plain; charset=utf-8";
  static constexpr std::string_view StatsDataBegin = "<DOVADEZEDEZ>";
  static constexpr std::string_view StatsDataEnd = "</DOVADEZEDEZ>";

  // Bytes handed to the transport by every successful send.
  static inline int64_t bytesTotalClientSent = 0;
  // Not maintained.
  static inline int64_t bytesTotalClientReceived = 0;
  // +1 per connection set-up.
  static inline int32_t connectionAttempts = 0;
  // Chooses the transport of the next attempt; +1 per reconnect, 0 again when a core is destroyed.
  static inline int32_t reconnectionAttempts = 0;
  // +1 per failed handshake.
  static inline int32_t connectionFails = 0;
  // +1 per completed handshake.
  static inline int32_t connectionSucceeded = 0;
  // Swarm tester counters.
  static inline int32_t connectionRefused = 0;
  static inline int32_t disconnectSucceeded = 0;
  static inline int32_t disconnectOther = 0;
  // Handshake packets that arrived for another stage than the current one.
  static inline int32_t handshakeOOO = 0;
  // Not maintained.
  static inline int32_t drawCalls = 0;
  // Per-frame timings, seconds.
  static inline float timeNetReceive = 0;
  static inline float timeNetSend = 0;
  static inline float timeClientUpdate = 0;
  static inline float timeGameObjectsUpdate = 0;
  static inline float timeRendering = 0;
  // The whole previous frame, from one frame start to the next.
  static inline float timeFrame = 0;
  // The latest trimmed mean of the clock offsets, seconds.
  static inline float clockSyncDelta = 0;
  // The client clock has settled once in this connection.
  static inline bool firstSyncAcquired = false;

  // Last latency sample, ms.
  int32_t latency = 0;
  int32_t connectionInterruptedCount = 0;
  int32_t lagSpikesCount = 0;
  int32_t networkChangedCount = 0;
  // The last latency exceeded the lag-spike threshold.
  bool lagSpiking = false;
  // The server feed is currently interrupted.
  bool connectionInterrupted = false;
  // True only for the first core of the process.
  bool recordStats = false;
  // Full lists keep the first samples of the process up to their capacity; circular ones the latest.
  std::vector<int32_t> interframeTimes;
  std::vector<int32_t> interframeTimesCircular;
  std::vector<int32_t> latencyTimes;
  std::vector<int32_t> latencyTimesCircular;
  std::vector<int32_t> frameTimes;
  std::vector<int32_t> frameTimesCircular;
  // Real send time of each outgoing state packet, by packet number modulo SentTimesLength; 0 = free.
  std::array<float, SentTimesLength> sentTimes{};
  // One line per network change.
  std::string networkChangedLog;
  // The last built upload report.
  std::string strStatsData;
  // Scratch list for medians, allocated once.
  std::vector<int32_t> allocated_sorted_list;

  bool isFirstInstance() const { return recordStats; }

  // Sizes every list once with its final capacity; serverFrameRate sets the full lists' length.
  void AllocateStats(int32_t serverFrameRate);
  // Record one sample into the full and the circular list; frameCount places it once the circular list
  // is full. Nothing is allocated.
  void RecordInterframeTime(int32_t milliseconds, int32_t frameCount);
  void RecordLatency(int32_t milliseconds, int32_t frameCount);
  void RecordFrameTime(int32_t milliseconds, int32_t frameCount);

  int32_t LatenciesMedian();
  int32_t FrameTimesMedian();
  std::string LatenciesMinMaxAvg();
  std::string InterframesMinMaxAvg();
  static std::string MinMaxAvgAll(const std::vector<int32_t>& stats, bool csv);
  static std::string MinMaxAvgLast50(const std::vector<int32_t>& stats, bool csv);
  int32_t MedianLast50(const std::vector<int32_t>& stats, int frames);
  static std::string StatsToString(const std::vector<int32_t>& stats);
  // The device summary: model, processor, memory, graphics device and memory, version, country.
  static std::string GetClientSystemInfo();
  // The network summary: operator, generation, type, link bandwidths.
  static std::string GetNetworkInfo();

  // Builds the report into strStatsData, writes its summary line to the console and asks the player in a
  // device dialog whether to upload it.
  void UploadStats();
  // The dialog's answer: only the positive button (0) uploads strStatsData to the home hub.
  void OnConfirmUploadStats(int button);
  // Posts `data` as the file part "stats.csv"; the outcome is shown in a device dialog, a failure with the
  // offer to send the same report again.
  engine::Routine DoUploadStats(std::string url, std::string data);

  static void ResetStatics();

 private:
  static void Record(std::vector<int32_t>& full, std::vector<int32_t>& circular, int capacity, int32_t value,
                     int32_t frameCount);
};
