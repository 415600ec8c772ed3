#pragma once
// The ragdoll's enabled flag, read when placing moving objects: a stale object whose ragdoll is not
// enabled (a character that left the data stream) fades out instead of freezing in place. Its root bone
// is where the camera follows a falling body.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace VantrelSync {

class RagDoll : public engine::MonoBehaviour {
  VANTREL_TYPE(RagDoll, engine::MonoBehaviour)

 public:
  // The skeleton's root bone, or none.
  engine::Ref<engine::GameObject> root;
  bool isEnabled = true;
};

}  // namespace VantrelSync
