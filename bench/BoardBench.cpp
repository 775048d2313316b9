// The board's costs on the scored test level: a whole fill, the line search
// over the board, the deadlock test, and one matching swap resolved to rest
// (cascades, refills and the odd shuffle included).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "game/Types.h"
#include "platform/core/SceneLoader.h"
#include "platform/files/FolderSource.h"
#include "platform/headless/Headless.h"
#include "tools/sim/Bot.h"

using namespace m3;

namespace {

struct ScoredBoard {
  Engine engine;
  HeadlessRunner run{engine};
  LevelLibrary library{FolderSource::Open(std::filesystem::path(MATCH3_SOURCE_DIR) / "levels"), GameTypes()};
  Board* board = nullptr;

  // A size other than the level's gives a board of that size with no
  // starting tiles or pieces. Headless: as the simulator runs it, undrawn.
  explicit ScoredBoard(int width = 0, int height = 0, bool headless = false) {
    engine.SetHeadless(headless);
    engine.SetTypes(&GameTypes());
    run.audio().keep = false;
    engine.log().SetKeepLines(false);
    if (!library.Load(engine, "test/scored.json")) return;
    if (width > 0) {
      Board* b = engine.world().FindObjectOfType<Board>();
      b->width = width;
      b->height = height;
      b->startingTiles.clear();
      b->startingGamePieces.clear();
    }
    run.Frame();
    board = engine.world().FindObjectOfType<Board>();
    board->SetupBoard();
    Settle();
  }
  void Settle() {
    while (!board->activity().AtRest()) run.Frame();
  }
  // The first swap, in column order, that makes a line.
  bool SwapSomething() {
    auto& grid = board->allGamePieces;
    for (int x = 0; x < board->width; ++x)
      for (int y = 0; y < board->height; ++y)
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
          const int x1 = x + dx, y1 = y + dy;
          if (!board->IsWithinBounds(x1, y1) || !grid.at(x, y) || !grid.at(x1, y1)) continue;
          std::swap(grid.at(x, y), grid.at(x1, y1));
          const bool lines = !board->FindMatchesAt(x, y).empty() || !board->FindMatchesAt(x1, y1).empty();
          std::swap(grid.at(x, y), grid.at(x1, y1));
          if (!lines) continue;
          board->ClickTile(board->allTiles.at(x, y).get());
          board->DragToTile(board->allTiles.at(x1, y1).get());
          board->ReleaseTile();
          return true;
        }
    return false;
  }
};

void BM_FillWholeBoard(benchmark::State& state) {
  ScoredBoard level;
  for (auto _ : state) {
    state.PauseTiming();
    for (int x = 0; x < level.board->width; ++x)
      for (int y = 0; y < level.board->height; ++y) level.board->ClearPieceAt(x, y);
    level.board->collectibleCount = 0;
    level.run.Frame();
    state.ResumeTiming();
    level.board->FillBoard(0, 0.1f);
  }
}
BENCHMARK(BM_FillWholeBoard);

// Arguments: the board's width and height.
void BM_FindAllMatches(benchmark::State& state) {
  ScoredBoard level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(level.board->FindAllMatches());
}
BENCHMARK(BM_FindAllMatches)->Args({8, 9})->Args({40, 40});

void BM_IsDeadlocked(benchmark::State& state) {
  ScoredBoard level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(level.board->boardDeadlock->IsDeadlocked(level.board->allGamePieces));
}
BENCHMARK(BM_IsDeadlocked)->Args({8, 9})->Args({40, 40});

// One frame of the scored level with the board at rest, and one in the middle
// of a resolution (pieces clearing and falling).
void BM_FrameIdleBoard(benchmark::State& state) {
  ScoredBoard level;
  for (auto _ : state) level.run.Frame();
}
BENCHMARK(BM_FrameIdleBoard);

void BM_FrameBusyBoard(benchmark::State& state) {
  ScoredBoard level;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (const Board::Activity a = level.board->activity(); !a.refilling && !a.swapping) {
      level.Settle();
      if (!level.SwapSomething()) level.board->ShuffleBoard();
      // Into the resolution: past the swap's two waits.
      for (int i = 0; i < 62; ++i) level.run.Frame();
    }
    state.ResumeTiming();
    level.run.Frame();
    ++frames;
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_FrameBusyBoard);

void BM_ResolveOneSwap(benchmark::State& state) {
  ScoredBoard level;
  uint64_t frames = 0;
  for (auto _ : state) {
    const uint64_t before = level.engine.clock().frameCount;
    if (!level.SwapSomething()) level.board->ShuffleBoard();
    level.Settle();
    frames += level.engine.clock().frameCount - before;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResolveOneSwap)->Unit(benchmark::kMillisecond);

// One move of the playtesting bot: its search over every swap, the swap with
// the best first clear, and the whole resolution at 1/60 s a frame, on an
// engine that is never drawn, as in the simulator.
void BM_BotMove(benchmark::State& state) {
  ScoredBoard level(0, 0, true);
  uint64_t frames = 0;
  for (auto _ : state) {
    const uint64_t before = level.engine.clock().frameCount;
    const std::vector<sim::SwapChoice> swaps = sim::FindSwaps(*level.board);
    if (swaps.empty()) {
      level.board->ShuffleBoard();
    } else {
      sim::SwapChoice pick = swaps.front();
      for (const sim::SwapChoice& s : swaps)
        if (s.firstClearScore > pick.firstClearScore) pick = s;
      level.board->ClickTile(level.board->allTiles.at(pick.x1, pick.y1).get());
      level.board->DragToTile(level.board->allTiles.at(pick.x2, pick.y2).get());
      level.board->ReleaseTile();
    }
    level.Settle();
    frames += level.engine.clock().frameCount - before;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BotMove)->Unit(benchmark::kMicrosecond);

// The bot's search alone, on a board at rest.
void BM_BotSearch(benchmark::State& state) {
  ScoredBoard level;
  for (auto _ : state) benchmark::DoNotOptimize(sim::FindSwaps(*level.board));
}
BENCHMARK(BM_BotSearch);

}  // namespace
