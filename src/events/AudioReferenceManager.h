#pragma once
// The scene's audio clip list: a sound event names its clip by position in this list, and the server
// shares the list through the same scene content, so the order is part of the protocol.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/components/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace VantrelSync {

class AudioReferenceManager : public engine::MonoBehaviour {
  VANTREL_TYPE(AudioReferenceManager, engine::MonoBehaviour)

 public:
  // The id that names no clip.
  static constexpr int16_t NotFound = -1;

  // The most recently created manager; null before one is created or once it is destroyed.
  static inline engine::Ref<AudioReferenceManager> instance;

  // Set in the scene content; an entry may be empty.
  std::vector<std::shared_ptr<engine::AudioClip>> audioClips;

  void Awake() override { instance = this; }

  // Position of the first clip with that name; NotFound (logged) when none has it. Throws
  // std::runtime_error without a manager.
  static int16_t GetAudioClipId(std::string_view name);
  // The clip at `id` (may be null for an empty entry). Throws std::out_of_range past the list and
  // std::runtime_error without a manager.
  static engine::AudioClip* GetAudioClip(int16_t id);

  static void ResetStatics() { instance = nullptr; }
};

}  // namespace VantrelSync
