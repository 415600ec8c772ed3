// Playing is state measured on the engine's clock: sources stop after their clip, one-shot objects are
// removed after theirs, and pausing all audio holds every playback.

#include <gtest/gtest.h>

#include "platform/components/AudioListener.h"
#include "platform/components/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

namespace {

constexpr double kStep = 0.125;  // exact in binary, so frame counts meet clip lengths exactly

class AudioTest : public test_support::EngineTest {
 protected:
  AudioTest() : clip(AudioClip::Create("Bell", 1.0f)) {
    source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(clip.get());
    Frame(kStep);
  }

  std::shared_ptr<AudioClip> clip;
  AudioSource* source;
};

TEST_F(AudioTest, PlayingEndsAfterTheClipLengthAtItsPitch) {
  struct Case {
    float pitch;
    bool loop;
    int framesPlaying;  // frames of kStep after Play for which isPlaying holds
  };
  const Case cases[] = {{1, false, 7}, {2, false, 3}, {-2, false, 3}, {1, true, 30}, {0, false, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop);
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    int frames = 0;
    while (frames < 30) {
      Frame(kStep);
      if (!source->isPlaying()) break;
      ++frames;
    }
    EXPECT_EQ(frames, c.framesPlaying);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
  }
}

TEST_F(AudioTest, DisabledSourcesDoNotPlayAndDisablingStops) {
  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Can not play a disabled audio source"));

  // Playing on enable needs a clip and playOnAwake.
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  source->SetPlayOnAwake(false);
  source->gameObject()->SetActive(false);
  source->gameObject()->SetActive(true);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsPlayOverTheClipWithoutReplacingIt) {
  auto shot = AudioClip::Create("Shot", 0.25f);
  source->PlayOneShot(shot.get());
  EXPECT_EQ(source->clip(), clip.get());
  EXPECT_TRUE(source->isPlaying());
  Frames(2, kStep);
  EXPECT_FALSE(source->isPlaying());
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "PlayOneShot was called with a null AudioClip."));
}

TEST_F(AudioTest, PausedAudioHoldsEveryPlaybackAndResumingCarriesOn) {
  auto shot = AudioClip::Create("Shot", 0.5f);
  auto* other = GameObject::Create("Other")->AddComponent<AudioSource>();
  source->Play();
  other->PlayOneShot(shot.get());
  Frames(3, kStep);

  engine::AudioListener::SetPause(true);
  Frames(20, kStep);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(other->isPlaying());

  // 0.375 s played of the clip's 1 s and of the one-shot's 0.5 s.
  engine::AudioListener::SetPause(false);
  Frame(kStep);
  EXPECT_FALSE(other->isPlaying());
  Frames(3, kStep);
  EXPECT_TRUE(source->isPlaying());
  Frame(kStep);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayClipAtPointMakesATemporaryObjectThatLastsTheClipInRealTime) {
  // Audio does not slow down with the time scale, so the object goes after one real second either way.
  for (float timeScale : {1.0f, 0.5f}) {
    SCOPED_TRACE(timeScale);
    engine::Time::SetTimeScale(timeScale);
    AudioSource::PlayClipAtPoint(clip.get(), {1, 2, 3}, 0.5f);
    GameObject* oneShot = GameObject::Find("One shot audio");
    ASSERT_NE(oneShot, nullptr);
    EXPECT_EQ(oneShot->transform()->position(), engine::Vector3(1, 2, 3));
    auto* played = oneShot->GetComponent<AudioSource>();
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->isPlaying());
    EXPECT_EQ(played->clip(), clip.get());
    EXPECT_FLOAT_EQ(played->volume(), 0.5f);
    EXPECT_FLOAT_EQ(played->spatialBlend(), 1.0f);

    engine::Ref<GameObject> handle(oneShot);
    Frames(7, kStep);
    EXPECT_TRUE(handle);
    EXPECT_TRUE(played->isPlaying());
    Frame(kStep);
    EXPECT_FALSE(handle);
  }
  EXPECT_EQ(clip->name(), "Bell");  // the clip lives on after the sources that held it
}

}  // namespace
