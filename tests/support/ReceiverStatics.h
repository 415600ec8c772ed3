#pragma once
// Back to the start: every static that a receiver test can change, in the registry, the receiver, the
// client core and its statistics, the client state, the heads-up display chat, the interface state,
// the spawn root, the events, the ragdolls and the asset and template lists.

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/AudioReferenceManager.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventLoadScene.h"
#include "events/EventWorldSize.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/RagDoll.h"
#include "events/ReplayAwareMonoBehaviour.h"
#include "events/SceneEvent.h"
#include "events/VantrelSyncAnimator.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"

namespace test_support {

inline void ResetReceiverStatics() {
  SceneState::ResetStatics();
  SceneStateClient::ResetStatics();
  ClientCore::ResetStatics();
  ClientStats::ResetStatics();
  ClientState::ResetStatics();
  HUDUI::ResetStatics();
  SpawnRoot::ResetStatics();
  VantrelSync::SceneEvent::ResetStatics();
  VantrelSync::EventComponentEnable::ResetStatics();
  VantrelSync::EventComponentSetProperty::ResetStatics();
  VantrelSync::EventWorldSize::ResetStatics();
  VantrelSync::EventLoadScene::ResetStatics();
  VantrelSync::ReplayAwareMonoBehaviour::ResetStatics();
  VantrelSync::RagDoll::ResetStatics();
  VantrelSync::VantrelSyncAnimator::ResetStatics();
  VantrelSync::AudioReferenceManager::ResetStatics();
  VantrelSync::GameObjectReferenceManager::ResetStatics();
  VantrelSync::MaterialReferenceManager::ResetStatics();
  UIState::ResetStatics();
}

}  // namespace test_support
