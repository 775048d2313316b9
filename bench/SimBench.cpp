// The playtesting bot's speed: whole games of each test level, in game seconds
// played per wall second (the counter), one core, the default frame step.
#include <benchmark/benchmark.h>

#include <string>

#include "game/Types.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"

using namespace m3;

namespace {

void BM_BotGame(benchmark::State& state, const char* file, double think) {
  sim::LevelFiles levels(GameTypes());
  const Result<sim::LevelFile> found = levels.Find(std::string(MATCH3_SOURCE_DIR) + "/levels/test/" + file, std::nullopt);
  if (!found) {
    state.SkipWithError(found.error().c_str());
    return;
  }
  const sim::LevelFile& level = *found;
  sim::BotOptions options;
  options.think = think;
  double gameSeconds = 0;
  uint64_t seed = 1;
  for (auto _ : state) gameSeconds += sim::PlayGame(level, options, seed++).gameTime;
  state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_BotGame, scored, "scored.json", 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BotGame, timed, "timed.json", 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BotGame, collected, "collected.json", 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BotGame, scored_think0, "scored.json", 0.0)->Unit(benchmark::kMillisecond);

}  // namespace
