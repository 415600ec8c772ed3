// STUB (owner: recovery helper) — replaced by the real receive section.
#include "connection/ClientCore.h"
#include "presentation/hud/HUDUI.h"

void ClientCore::OnDataReceivedCallback() {}
void ClientCore::ShowAlertDialog(const std::string&, std::function<void()>) {}
void ClientCore::ShowRetryDialog(const std::string&, std::function<void()>, std::function<void()>) {}
void ClientCore::DismissDialog() {}
void ClientCore::StartReconnect() {}
engine::Routine ClientCore::Reconnect() { co_return; }
void ClientCore::RequestDisconnectThenLoadWorldPicker() {}
engine::Routine ClientCore::DisconnectThenLoadWorldPicker() { co_return; }
void ClientCore::DisconnectThenLoadRegionPicker() {}
std::string ClientCore::GetStoreURL() { return {}; }
void ClientCore::OpenStoreURL() {}
void ClientCore::OnApplicationPause(bool) {}
void ClientCore::OnDestroy() {}
void ClientCore::UpdateDisconnectBookkeeping() {}
void ClientCore::UpdateFailedConnectAttempt() {}
void ClientCore::UpdateInterruption(float) {}
void ClientCore::FailConnection() {}
void HUDUI::OpenMessageBox(const std::string&, std::function<void()>, const std::string&) {}
void HUDUI::OpenRetryBox(const std::string&, std::function<void()>, const std::string&, const std::string&,
                         std::function<void()>) {}
void HUDUI::CloseMessageBox() {}
bool HUDUI::IsFadeDone() { return true; }
