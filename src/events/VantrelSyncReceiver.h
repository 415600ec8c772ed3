#pragma once
// Marks a scene object that receives the server's events: at creation it registers the object with the
// registry as a stationary object and keeps the id the server uses for it.

#include <cstdint>

#include "platform/core/Component.h"

namespace VantrelSync {

class VantrelSyncReceiver : public engine::MonoBehaviour {
  VANTREL_TYPE(VantrelSyncReceiver, engine::MonoBehaviour)

 public:
  // The registry id, -1 until registered. A content field: a clone starts with its original's value.
  int16_t objId = -1;

  // The creation-time registration. Public and virtual because setting up a created object resets objId
  // and runs it again once the object has its final name.
  void Awake() override;

 protected:
  // Clones are registered by their set-up after renaming, so their paths match the server's.
  bool IsUnnamedClone() const;
};

}  // namespace VantrelSync
