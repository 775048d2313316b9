#include "platform/core/Mixer.h"

#include <gtest/gtest.h>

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
  auto* s = engine.CreateObject("sound")->AddComponent<AudioSource>();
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

  engine.Destroy(&source->gameObject());
  engine.Frame(1.0f / 60);
  mixer.Update();
  out.assign(8, 0);
  mixer.Mix(out.data(), 8);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_GT(out[0], out[2]);
  EXPECT_EQ(out[6], 0.0f);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}
