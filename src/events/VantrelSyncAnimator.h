#pragma once
// A moving object whose animation the server chooses: the one-byte animation ids of the animation event
// are positions in the animator's parameter list, and an id turns on that boolean parameter alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/VantrelSyncTransform.h"
#include "platform/components/Animator.h"
#include "platform/core/Object.h"

namespace VantrelSync {

class VantrelSyncAnimator : public VantrelSyncTransform {
  VANTREL_TYPE(VantrelSyncAnimator, VantrelSyncTransform)

 public:
  static constexpr const char* UndefinedAnimation = "UNDEFINED";
  // The id that means no animation.
  static constexpr uint8_t NoAnimation = 255;

  // The parameter last turned on, or none; re-applied when the object is enabled again.
  std::optional<std::string> currentAnimation;
  // Set in the content, or the object's own animator found at creation.
  engine::Ref<engine::Animator> animator;
  // The animator's parameter names in its order, each once; an animation id is a position here.
  std::vector<std::string> animatorParameters;
  bool isAnimatorEnabled = true;
  // The missing-id console line has been sent for this component.
  bool shown_error = false;
  // The parameter list of the first animator with many parameters has been logged.
  static inline bool shownonce = false;

  // Registers as a moving object, then takes the animator and its parameter names.
  void Awake() override;

  uint8_t GetAnimId(const std::string& name) const;
  std::string GetAnimName(uint8_t id) const;
  // NoAnimation clears every parameter; an id past the list is reported once and changes nothing.
  void ClientSetAnimation(uint8_t id);
  // Every parameter false, then the named one true.
  void ClientSetAnimation(const std::optional<std::string>& name);
  // Used by ragdolls: a disabled animator stops and drops its animation.
  void SetAnimatorEnabled(bool enable);

  static void ResetStatics();

 protected:
  void OnEnable() override;

 private:
  void AddParameterNames();
};

}  // namespace VantrelSync
