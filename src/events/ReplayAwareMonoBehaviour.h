#pragma once
// A base for behaviours that a replay switches off and on together: every live instance is listed, in
// creation order. A derived class that overrides Awake or OnDestroy calls this class's first.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace VantrelSync {

class ReplayAwareMonoBehaviour : public engine::MonoBehaviour {
  VANTREL_TYPE(ReplayAwareMonoBehaviour, engine::MonoBehaviour)

 public:
  // Weak handles, so an instance torn down without its destruction hook reads as gone.
  static inline std::vector<engine::Ref<ReplayAwareMonoBehaviour>> behaviours;

  // Every instance in list order; public so the invoke-method events can reach them.
  static void DisableAll();
  static void EnableAll();

  static void ResetStatics();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void SetAllEnabled(bool enabled);
};

}  // namespace VantrelSync
