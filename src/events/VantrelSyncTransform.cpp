#include "events/VantrelSyncTransform.h"

#include <string>

#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

VANTREL_REFLECT(VantrelSyncTransform) {
  type.Field("neverCull", &VantrelSyncTransform::neverCull);
  type.Field("aggressiveCull", &VantrelSyncTransform::aggressiveCull);
  type.Field("alwaysNearest", &VantrelSyncTransform::alwaysNearest);
  type.Field("priority", &VantrelSyncTransform::priority);
}

void VantrelSyncTransform::Awake() {
  if (objId != -1) return;
  // Registration still goes on: the content is wrong, but the server moves the object all the same.
  if (gameObject()->isStatic)
    engine::Debug::LogError("VantrelSyncTransform on static object " + gameObject()->name() +
                            ": a static object cannot move, use a VantrelSyncReceiver instead");
  if (IsUnnamedClone()) return;
  objId = SceneState::RegisterMovingObject(gameObject());
}

}  // namespace VantrelSync
