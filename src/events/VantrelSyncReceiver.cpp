/*
 * Registers the object once: Awake returns early if objId is already set or the path still
 * contains "(Clone)", so set-up renames a clone and resets objId before calling it.
 */
#include "events/VantrelSyncReceiver.h"

#include <string>

#include "platform/reflection/TypeBuilder.h"
#include "replication/SceneState.h"

namespace VantrelSync {

VANTREL_REFLECT(VantrelSyncReceiver) { type.Field("objId", &VantrelSyncReceiver::objId); }

void VantrelSyncReceiver::Awake() {
  if (objId != -1 || IsUnnamedClone()) return;
  objId = SceneState::RegisterStationaryObject(gameObject());
}

bool VantrelSyncReceiver::IsUnnamedClone() const {
  return SceneState::GetFullNamePath(gameObject()).find("(Clone)") != std::string::npos;
}

}  // namespace VantrelSync
