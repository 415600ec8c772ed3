// Server discovery: the race between the regional hubs, one region's server list, and the choice of
// the server row to connect to.

#include <algorithm>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "platform/content/Resources.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Time.h"
#include "platform/services/Debug.h"
#include "platform/services/WebRequest.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"

namespace {

// The race's last number that may still start a retry; with race 0 that makes six races at most.
constexpr int32_t LastRetriedRace = 4;
// The port a chosen row starts from when it names none.
constexpr int32_t DefaultServerPort = 7314;

}  // namespace

// Picks the server to connect to by timing how fast the regional hubs return their server lists.
// Each race asks every hub in the list, and the first usable answer under the ping limit claims
// it. A region has to claim two races before its hub is used; a race that nobody claims is run
// again up to a limit, after which the region picker opens. The accepted list fills
// ServerConfig::configData, and InitialiseConnection goes on from there. regionRaceCount indexes
// regionDownloadStart and isQuickestRegion, so the three must advance together.
void ClientCore::AutoSelectRegion() {
  engine::Debug::Log("AutoSelectRegion");
  engine::GameObject* original = engine::Resources::LoadTemplate("RegionConfig");
  if (!original) {
    engine::Debug::LogError("AutoSelectRegion: the template \"RegionConfig\" is missing");
    return;
  }
  if (!original->GetComponent<RegionConfig>()) {
    engine::Debug::LogError("AutoSelectRegion: the template \"RegionConfig\" has no RegionConfig component");
    return;
  }
  goRegionConfig = engine::Instantiate(original, transform());
  regionConfig = goRegionConfig->GetComponent<RegionConfig>();
  connectingStage = ConnectingStage::AutoSelectingRegion;

  if (regionConfig->hasDownloaded) {
    OnRegionListDownloaded();
  } else {
    // The component downloads when it starts, in the next frame.
    regionConfig->AddRegionListListener(this, [self = engine::Ref<ClientCore>(this)] {
      if (self) self->OnRegionListDownloaded();
    });
  }
}

// Asks only the configured region's hub. Race number -1 marks a request outside any race: its ping
// stays 0 and it needs no win, so a usable list is taken at once.
void ClientCore::AutoSelectServerInRegion() {
  StartCoroutine(GetServerListFromRegionRequest(ServerConfig::configData.serverRegion, RegionConfig::homeServer, -1));
}

void ClientCore::OnRegionListDownloaded() {
  // Retries and follow-up races call this method directly, so the listener is dropped here and a
  // later download event cannot start a race through it.
  if (regionConfig) regionConfig->RemoveRegionListListener(this);

  regionDownloadStart.push_back(engine::Time::realtimeSinceStartup());
  isQuickestRegion.push_back(true);
  const int32_t raceNumber = ++regionRaceCount;

  if (!regionConfig || regionConfig->urlList.empty()) {
    ConsoleMessage("OnRegionListDownloaded: No regions found!");
    DisconnectThenLoadRegionPicker();
    return;
  }
  engine::Debug::Log("OnRegionListDownloaded: Starting race...");
  const RegionMap hubs = regionConfig->urlList;
  // Set before the requests start: each answer of the current race counts it down, and the one
  // that reaches 0 decides about a retry.
  regionRaceRemaining = static_cast<int32_t>(hubs.size());
  for (const auto& [region, ipPort] : hubs) {
    StartCoroutine(GetServerListFromRegionRequest(region, RegionConfig::protocol + ipPort, raceNumber));
  }
}

// The strings are taken by value because the coroutine still needs them after the wait. The race
// number travels along so that a late answer is matched to its own race.
engine::Routine ClientCore::GetServerListFromRegionRequest(std::string region, std::string hub_url,
                                                           int32_t raceNumber) {
  engine::Debug::Log("GetServerListFromRegionRequest: " + hub_url);
  auto request = RegionConfig::GetServerListRequest(hub_url);
  co_await request;
  OnServerListDownloadedFromRegion(region, hub_url, request->text(), RegionConfig::IsServerList(*request), raceNumber);
}

void ClientCore::OnServerListDownloadedFromRegion(const std::string& region, const std::string& hub_url,
                                                  const std::string& result, bool success, int32_t raceNumber) {
  const bool inRace = raceNumber != -1;
  if (inRace && (raceNumber < 0 || static_cast<size_t>(raceNumber) >= regionDownloadStart.size())) {
    engine::Debug::LogError("OnServerListDownloadedFromRegion: no race " + std::to_string(raceNumber));
    return;
  }
  const size_t race = inRace ? static_cast<size_t>(raceNumber) : 0;

  int32_t ping = 0;
  if (inRace) {
    const double elapsed = engine::Time::realtimeSinceStartup() - regionDownloadStart[race];
    // Adding half a millisecond before the cast rounds to the nearest one: 0.1244 s gives 124 and
    // passes the limit of 125, 0.1246 s gives 125 and fails.
    ping = static_cast<int32_t>((elapsed + 0.0005) * 1000.0);
    engine::Debug::Log("OnServerListDownloadedFromRegion: " + region + " in " + std::to_string(ping) + "ms" +
                       (success ? "(OK)" : "(FAILED)") + " on race " + std::to_string(raceNumber));
    if (raceNumber == regionRaceCount) {
      --regionRaceRemaining;
      if (isQuickestRegion[race]) {
        HUDUI::AddChatMessage("Region: " + region + " ping = " + std::to_string(ping) + "ms");
      }
    }
  }

  const std::vector<std::string> lines = RegionConfig::SplitServerList(result);
  // DidWinRace must stay last: it claims the race and may start the next one, so it may run only
  // for a list that passed the other tests.
  const bool usable = lines.size() >= 3 && success && ping < MaxRegionConnectPing && DidWinRace(region, raceNumber);
  if (!usable) {
    // Only the last answer of an unclaimed race goes further. After a region's first win the flag
    // is already cleared, so the race begun by DidWinRace is not doubled here.
    if (regionRaceRemaining != 0 || !inRace || !isQuickestRegion[race]) return;
    if (regionRaceCount <= LastRetriedRace) {
      HUDUI::AddChatMessage("No regions found with ping < " + std::to_string(MaxRegionConnectPing) + "ms, retrying...");
      OnRegionListDownloaded();
    } else {
      DisconnectThenLoadRegionPicker();
    }
    return;
  }

  ConfigData& config = ServerConfig::configData;
  // The certificate request builds its URL from homeServer, so the winning hub is stored before
  // the connection is set up.
  RegionConfig::homeServer = hub_url;
  config.serverRegion = region;
  const std::vector<std::string> header = RegionConfig::SplitServerRow(lines[1]);
  config.serverIP = "unknown";
  config.serverCommonName.clear();
  config.serverPort = DefaultServerPort;

  const int32_t row = RegionConfig::FindServerRow(lines, ClientState::GetAppVersion());
  if (row < 0) {
    RequestDisconnectThenLoadWorldPicker();
    return;
  }
  RegionConfig::ApplyServerRow(header, RegionConfig::SplitServerRow(lines[static_cast<size_t>(row)]), config);

  if (NetworkEncrpytion::enabled()) {
    engine::Debug::Log("clientCAHash=" + std::to_string(config.clientCAHash));
  } else {
    engine::Debug::Log("NetworkEncrpytion.enabled=false");
  }
  engine::Debug::Log("AutoSelect Connecting to " + config.serverIP + ":" + std::to_string(config.serverPort) + " as " +
                     std::to_string(ClientState::globalClientJoinAs));
  InitialiseConnection();
}

// Changes state as well as answering: a region's first win starts another race and returns false,
// its second returns true. If A wins race 0, B race 1 and A race 2, the results are false, false,
// true; the wins need not be consecutive.
bool ClientCore::DidWinRace(const std::string& region, int32_t raceNumber) {
  if (raceNumber == -1) return true;
  if (raceNumber != regionRaceCount || raceNumber < 0 || static_cast<size_t>(raceNumber) >= isQuickestRegion.size() ||
      !isQuickestRegion[static_cast<size_t>(raceNumber)]) {
    return false;
  }
  isQuickestRegion[static_cast<size_t>(raceNumber)] = false;

  const std::string won = "Region " + region + " won race " + std::to_string(raceNumber);
  if (std::find(regionWinners.begin(), regionWinners.end(), region) != regionWinners.end()) {
    engine::Debug::Log(won + " TWICE - Connecting to it");
    return true;
  }
  regionWinners.push_back(region);
  engine::Debug::Log(won + " ONCE - Starting another race");
  OnRegionListDownloaded();
  return false;
}
