#pragma once
// The settings a moving object's VantrelSyncTransform (or a class derived from it) gives the registry.
// They are content fields, so they are read by name through reflection: the registry sits below the
// sync components and never includes them.

#include <cstdint>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

struct SyncTransformSettings {
  static constexpr const char* TypeName = "VantrelSyncTransform";

  engine::Component* component = nullptr;
  bool neverCull = false;
  bool aggressiveCull = false;
  bool alwaysNearest = false;
  float priority = 1.0f;

  // None when the object carries no such component.
  static std::optional<SyncTransformSettings> Find(const engine::GameObject& obj);
  // Stores the registry id into the component's objId.
  void SetObjId(int16_t id) const;
};
