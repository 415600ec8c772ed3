/*
 * Carries an animation id for one object across the network and, when executed, hands it to that
 * object's animator.
 */
#include "events/EventAnim.h"

#include <exception>
#include <string>

#include "connection/ClientCore.h"
#include "events/VantrelSyncAnimator.h"
#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

// The extra byte is anim_id; the size has to match what Send writes.
int32_t EventAnim::GetDataSize() const { return EventToGameObject::GetDataSize() + 1; }

void EventAnim::Receive(PacketReader& reader) {
  EventToGameObject::Receive(reader);
  anim_id = reader.ReadByte();
}

void EventAnim::Send(PacketWriter& writer) const {
  EventToGameObject::Send(writer);
  writer.WriteByte(anim_id);
}

bool EventAnim::Execute() {
  try {
    engine::GameObject* object = SceneState::GetGameObject(obj_id);
    if (!object) {
      ClientCore::ConsoleMessage("EventAnim: object " + std::to_string(obj_id) + " not found, will try again later");
      // False leaves the event open for another try, as the object may appear later.
      return false;
    }
    auto* animator = object->GetComponent<VantrelSyncAnimator>();
    if (!animator) {
      engine::Debug::LogError("ERROR - VantrelSyncAnimator component not found!");
      // Unlike a missing object, a missing animator ends the event.
      return true;
    }
    if (logAnims) ConsoleMessage("Playing Anim " + animator->GetAnimName(anim_id) + " on " + object->name());
    animator->ClientSetAnimation(anim_id);
  } catch (const std::exception& e) {
    // After an exception the event still counts as done and isn't retried.
    engine::Debug::LogError("EventAnim " + std::to_string(anim_id) + " exception: " + e.what());
  }
  return true;
}

}  // namespace VantrelSync
