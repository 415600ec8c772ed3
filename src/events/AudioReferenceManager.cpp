/*
 * Converts between clip names and list positions, using the clip list of the current manager
 * instance.
 */
#include "events/AudioReferenceManager.h"

#include <stdexcept>
#include <string>

#include "events/ReferenceList.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace VantrelSync {

VANTREL_REFLECT(AudioReferenceManager) { type.Field("audioClips", &AudioReferenceManager::audioClips); }

int16_t AudioReferenceManager::GetAudioClipId(std::string_view name) {
  const auto& clips = ReferenceList::Require(instance, "AudioReferenceManager")->audioClips;
  // Empty entries are passed over but still count as positions, so the ids of later clips don't
  // shift.
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i] && clips[i]->name() == name) return static_cast<int16_t>(i);
  engine::Debug::Log("AudioReferenceManager.GetAudioClipId " + std::string(name) + " not found!");
  return NotFound;
}

engine::AudioClip* AudioReferenceManager::GetAudioClip(int16_t id) {
  const auto& clips = ReferenceList::Require(instance, "AudioReferenceManager")->audioClips;
  // The raw pointer is borrowed; the list's shared pointer keeps the clip alive.
  return ReferenceList::At(clips, id, "AudioReferenceManager.GetAudioClip").get();
}

}  // namespace VantrelSync
