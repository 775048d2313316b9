// The engine's per-frame costs: routines waiting for the next frame, timed
// waits, and starting and finishing routines.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

using namespace m3;

namespace {

class Spinner : public Component {
 public:
  Routine EveryFrame() {
    for (;;) co_await NextFrame();
  }
  Routine Sleeper(float seconds) {
    for (;;) co_await WaitSeconds(seconds);
  }
  Routine Once() { co_await NextFrame(); }
  Routine Nothing() { co_return; }
};

// Cost of one frame with N routines that each wait for the next frame.
void BM_FrameWithRoutinesWaitingForNextFrame(benchmark::State& state) {
  Engine engine;
  auto* s = engine.world().CreateObject("spinner")->AddComponent<Spinner>();
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) StartRoutine(*s, s->EveryFrame());
  for (auto _ : state) engine.Frame(1.0f / 60);
  // Seconds per routine resumed (shown with an SI prefix: 8n is 8 ns).
  state.counters["per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithRoutinesWaitingForNextFrame)->Arg(10000);

// Cost of one frame with N routines in timed waits of 1 to 10 frames.
void BM_FrameWithTimedWaits(benchmark::State& state) {
  Engine engine;
  auto* s = engine.world().CreateObject("spinner")->AddComponent<Spinner>();
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) StartRoutine(*s, s->Sleeper(static_cast<float>(1 + i % 10) / 60.0f));
  for (auto _ : state) engine.Frame(1.0f / 60);
}
BENCHMARK(BM_FrameWithTimedWaits)->Arg(10000);

// Starting a routine that waits one frame, and finishing it in the next frame.
void BM_StartAndFinishRoutine(benchmark::State& state) {
  Engine engine;
  auto* s = engine.world().CreateObject("spinner")->AddComponent<Spinner>();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) StartRoutine(*s, s->Once());
    engine.Frame(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StartAndFinishRoutine);

// A routine that ends within its first step.
void BM_StartInstantRoutine(benchmark::State& state) {
  Engine engine;
  auto* s = engine.world().CreateObject("spinner")->AddComponent<Spinner>();
  for (auto _ : state) StartRoutine(*s, s->Nothing());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartInstantRoutine);

}  // namespace
