#pragma once
// Marks a moving object: registers it with the registry as a moving object, whose culling and priority
// come from these content settings.

#include "events/VantrelSyncReceiver.h"

namespace VantrelSync {

class VantrelSyncTransform : public VantrelSyncReceiver {
  VANTREL_TYPE(VantrelSyncTransform, VantrelSyncReceiver)

 public:
  bool neverCull = false;
  bool aggressiveCull = false;
  // Always sorted first: the registry stores a priority of 0 for it.
  bool alwaysNearest = false;
  float priority = 1.0f;

  void Awake() override;
};

}  // namespace VantrelSync
