#include "diagnostics/ClientStats.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(ClientStats) {}

void ClientStats::ResetStatics() {
  bytesTotalClientSent = 0;
  reconnectionAttempts = 0;
  bytesTotalClientReceived = 0;
  handshakeOOO = 0;
  timeNetSend = 0;
  clockSyncDelta = 0;
  firstSyncAcquired = false;
}

// STUB (owner: core helper) — replaced by the real statistics.
void ClientStats::AllocateStats(int32_t) {}
void ClientStats::RecordInterframeTime(int32_t, int32_t) {}
void ClientStats::RecordLatency(int32_t, int32_t) {}
void ClientStats::RecordFrameTime(int32_t, int32_t) {}
int32_t ClientStats::LatenciesMedian() { return 0; }
int32_t ClientStats::FrameTimesMedian() { return 0; }
std::string ClientStats::LatenciesMinMaxAvg() { return {}; }
std::string ClientStats::InterframesMinMaxAvg() { return {}; }
std::string ClientStats::MinMaxAvgAll(const std::vector<int32_t>&, bool) { return {}; }
std::string ClientStats::MinMaxAvgLast50(const std::vector<int32_t>&, bool) { return {}; }
int32_t ClientStats::MedianLast50(const std::vector<int32_t>&, int) { return 0; }
std::string ClientStats::StatsToString(const std::vector<int32_t>&) { return {}; }
std::string ClientStats::GetClientSystemInfo() { return {}; }
std::string ClientStats::GetNetworkInfo() { return {}; }
void ClientStats::Record(std::vector<int32_t>&, std::vector<int32_t>&, int, int32_t, int32_t) {}
