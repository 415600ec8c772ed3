#pragma once
// A character that can die. Alive it is animated and its bones' bodies are kinematic; when it dies the
// animator stops and the bones become free bodies that fall, kicked by the shot that killed it if there
// was one, and after ActiveTime seconds the body freezes where it lies. The server drives it through the
// invoke-method events (Die, Resurrect, ShootPlayer, Teleport); a round restart resets every ragdoll.
//
// The enabled flag is also read when placing moving objects: a stale object whose ragdoll is not enabled
// (a character that left the data stream) fades out instead of freezing in place. The root bone is where
// the camera follows a falling body.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Vector3.h"

namespace VantrelSync {

class RagDoll : public engine::MonoBehaviour {
  VANTREL_TYPE(RagDoll, engine::MonoBehaviour)

 public:
  // Seconds a dead body falls before it freezes.
  static constexpr float ActiveTime = 5.0f;

  // Every live ragdoll, in creation order; weak handles, so one torn down without its destruction hook
  // reads as gone.
  static inline std::vector<engine::Ref<RagDoll>> ragDolls;

  // The skeleton's root bone ("Root_M" below the object), or none.
  engine::Ref<engine::GameObject> root;
  // The bones that carry rigid bodies, in the content's order; ShootPlayer counts in it.
  std::vector<engine::Ref<engine::GameObject>> bonesWithRB;
  // Ragdoll physics on. Starts true, so that the start's EnableRagdoll(false) applies the animated state.
  bool isEnabled = true;
  // Kicked with shootForce when the ragdoll is next enabled.
  engine::Ref<engine::GameObject> shotBone;
  engine::Vector3 shootForce{0, 0, 0};
  float timeTillFreeze = 0;
  bool isFrozen = false;

  void Die() { EnableRagdoll(true); }
  void Resurrect() { EnableRagdoll(false); }
  // The bone (an index into bonesWithRB) to kick with `force` when the ragdoll is next enabled; a bone
  // that is not in the list is reported and none is kicked. The force is kept either way.
  void ShootPlayer(int32_t bone, const engine::Vector3& force);
  // Moves the object to the world position `to` while it is switched off, so its bodies go there too.
  void Teleport(const engine::Vector3& to);
  static void ResetAllRagDolls();
  // Switches between the falling bones (true) and the animated character (false); see the source.
  void EnableRagdoll(bool enable);
  static void ChangeTagsRecursively(engine::GameObject* parent, const std::string& tag);

  static void ResetStatics();

 protected:
  // Finds the root, sets the bones' bodies up for falling, tags the character "Player" and lists it.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace VantrelSync
