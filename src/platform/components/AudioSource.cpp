/*
 * Models playback purely by comparing times on the listener's clock. Play stores a clip and its
 * start, PlayOneShot only pushes out a shared end time, and isPlaying derives the answer from both
 * when asked, so no per-frame update is needed. Stop clears both, and disabling the source goes
 * through it.
 */
#include "platform/components/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/components/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {
// Below this the time scale is taken as this much when timing the one-shot object's removal, so a
// paused game still removes it once time moves.
constexpr float kMinimumTimeScale = 0.01f;
}  // namespace

void AudioSource::PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume) {
  if (!clip) {
    Debug::LogError("AudioSource.PlayClipAtPoint: no clip to play");
    return;
  }
  GameObject* object = GameObject::Create("One shot audio");
  object->transform()->SetPosition(position);
  // The new source has no clip yet, so OnEnable has nothing to start; Play is therefore called
  // explicitly once the clip is set.
  auto* source = object->AddComponent<AudioSource>();
  source->SetClip(clip);
  source->SetSpatialBlend(1);
  source->SetVolume(volume);
  source->Play();
  // Destruction runs on game time, the clip on real time: scale the delay so both end together.
  Object::Destroy(object, clip->length() * std::max(Time::timeScale(), kMinimumTimeScale));
}

// A 3 second clip lasts 2 seconds at pitch 1.5 and also at -1.5. Pitch 0 is answered apart to
// avoid dividing by it; infinity still works in the comparisons and the max that use this result.
double AudioSource::Duration(const AudioClip& clip) const {
  if (pitch_ == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(clip.length()) / static_cast<double>(std::fabs(pitch_));
}

bool AudioSource::isPlaying() const {
  const double now = AudioListener::playbackTime();
  if (now < oneShotsEnd_) return true;
  if (!playing_) return false;
  // The duration is worked out afresh here, so changing the pitch or loop flag affects a clip
  // already started, whereas a one-shot's end is fixed when it starts.
  return loop_ || now < playStart_ + Duration(*playing_);
}

bool AudioSource::CanPlay() const {
  if (isActiveAndEnabled()) return true;
  Debug::LogWarning("Can not play a disabled audio source");
  return false;
}

void AudioSource::Play() {
  if (!CanPlay() || !clip_) return;
  // A separate handle keeps the started clip alive and timed by its own length if SetClip swaps
  // clip_ meanwhile.
  playing_ = clip_;
  playStart_ = AudioListener::playbackTime();
}

void AudioSource::Stop() {
  playing_.reset();
  oneShotsEnd_ = 0;
}

void AudioSource::PlayOneShot(AudioClip* clip, float /*volumeScale*/) {
  if (!clip) {
    Debug::LogError("PlayOneShot was called with a null AudioClip.");
    return;
  }
  if (!CanPlay()) return;
  // One end time serves all one-shots, so the later end is kept: a short one started during a long
  // one must not cut it off.
  oneShotsEnd_ = std::max(oneShotsEnd_, AudioListener::playbackTime() + Duration(*clip));
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

VANTREL_REFLECT(AudioSource) {
  type.Property("clip", &AudioSource::clip, &AudioSource::SetClip);
  type.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
  type.Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch);
  type.Property("loop", &AudioSource::loop, &AudioSource::SetLoop);
  type.Property("mute", &AudioSource::mute, &AudioSource::SetMute);
  type.Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake);
  type.Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend);
  type.Property("isPlaying", &AudioSource::isPlaying);
  type.Method("Play", &AudioSource::Play);
  type.Method("Stop", &AudioSource::Stop);
  // A member pointer carries no default arguments, so the header's default for volumeScale is not
  // passed on here.
  type.Method("PlayOneShot", &AudioSource::PlayOneShot);
}

}  // namespace engine
