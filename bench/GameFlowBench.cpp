// The game flow's own costs: reading a registered manager, scoring one piece
// with the whole display attached, a frame of the play stage, and reloading
// a level (the bot reloads thousands of times).
#include <benchmark/benchmark.h>

#include "tests/game/LevelScene.h"

using namespace m3;
using namespace m3::test;

namespace {

void BM_InstanceOfARegisteredManager(benchmark::State& state) {
  Level level;
  level.run.Frame();
  for (auto _ : state) benchmark::DoNotOptimize(ScoreManager::Instance());
}
BENCHMARK(BM_InstanceOfARegisteredManager);

// One scored piece: score, count-up routine, stars, meter and clear sound.
void BM_ScorePointsWithTheDisplay(benchmark::State& state) {
  Level level;
  level.run.Frame();
  auto* piece = level.engine.world().CreateObject("Piece")->AddComponent<GamePiece>();
  piece->clearSound = TestClip("clear_0", 0.1f);
  level.run.audio().keep = false;
  int n = 0;
  for (auto _ : state) {
    level.game()->ScorePoints(piece, 1, 0);
    // Let count-ups and sound objects end now and then, as play would.
    if (++n % 64 == 0) {
      state.PauseTiming();
      level.run.Seconds(1);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ScorePointsWithTheDisplay);

// A frame of the play stage: two polls of the level goal and the display.
void BM_PlayStageFrame(benchmark::State& state) {
  LevelOptions o;
  o.movesLeft = 1000000;
  o.scoreGoals = {1000000000};
  Level level(o);
  level.run.Frame();
  level.game()->BeginGame();
  level.run.Seconds(2);
  for (auto _ : state) level.run.Frame();
}
BENCHMARK(BM_PlayStageFrame);

// Unloading and building the level with its display, to its first frame.
void BM_ReloadLevel(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    (void)level.engine.scenes().LoadNow("level");
    level.run.Frame();
  }
}
BENCHMARK(BM_ReloadLevel);

}  // namespace
