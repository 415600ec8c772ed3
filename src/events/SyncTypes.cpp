/*
 * Calls StaticType on the synchronised component classes, which enters them in the reflection
 * registry. The calls need no instance of a class, so content can name a type before any object
 * carries it. VantrelSyncTransform precedes VantrelSyncAnimator, which derives from it.
 */
#include "events/SyncTypes.h"

#include "events/AudioReferenceManager.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/ReplayAwareMonoBehaviour.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncAvatar.h"
#include "events/VantrelSyncReceiver.h"
#include "events/VantrelSyncRoom.h"
#include "events/VantrelSyncTransform.h"

void RegisterSyncTypes() {
  VantrelSync::VantrelSyncReceiver::StaticType();
  VantrelSync::VantrelSyncTransform::StaticType();
  VantrelSync::VantrelSyncAnimator::StaticType();
  VantrelSync::VantrelSyncAvatar::StaticType();
  VantrelSync::ReplayAwareMonoBehaviour::StaticType();
  VantrelSync::AudioReferenceManager::StaticType();
  VantrelSync::GameObjectReferenceManager::StaticType();
  VantrelSync::MaterialReferenceManager::StaticType();
  VantrelSync::VantrelSyncRoom::StaticType();
}
