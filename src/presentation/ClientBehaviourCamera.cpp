// STUB (owner: camera helper) — replaced by the real camera half.
#include "presentation/ClientBehaviour.h"

float ClientBehaviour::GetFOVForOrientation(engine::ScreenOrientation) { return -1; }
void ClientBehaviour::UpdateCameraTracking(engine::GameObject*, engine::GameObject*) {}
void ClientBehaviour::Start() {}
void ClientBehaviour::UpdateFollowObject(engine::GameObject*) {}
void ClientBehaviour::autoRecenter() {}
void ClientBehaviour::ReconnectCamera(engine::GameObject*) {}
void ClientBehaviour::DisconnectCamera() {}
void ClientBehaviour::InitQualitySettings() {}
void ClientBehaviour::OnQualityChanged(int32_t) {}
