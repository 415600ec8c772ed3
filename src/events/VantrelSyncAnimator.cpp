/*
 * Turns the server's one-byte animation ids into boolean parameters of an animator, with one
 * parameter on at a time. Awake has to fill the name list first, because id lookups, name lookups
 * and the clearing of old animations all walk it. The name last set stays in currentAnimation,
 * from which OnEnable switches it on again on a client.
 */
#include "events/VantrelSyncAnimator.h"

#include <algorithm>
#include <string>

#include "connection/ClientCore.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

namespace {

// Smaller parameter lists are not worth a log entry; the first large one shows how ids map to names.
constexpr size_t LoggedParameterCount = 4;

}  // namespace

VANTREL_REFLECT(VantrelSyncAnimator) {
  // None reads and writes as the empty text.
  type.Property(
      "currentAnimation", [](const VantrelSyncAnimator& self) { return self.currentAnimation.value_or(""); },
      [](VantrelSyncAnimator& self, const std::string& name) {
        self.currentAnimation = name.empty() ? std::nullopt : std::optional<std::string>(name);
      });
  type.Field("animator", &VantrelSyncAnimator::animator);
  type.Field("isAnimatorEnabled", &VantrelSyncAnimator::isAnimatorEnabled);
  type.Method("GetAnimId", &VantrelSyncAnimator::GetAnimId);
  type.Method("GetAnimName", &VantrelSyncAnimator::GetAnimName);
  // The cast picks the one-byte overload; the bare name would be ambiguous.
  type.Method("ClientSetAnimation",
              static_cast<void (VantrelSyncAnimator::*)(uint8_t)>(&VantrelSyncAnimator::ClientSetAnimation));
  type.Method("SetAnimatorEnabled", &VantrelSyncAnimator::SetAnimatorEnabled);
}

void VantrelSyncAnimator::Awake() {
  VantrelSyncTransform::Awake();
  // Only an animator found here has its settings changed; one set by content keeps its own. Root
  // motion is turned off so that the animation does not move an object whose position the server
  // drives.
  if (!animator) {
    animator = GetComponent<engine::Animator>();
    if (animator) {
      animator->SetApplyRootMotion(false);
      animator->SetCullingMode(engine::AnimatorCullingMode::AlwaysAnimate);
    }
  }
  // A clone (or content) brings the animator reference but not the names, which would leave every id
  // unknown; the names are only ever taken once.
  if (animator && animatorParameters.empty()) AddParameterNames();

  // The flag is shared by all instances, and a short list returns before setting it, so it does
  // not use up the single log entry.
  if (shownonce || animatorParameters.size() < LoggedParameterCount) return;
  shownonce = true;
  std::string text = name() + " animations:";
  for (size_t i = 0; i < animatorParameters.size(); ++i) text += "\n" + std::to_string(i) + ":" + animatorParameters[i];
  engine::Debug::Log(text);
}

// Needs a non-null animator. A repeated name is skipped and takes no id: A, B, A, C gives A 0, B 1
// and C 2.
void VantrelSyncAnimator::AddParameterNames() {
  for (const engine::AnimatorControllerParameter& parameter : animator->parameters())
    if (std::find(animatorParameters.begin(), animatorParameters.end(), parameter.name) == animatorParameters.end())
      animatorParameters.push_back(parameter.name);
}

void VantrelSyncAnimator::OnEnable() {
  if (SceneState::isClient() && currentAnimation && animator) animator->SetBool(*currentAnimation, true);
}

uint8_t VantrelSyncAnimator::GetAnimId(const std::string& name) const {
  const auto found = std::find(animatorParameters.begin(), animatorParameters.end(), name);
  // The index stays wide until it has been checked: cast first, position 256 would become id 0.
  // The last usable id is 254.
  const auto index = found - animatorParameters.begin();
  // Positions from NoAnimation on cannot be told apart from it on the wire.
  if (found == animatorParameters.end() || index >= NoAnimation) return NoAnimation;
  return static_cast<uint8_t>(index);
}

std::string VantrelSyncAnimator::GetAnimName(uint8_t id) const {
  if (id == NoAnimation) return "idle";
  if (id < animatorParameters.size()) return animatorParameters[id];
  return "anim_id " + std::to_string(id) + " NOT FOUND!";
}

void VantrelSyncAnimator::ClientSetAnimation(uint8_t id) {
  if (id == NoAnimation) {
    // The empty optional selects the other overload, so this clears the parameters and does not
    // recurse.
    ClientSetAnimation(std::nullopt);
  } else if (id < animatorParameters.size()) {
    ClientSetAnimation(std::optional<std::string>(animatorParameters[id]));
  } else if (!shown_error) {
    shown_error = true;
    ClientCore::ConsoleMessage("ERROR - ClientSetAnimation not found: " + std::to_string(id));
  }
}

// Clearing comes first, or the loop would switch the new parameter off again. It covers listed
// names only, so a name outside the list is still set but not cleared by the next call.
void VantrelSyncAnimator::ClientSetAnimation(const std::optional<std::string>& name) {
  if (animator) {
    for (const std::string& parameter : animatorParameters) animator->SetBool(parameter, false);
    if (name) animator->SetBool(*name, true);
  }
  currentAnimation = name;
}

void VantrelSyncAnimator::SetAnimatorEnabled(bool enable) {
  if (!animator) return;
  if (!enable) animator->StopPlayback();
  // On a client the animation is dropped when enabling as well as when disabling, so OnEnable has
  // nothing to restore until a new one is set.
  if (SceneState::isClient()) {
    animator->SetEnabled(enable);
    ClientSetAnimation(NoAnimation);
  }
  isAnimatorEnabled = enable;
}

void VantrelSyncAnimator::ResetStatics() { shownonce = false; }

}  // namespace VantrelSync
