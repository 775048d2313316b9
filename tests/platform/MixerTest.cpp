#include "platform/core/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

Samples Ramp(int n, float step) {
  auto s = std::make_shared<std::vector<float>>();
  for (int i = 0; i < n; ++i) s->push_back(static_cast<float>(i) * step);
  return s;
}

AudioSource* Source(Engine& engine, float volume, float pitch) {
  auto* s = engine.world().CreateObject("sound")->AddComponent<AudioSource>();
  s->volume = volume;
  s->pitch = pitch;
  return s;
}

}  // namespace

TEST(Mixer, PitchResamplesAndVolumeScales) {
  Engine engine;
  Mixer mixer(1000);
  mixer.Play(Ramp(5, 0.1f), *Source(engine, 0.5f, 0.5f));
  std::vector<float> out(10, 9.0f);
  mixer.Mix(out.data(), 10);
  // Half speed walks 0, 0.5, 1, ... through 0, 0.1, 0.2, 0.3, 0.4; then silence.
  const float expected[] = {0, 0.025f, 0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f, 0.2f, 0};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(mixer.voiceCount(), 0u) << "a voice that has played through drops out";
}

TEST(Mixer, VoicesAddUpAndTheSumIsClamped) {
  Engine engine;
  Mixer mixer(1000);
  auto loud = std::make_shared<std::vector<float>>(4, 0.7f);
  mixer.Play(loud, *Source(engine, 1, 1));
  mixer.Play(loud, *Source(engine, 1, 2));
  std::vector<float> out(4);
  mixer.Mix(out.data(), 4);
  EXPECT_EQ(out, (std::vector<float>{1, 1, 0.7f, 0.7f}));
}

TEST(Mixer, SoundFollowsItsSourceAndFadesOutWhenTheSourceIsDestroyed) {
  Engine engine;
  Mixer mixer(1000);  // The release fade lasts 5 samples at this rate.
  AudioSource* source = Source(engine, 1, 1);
  mixer.Play(std::make_shared<std::vector<float>>(100, 0.5f), *source);
  source->volume = 0.5f;
  mixer.Update();
  std::vector<float> out(2);
  mixer.Mix(out.data(), 2);
  EXPECT_FLOAT_EQ(out[0], 0.25f);

  engine.world().Destroy(&source->gameObject());
  engine.Frame(1.0f / 60);
  mixer.Update();
  out.assign(8, 0);
  mixer.Mix(out.data(), 8);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_GT(out[0], out[2]);
  EXPECT_EQ(out[6], 0.0f);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, LoopingMusicCrossFadesIntoItselfWithoutAGapOrAPileUp) {
  Mixer mixer(1000);
  mixer.PlayMusic(std::make_shared<std::vector<float>>(100, 0.5f), 1, true, 0.02f);
  std::vector<float> out(1000, 0.0f);
  size_t most = 0;
  for (int block = 0; block < 10; ++block) {
    std::vector<float> part(100, 0.0f);
    mixer.Mix(part.data(), 100);
    std::copy(part.begin(), part.end(), out.begin() + block * 100);
    most = std::max(most, mixer.musicVoiceCount());
  }
  // Ten rounds of a 0.1 s track: the level never dips at the loop points.
  for (int i = 0; i < 1000; ++i) EXPECT_NEAR(out[i], 0.5f, 0.03f) << i;
  EXPECT_LE(most, 2u) << "at most the ending round and the next one";

  // Another track cross-fades in; the old one is gone after the fade.
  mixer.PlayMusic(std::make_shared<std::vector<float>>(100, 0.25f), 1, true, 0.02f);
  std::vector<float> after(50, 0.0f);
  mixer.Mix(after.data(), 50);
  EXPECT_NEAR(after[49], 0.25f, 0.02f);
  // Null fades the music out.
  mixer.PlayMusic(nullptr, 1, false, 0.02f);
  mixer.Mix(after.data(), 50);
  EXPECT_EQ(mixer.musicVoiceCount(), 0u);
}

TEST(Mixer, TheSameMusicAgainGoesOnAcrossReloads) {
  struct Output : AudioOutput {
    int started = 0;
    void Play(const AudioSource&) override {}
    void PlayMusic(const AudioClip*, float, bool, float) override { ++started; }
  } output;
  Engine engine;
  engine.SetAudioOutput(&output);
  auto clip = std::make_shared<AudioClip>();
  clip->path = "assets/sounds/music.wav";
  auto same = std::make_shared<AudioClip>(*clip);
  engine.PlayMusic(clip, 0.5f, true, 1);
  engine.RegisterScene("level", [](Engine&) -> Result<> { return {}; });
  ASSERT_TRUE(engine.LoadSceneNow("level"));
  engine.PlayMusic(same, 0.5f, true, 1);  // The reloaded level's sound manager.
  EXPECT_EQ(output.started, 1);
  engine.SetAudioOutput(nullptr);
}
