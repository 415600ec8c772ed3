#pragma once
// An animator as the game drives it: named parameters (booleans and triggers) that select what plays,
// the playback speed and the state last asked for. There are no clips: the pose it holds the skeleton
// below it in is the one the object was made with, which it puts back when it is enabled again (after a
// ragdoll's fall, say).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/reflection/TypeOf.h"

namespace engine {

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
VANTREL_DECLARE_ENUM(AnimatorControllerParameterType);

enum class AnimatorCullingMode : int32_t { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };
VANTREL_DECLARE_ENUM(AnimatorCullingMode);

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
  int32_t nameHash = 0;
};

class Animator final : public Behaviour {
  VANTREL_TYPE(Animator, Behaviour)

 public:
  Animator() = default;

  // The id of a parameter or state name (CRC-32 of its UTF-8 bytes).
  static int32_t StringToHash(std::string_view name);

  // In declared order.
  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  int32_t parameterCount() const { return static_cast<int32_t>(parameters_.size()); }
  // Boolean or trigger; a name already declared is kept as it is.
  void AddParameter(const std::string& name,
                    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool);
  // The parameters as content declares them: names separated by commas, a name followed by ":Trigger"
  // for a trigger (":Bool" or nothing for a boolean). Setting it replaces every parameter, all false.
  std::string parameterList() const;
  void SetParameterList(const std::string& list);

  // An unknown name or id logs the warning "Parameter '<name>' does not exist." and changes nothing (a
  // get then reads false).
  bool GetBool(const std::string& name) const;
  bool GetBool(int32_t id) const;
  void SetBool(const std::string& name, bool value);
  void SetBool(int32_t id, bool value);
  void SetTrigger(const std::string& name) { SetBool(name, true); }
  void SetTrigger(int32_t id) { SetBool(id, true); }
  void ResetTrigger(const std::string& name) { SetBool(name, false); }
  void ResetTrigger(int32_t id) { SetBool(id, false); }

  // Records the state asked for.
  void Play(const std::string& stateName);
  const std::string& currentStateName() const { return currentState_; }
  // There is no recorder, so the animator is never in playback mode and nothing changes.
  void StopPlayback() {}

  float speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  bool applyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
  AnimatorCullingMode cullingMode() const { return cullingMode_; }
  void SetCullingMode(AnimatorCullingMode mode) { cullingMode_ = mode; }
  // Disabling an animator puts every parameter back to false unless this is set.
  bool keepAnimatorStateOnDisable() const { return keepStateOnDisable_; }
  void SetKeepAnimatorStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct BonePose {
    Ref<Transform> bone;
    Vector3 localPosition;
    Quaternion localRotation;
  };

  // Index into parameters_, or -1.
  int Find(const std::string& name) const;
  int Find(int32_t id) const;
  static void Missing(const std::string& name);

  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<bool> values_;  // parallel to parameters_
  std::string currentState_;
  float speed_ = 1;
  bool applyRootMotion_ = false;
  AnimatorCullingMode cullingMode_ = AnimatorCullingMode::AlwaysAnimate;
  bool keepStateOnDisable_ = false;
  // Every transform below the animator's, as it was when the animator awoke.
  std::vector<BonePose> restPose_;
};

}  // namespace engine
