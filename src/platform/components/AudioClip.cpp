/*
 * Creates audio clips as shared objects and registers their length for reflection.
 */
#include "platform/components/AudioClip.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSeconds));
}

VANTREL_REFLECT(AudioClip) { type.Property("length", &AudioClip::length, &AudioClip::SetLength); }

}  // namespace engine
