#include "platform/core/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// What the mixer gives out, read past its latency: the first call skips the
// samples that come before the first sound.
struct Ear {
  Mixer& mixer;
  bool primed = false;
  std::vector<float> Hear(int frames) {
    if (!primed) {
      std::vector<float> lead(static_cast<size_t>(mixer.latency()));
      mixer.Mix(lead.data(), mixer.latency());
      primed = true;
    }
    std::vector<float> out(static_cast<size_t>(frames), 9.0f);
    mixer.Mix(out.data(), frames);
    return out;
  }
};

float Peak(const std::vector<float>& v) {
  float peak = 0;
  for (float s : v) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace

TEST(Mixer, PitchResamplesAndVolumeScales) {
  Engine engine;
  Mixer mixer(1000);
  mixer.Play(Ramp(5, 0.1f), *Source(engine, 0.5f, 0.5f));
  const std::vector<float> out = Ear{mixer}.Hear(10);
  // Half speed walks 0, 0.5, 1, ... through 0, 0.1, 0.2, 0.3, 0.4; then silence.
  const float expected[] = {0, 0.025f, 0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f, 0.2f, 0};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(mixer.voiceCount(), 0u) << "a voice that has played through drops out";
}

// However loud the input, what comes out stays under the ceiling, through a
// gain that moves smoothly (a cut would jump), leaves a signal under the
// ceiling untouched, and comes back once the loud part has gone.
TEST(Limiter, HoldsAnyInputUnderTheCeilingWithASmoothGain) {
  const int lookahead = 20;
  for (float amplitude : {0.5f, 0.95f, 1.6f, 32.0f}) {
    SCOPED_TRACE(amplitude);
    Limiter limiter(1000, 0.9f, lookahead / 1000.0f, 0.06f);
    std::vector<float> in(400, 0.0f);
    for (int i = 0; i < 200; ++i) in[static_cast<size_t>(i)] = amplitude * std::sin(static_cast<float>(i) * 0.3f);
    std::vector<float> out = in;
    out.resize(in.size() + lookahead, 0.0f);
    limiter.Process(out.data(), static_cast<int>(out.size()));
    out.erase(out.begin(), out.begin() + lookahead);
    EXPECT_LE(Peak(out), 0.9f);
    if (amplitude < 0.9f) {
      EXPECT_EQ(out, in);
      continue;
    }
    EXPECT_GT(Peak(out), 0.9f * 0.8f) << "loud stays loud";
    // The gain ramps down in the silence before the sound, where it cannot be
    // seen; from the first loud sample on, it is.
    float last = 0;
    int lastAt = -1;
    for (int i = 0; i < 200; ++i) {
      if (std::fabs(in[static_cast<size_t>(i)]) < 0.2f * amplitude) continue;
      const float gain = out[static_cast<size_t>(i)] / in[static_cast<size_t>(i)];
      if (lastAt >= 0) {
        ASSERT_LE(std::fabs(gain - last), (static_cast<float>(i - lastAt) + 0.5f) / lookahead) << i;
      }
      last = gain;
      lastAt = i;
    }
    EXPECT_GT(limiter.gain(), 0.95f) << "back up after 0.18 s of silence";
  }
}

TEST(Mixer, ManyLoudVoicesStayUnderTheCeiling) {
  Engine engine;
  Mixer mixer(44100);
  Ear ear{mixer};
  auto chime = std::make_shared<std::vector<float>>();
  for (int i = 0; i < 4410; ++i) chime->push_back(0.8f * std::sin(static_cast<float>(i) * 0.06f));
  for (int v = 0; v < 40; ++v) mixer.Play(chime, *Source(engine, 1, 0.95f + 0.0025f * static_cast<float>(v)));
  const std::vector<float> out = ear.Hear(4410);
  EXPECT_LE(Peak(out), mixer.limiter().ceiling());
  EXPECT_GT(Peak(out), 0.5f);
}

TEST(Mixer, ACopyLimitFadesOutTheOldestVoicesOfTheSameClip) {
  Engine engine;
  Mixer mixer(1000);
  auto chime = std::make_shared<std::vector<float>>(100, 0.01f);
  auto other = std::make_shared<std::vector<float>>(100, 0.01f);
  AudioSource* capped = Source(engine, 1, 1);
  capped->maxCopies = 2;
  mixer.Play(other, *capped);
  for (int i = 0; i < 4; ++i) mixer.Play(chime, *capped);
  std::vector<float> out(20);
  mixer.Mix(out.data(), 20);  // Past the release fade.
  EXPECT_EQ(mixer.voiceCount(), 3u) << "two chimes and the other clip";
  EXPECT_NEAR(out[19], 0.03f, 1e-6f);

  AudioSource* free = Source(engine, 1, 1);  // No limit: every copy sounds.
  for (int i = 0; i < 4; ++i) mixer.Play(chime, *free);
  mixer.Mix(out.data(), 20);
  EXPECT_EQ(mixer.voiceCount(), 7u);
}

TEST(Mixer, SoundFollowsItsSourceAndFadesOutWhenTheSourceIsDestroyed) {
  Engine engine;
  Mixer mixer(1000);  // The release fade lasts 5 samples at this rate.
  Ear ear{mixer};
  AudioSource* source = Source(engine, 1, 1);
  mixer.Play(std::make_shared<std::vector<float>>(100, 0.5f), *source);
  source->volume = 0.5f;
  mixer.Update();
  std::vector<float> out = ear.Hear(2);
  EXPECT_FLOAT_EQ(out[0], 0.25f);

  engine.world().Destroy(&source->gameObject());
  engine.Frame(1.0f / 60);
  mixer.Update();
  // What the mixer held back (its latency) comes first, then the fade.
  const auto held = static_cast<size_t>(mixer.latency());
  out = ear.Hear(8 + mixer.latency());
  EXPECT_FLOAT_EQ(out[held], 0.25f);
  EXPECT_GT(out[held], out[held + 2]);
  EXPECT_EQ(out[held + 6], 0.0f);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, LoopingMusicGoesRoundSampleForSampleAndCrossFadesToTheNextTrack) {
  Mixer mixer(1000);
  Ear ear{mixer};
  const Samples track = Ramp(100, 0.004f);
  mixer.PlayMusic(track, 1, true, 0.02f);
  std::vector<float> out;
  size_t most = 0;
  for (int block = 0; block < 10; ++block) {
    const std::vector<float> part = ear.Hear(97);  // Blocks that do not fall on the loop point.
    out.insert(out.end(), part.begin(), part.end());
    most = std::max(most, mixer.musicVoiceCount());
  }
  // Ten rounds of a 0.1 s track: each sample where it belongs, nothing laps the seam.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], (*track)[i % 100]) << i;
  EXPECT_EQ(most, 1u);

  // Another track cross-fades in; the old one is gone after the fade.
  mixer.PlayMusic(std::make_shared<std::vector<float>>(100, 0.25f), 1, true, 0.02f);
  std::vector<float> after = ear.Hear(50);
  EXPECT_NEAR(after[49], 0.25f, 1e-6f);
  EXPECT_EQ(mixer.musicVoiceCount(), 1u);
  // Null fades the music out.
  mixer.PlayMusic(nullptr, 1, false, 0.02f);
  after = ear.Hear(50);
  EXPECT_EQ(mixer.musicVoiceCount(), 0u);
  EXPECT_EQ(after[49], 0.0f);
}

TEST(Mixer, TheSameMusicAgainGoesOnAcrossReloads) {
  struct Output : AudioOutput {
    int started = 0;
    void Play(const AudioSource&) override {}
    void PlayMusic(const AudioClip*, float, bool, float) override { ++started; }
  } output;
  Engine engine;
  engine.services().SetAudioOutput(&output);
  auto clip = std::make_shared<AudioClip>();
  clip->path = "assets/sounds/music.wav";
  auto same = std::make_shared<AudioClip>(*clip);
  engine.services().PlayMusic(clip, 0.5f, true, 1);
  engine.scenes().Register("level", [](Engine&) -> Result<> { return {}; });
  ASSERT_TRUE(engine.scenes().LoadNow("level"));
  engine.services().PlayMusic(same, 0.5f, true, 1);  // The reloaded level's sound manager.
  EXPECT_EQ(output.started, 1);
  engine.services().SetAudioOutput(nullptr);
}

// A sound device opens on a thread of its own, after the level's first frame
// has asked for its music: connecting it hands over the music and the sounds
// that would still be heard, and only those.
TEST(Mixer, WhatPlaysBeforeTheOutputConnectsStartsWhenItDoes) {
  struct Output : AudioOutput {
    std::vector<std::string> played, music;
    bool loop = false;
    float volume = 0;
    void Play(const AudioSource& s) override { played.push_back(s.clip->name); }
    void PlayMusic(const AudioClip* clip, float v, bool l, float) override {
      music.push_back(clip ? clip->name : "none");
      volume = v;
      loop = l;
    }
  } output;
  Engine engine;
  auto clip = [](const std::string& name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = c->path = name;
    c->length = length;
    return c;
  };
  engine.services().PlayMusic(clip("theme", 20), 0.5f, true, 1);
  engine.services().PlayMusic(clip("theme", 20), 0.4f, true, 1);  // The same track again, quieter.
  auto* early = Source(engine, 1, 1);
  early->clip = clip("chime", 0.5f);
  early->Play();
  engine.Frame(1.0f);
  auto* tune = Source(engine, 1, 1);
  tune->clip = clip("tune", 7);
  tune->Play();
  Source(engine, 1, 1)->clip = clip("never played", 1);
  engine.Frame(1.0f / 60);

  engine.services().SetAudioOutput(&output);
  EXPECT_EQ(output.music, (std::vector<std::string>{"theme"}));
  EXPECT_TRUE(output.loop);
  EXPECT_FLOAT_EQ(output.volume, 0.4f);
  EXPECT_EQ(output.played, (std::vector<std::string>{"tune"})) << "the chime has ended by now";
  engine.services().SetAudioOutput(nullptr);
}
