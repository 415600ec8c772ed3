#pragma once
// A sound emitter as state: which clip plays, how loud, whether it loops, and whether it is still
// playing. Playback is measured on the listener's playback time: the engine's unscaled time (audio does
// not slow down with the time scale) that stands still while audio is paused; nothing is heard.

#include <memory>

#include "platform/components/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace engine {

class AudioSource final : public Behaviour {
  VANTREL_TYPE(AudioSource, Behaviour)

 public:
  AudioSource() = default;

  // A temporary object "One shot audio" at `position` plays the clip in full 3D and is destroyed when
  // the clip has played.
  static void PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume = 1);

  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* clip) { clip_ = ShareAsset(clip); }
  float volume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }
  // Playback speed; the clip takes length / |pitch| seconds, and never ends at pitch 0.
  float pitch() const { return pitch_; }
  void SetPitch(float pitch) { pitch_ = pitch; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  // Starts the clip whenever the source becomes enabled on an active object.
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  // 0 is flat 2D sound, 1 full 3D.
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend) { spatialBlend_ = blend < 0 ? 0 : (blend > 1 ? 1 : blend); }

  // The clip (or a one-shot) has been started and has not ended or been stopped.
  bool isPlaying() const;
  // From the start of the clip; nothing without a clip. A disabled source logs a warning and stays
  // silent.
  void Play();
  // Ends the clip and every one-shot.
  void Stop();
  // Plays `clip` over whatever plays, without changing the source's clip.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }

 private:
  double Duration(const AudioClip& clip) const;
  bool CanPlay() const;

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;
  float spatialBlend_ = 0;

  std::shared_ptr<AudioClip> playing_;  // the clip Play started, until stopped
  double playStart_ = 0;
  double oneShotsEnd_ = 0;  // unscaled time the last one-shot ends
};

}  // namespace engine
