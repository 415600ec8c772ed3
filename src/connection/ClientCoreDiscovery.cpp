// STUB (owner: discovery helper) — replaced by the real discovery section.
#include "connection/ClientCore.h"

void ClientCore::AutoSelectRegion() {}
void ClientCore::AutoSelectServerInRegion() {}
void ClientCore::OnRegionListDownloaded() {}
engine::Routine ClientCore::GetServerListFromRegionRequest(std::string, std::string, int32_t) { co_return; }
void ClientCore::OnServerListDownloadedFromRegion(const std::string&, const std::string&, const std::string&, bool,
                                                  int32_t) {}
bool ClientCore::DidWinRace(const std::string&, int32_t) { return false; }
