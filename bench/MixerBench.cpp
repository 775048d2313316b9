// The mixer's cost per second of sound, as the device's callback asks for it
// (blocks of 1024 samples at 44.1 kHz): the music alone, and with a pile of
// clears over it. The browser mixes on the page's only thread, beside the
// game's frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Limiter.h"
#include "platform/core/Mixer.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

constexpr int kRate = 44100, kBlock = 1024;

Samples Tone(int samples, float hz, float amplitude) {
  auto s = std::make_shared<std::vector<float>>(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i)
    (*s)[static_cast<size_t>(i)] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / kRate);
  return s;
}

// One second of sound with N chimes of 0.3 s sounding at all times (each
// started again as it ends) over a looping track.
void BM_MixOneSecond(benchmark::State& state) {
  Engine engine;
  Mixer mixer(kRate);
  mixer.PlayMusic(Tone(kRate * 17, 220, 0.3f), 0.5f, true, 1.5f);
  const Samples chime = Tone(kRate * 3 / 10, 880, 0.8f);
  auto* source = engine.world().CreateObject("chimes")->AddComponent<AudioSource>();
  source->pitch = 1.02f;
  const auto voices = static_cast<size_t>(state.range(0));
  std::vector<float> block(kBlock);
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kBlock) {
      while (mixer.voiceCount() < voices) mixer.Play(chime, *source);
      mixer.Mix(block.data(), kBlock);
      benchmark::DoNotOptimize(block.data());
    }
  }
  // Time spent mixing a second of sound: the share of a core it takes.
  state.counters["per_sound_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(8)->Arg(48);

// The limiter alone over one second of a loud sum.
void BM_LimitOneSecond(benchmark::State& state) {
  Limiter limiter(kRate);
  const Samples loud = Tone(kRate, 440, 3.0f);
  std::vector<float> block(kBlock);
  for (auto _ : state) {
    for (int done = 0; done + kBlock <= kRate; done += kBlock) {
      std::copy(loud->begin() + done, loud->begin() + done + kBlock, block.begin());
      limiter.Process(block.data(), kBlock);
      benchmark::DoNotOptimize(block.data());
    }
  }
}
BENCHMARK(BM_LimitOneSecond);

}  // namespace
