/*
 * Switches a character between an animated state with kinematic bone bodies and a falling state
 * with free ones. The switch itself happens in EnableRagdoll; ShootPlayer only stores a bone and a
 * force, so it has to run before the enabling call that uses them. Update counts down while the
 * ragdoll is on, then turns off the colliders and the root until the next EnableRagdoll call.
 * Awake and OnDestroy maintain the static list that ResetAllRagDolls walks.
 */
#include "events/RagDoll.h"

#include "events/GameObjectExtension.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncReceiver.h"
#include "platform/components/Collider.h"
#include "platform/components/Rigidbody.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace VantrelSync {

namespace {

constexpr const char* kRootBoneName = "Root_M";
constexpr const char* kCharacterTag = "Player";

using engine::CollisionDetectionMode;
using engine::Vector3;

// On the client: the velocity the object synchronisation predicts for the object's id, else zero.
Vector3 PredictedVelocity(const engine::GameObject& object) {
  const auto* receiver = object.GetComponent<VantrelSyncReceiver>();
  // An objId below 0 means the receiver is not registered, so it has no entry in the state list.
  if (!SceneState::isClient() || !receiver || receiver->objId < 0) return Vector3::zero();
  const auto id = static_cast<size_t>(receiver->objId);
  const auto& states = SceneStateClient::visibleObjectsState;
  return id < states.size() ? states[id].vel : Vector3::zero();
}

}  // namespace

VANTREL_REFLECT(RagDoll) {
  type.Field("root", &RagDoll::root);
  type.Field("bonesWithRB", &RagDoll::bonesWithRB);
  type.Field("isEnabled", &RagDoll::isEnabled);
  type.Field("shotBone", &RagDoll::shotBone);
  type.Field("shootForce", &RagDoll::shootForce);
  type.Field("timeTillFreeze", &RagDoll::timeTillFreeze);
  type.Field("isFrozen", &RagDoll::isFrozen);
  type.Method("Die", &RagDoll::Die);
  type.Method("Resurrect", &RagDoll::Resurrect);
  type.Method("ShootPlayer", &RagDoll::ShootPlayer);
  type.Method("Teleport", &RagDoll::Teleport);
  type.Method("ResetAllRagDolls", &RagDoll::ResetAllRagDolls);
  type.Method("EnableRagdoll", &RagDoll::EnableRagdoll);
  type.Method("ChangeTagsRecursively", &RagDoll::ChangeTagsRecursively);
}

void RagDoll::Awake() {
  const engine::Transform* bone = GameObjectExtension::FindChildObjectByName(transform(), kRootBoneName);
  root = bone ? bone->gameObject() : nullptr;
  for (const engine::Ref<engine::GameObject>& b : bonesWithRB) {
    // Entries may be empty or lack a body; they are skipped but keep their place, because
    // ShootPlayer counts positions in this list.
    auto* body = b ? b->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body) continue;
    body->SetInterpolation(engine::RigidbodyInterpolation::None);
    body->SetDrag(0);
    body->SetMass(1);
  }
  ChangeTagsRecursively(gameObject(), kCharacterTag);
  ragDolls.emplace_back(this);
}

void RagDoll::Start() { EnableRagdoll(false); }

void RagDoll::OnDestroy() {
  std::erase_if(ragDolls, [this](const engine::Ref<RagDoll>& entry) { return entry.get() == this; });
}

void RagDoll::Update() {
  if (!isEnabled || isFrozen) return;
  // From 5 seconds, frames of 0.02 s reach the freeze after about 250 updates.
  timeTillFreeze -= engine::Time::deltaTime();
  if (timeTillFreeze > 0) return;
  for (engine::Collider* collider : gameObject()->GetComponentsInChildren<engine::Collider>())
    collider->SetEnabled(false);
  if (root) root->SetActive(false);
  isFrozen = true;
}

void RagDoll::ShootPlayer(int32_t bone, const Vector3& force) {
  // A negative index is no bone either.
  if (bone >= 0 && static_cast<size_t>(bone) < bonesWithRB.size())
    shotBone = bonesWithRB[static_cast<size_t>(bone)];
  else
    engine::Debug::LogError("ShootPlayer: bone " + std::to_string(bone) + " not found!");
  shootForce = force;
}

void RagDoll::Teleport(const Vector3& to) {
  // Remembered so that an object that was already switched off stays off after the move.
  const bool wasActive = gameObject()->activeSelf();
  gameObject()->SetActive(false);
  transform()->SetPosition(to);
  gameObject()->SetActive(wasActive);
}

void RagDoll::ResetAllRagDolls() {
  // A copy: a reset may create or destroy ragdolls.
  const std::vector<engine::Ref<RagDoll>> current = ragDolls;
  // A ragdoll destroyed by an earlier reset in this loop reads as null and is skipped.
  for (const engine::Ref<RagDoll>& ragdoll : current)
    if (ragdoll) ragdoll->EnableRagdoll(false);
}

void RagDoll::EnableRagdoll(bool enable) {
  // A fall can carry the root bone away from the character, so it returns to its parent's origin.
  if (root && !enable) root->transform()->SetLocalPosition(Vector3::zero());
  // Update switched the root off at the freeze; it must be active again before the searches below,
  // which do not ask for inactive objects.
  if (root && isFrozen) root->SetActive(true);
  // Repeating the current state skips the physics but still drops the shot bone and restarts the
  // countdown.
  if (enable != isEnabled) {
    auto* ownCapsule = GetComponent<engine::CapsuleCollider>();
    auto* ownBody = GetComponent<engine::Rigidbody>();
    const std::vector<engine::Rigidbody*> bodies = gameObject()->GetComponentsInChildren<engine::Rigidbody>();
    const std::vector<engine::Collider*> colliders = gameObject()->GetComponentsInChildren<engine::Collider>();
    // Taken now: the own body is one of the bodies whose velocity is zeroed below.
    const Vector3 carried = ownBody ? ownBody->velocity() : PredictedVelocity(*gameObject());
    for (engine::Rigidbody* body : bodies) {
      if (enable) {
        // The off-on cycle comes before the settings, so they are applied to an active object.
        body->gameObject()->SetActive(false);
        body->gameObject()->SetActive(true);
        body->SetIsKinematic(false);
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
        body->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
      } else {
        body->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
        body->SetIsKinematic(true);
      }
      body->SetUseGravity(enable);
    }
    for (engine::Collider* collider : colliders) collider->SetEnabled(enable);
    // The loop above also reached the character's own capsule; this reverses it, so the capsule
    // collides only while the character is animated.
    if (ownCapsule) ownCapsule->SetEnabled(!enable);
    // Likewise the own body was treated as a bone: it ends up kinematic during the fall and free
    // otherwise, the opposite of the bones.
    if (ownBody) {
      ownBody->SetCollisionDetectionMode(enable ? CollisionDetectionMode::Discrete
                                                : CollisionDetectionMode::ContinuousDynamic);
      ownBody->SetIsKinematic(enable);
    }
    // A shot replaces the carried velocity, so the other bones start from rest. Awake gives listed
    // bones mass 1, so an impulse of (0, 0, 8) changes the shot bone's velocity by 8 along z.
    if (enable && shotBone) {
      if (auto* shot = shotBone->GetComponent<engine::Rigidbody>())
        shot->AddForce(shootForce, engine::ForceMode::Impulse);
    } else if (enable) {
      // The body falls on as the character moved.
      for (engine::Rigidbody* body : bodies) body->AddForce(carried, engine::ForceMode::VelocityChange);
    }
  }
  if (auto* animator = GetComponent<VantrelSyncAnimator>()) animator->SetAnimatorEnabled(!enable);
  // Used up here, so a later death without a shot is not kicked by this one.
  shotBone = nullptr;
  isEnabled = enable;
  timeTillFreeze = ActiveTime;
  isFrozen = false;
}

void RagDoll::ChangeTagsRecursively(engine::GameObject* parent, const std::string& tag) {
  if (!parent) return;
  parent->SetTag(tag);
  for (engine::Transform* child : parent->transform()->children()) ChangeTagsRecursively(child->gameObject(), tag);
}

void RagDoll::ResetStatics() { ragDolls.clear(); }

}  // namespace VantrelSync
