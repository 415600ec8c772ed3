#pragma once
// The ragdoll's enabled flag, read when placing moving objects: a stale object whose ragdoll is not
// enabled (a character that left the data stream) fades out instead of freezing in place.

#include "platform/core/Component.h"

namespace VantrelSync {

class RagDoll : public engine::MonoBehaviour {
  VANTREL_TYPE(RagDoll, engine::MonoBehaviour)

 public:
  bool isEnabled = true;
};

}  // namespace VantrelSync
