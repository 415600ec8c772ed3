/*
 * Silences a synchronised object's audio source. An id that resolves to nothing returns false,
 * leaving the event unconsumed for another try, whereas a missing AudioSource is logged and still
 * consumes it.
 */
#include "events/EventSoundStop.h"

#include "platform/components/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

bool EventSoundStop::Execute() {
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) return false;
  if (logSounds) ConsoleMessage("Stopping sound on " + object->name());
  if (auto* source = object->GetComponent<engine::AudioSource>())
    source->Stop();
  else
    engine::Debug::LogError("EventSoundStop: " + object->name() + " has no AudioSource");
  return true;
}

}  // namespace VantrelSync
