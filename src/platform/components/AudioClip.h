#pragma once
// A sound as data: a name and a length. Nothing is heard; playing is state kept by the sources.

#include <memory>
#include <string>

#include "platform/components/Asset.h"

namespace engine {

class AudioClip final : public Asset {
  VANTREL_TYPE(AudioClip, Object)

 public:
  static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds);

  // Seconds at pitch 1.
  float length() const { return length_; }
  void SetLength(float seconds) { length_ = seconds < 0 ? 0 : seconds; }

 private:
  AudioClip(std::string name, float lengthSeconds) : Asset(std::move(name)) { SetLength(lengthSeconds); }

  float length_ = 0;
};

}  // namespace engine
