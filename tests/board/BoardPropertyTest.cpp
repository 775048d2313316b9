// Random games: a bot swaps as soon as the board takes input again (the last
// refill may still be falling), and after every resolution, once all has
// landed, the board must be whole.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

struct Move {
  int x0, y0, x1, y1;
};

// Adjacent pairs of pieces, and those whose swap makes a line or sets off a
// colour bomb.
void Candidates(Board& board, std::vector<Move>& all, std::vector<Move>& matching) {
  all.clear();
  matching.clear();
  auto& grid = board.allGamePieces;
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y) {
      const int steps[2][2] = {{1, 0}, {0, 1}};
      for (auto& d : steps) {
        const int x1 = x + d[0], y1 = y + d[1];
        if (!board.IsWithinBounds(x1, y1) || !grid.at(x, y) || !grid.at(x1, y1)) continue;
        const Move m{x, y, x1, y1};
        all.push_back(m);
        std::swap(grid.at(x, y), grid.at(x1, y1));
        const bool lines = !board.FindMatchesAt(x, y).empty() || !board.FindMatchesAt(x1, y1).empty();
        std::swap(grid.at(x, y), grid.at(x1, y1));
        if (lines || Board::IsColorBomb(grid.at(x, y).get()) || Board::IsColorBomb(grid.at(x1, y1).get()))
          matching.push_back(m);
      }
    }
}

struct Timings {
  float swapTime = 0.5f, fillMoveTime = 0.5f, step = 1.0f / 60.0f;
};

struct Played {
  int resolutions = 0, shuffles = 0;
};

// Plays `games` random games; `timings` picks the board timings and frame step
// of each game from its seed.
template <class PickTimings>
Played PlayRandomGames(int games, int swapsPerGame, PickTimings timings) {
  Played played;
  for (int game = 0; game < games; ++game) {
    BoardScene scene(8, 9);
    const uint64_t seed = 1000 + static_cast<uint64_t>(game);
    scene.engine.random().Seed(seed);
    Random bot(seed * 7 + 3);
    const Timings t = timings(bot);
    Board& board = *scene.board;
    board.swapTime = t.swapTime;
    board.fillMoveTime = t.fillMoveTime;
    scene.step = t.step;
    const std::string where = "seed " + std::to_string(seed) + " swapTime " + std::to_string(t.swapTime) +
                              " fillMoveTime " + std::to_string(t.fillMoveTime) + " step " + std::to_string(t.step);
    board.chanceForCollectible = 0.2f;
    board.collectiblePrefabs = {scene.templates["@"], scene.templates["@1"]};
    board.startingTiles = {{scene.templates["#"], 2, 3, 0}, {scene.templates["#"], 5, 5, 0},
                           {scene.templates["#"], 5, 6, 0}, {scene.templates["b2"], 1, 1, 0},
                           {scene.templates["b1"], 6, 2, 0}, {scene.templates["b3"], 3, 7, 0}};
    board.startingGamePieces = {{scene.templates["@1"], 0, 8, 0}, {scene.templates["R"], 4, 4, 0}};
    board.SetupBoard();
    EXPECT_TRUE(scene.RunUntil([&] { return !scene.AnyPieceMoving(); })) << where;
    EXPECT_TRUE(scene.Consistent()) << where << " after setup";

    std::vector<Move> all, matching;
    for (int swap = 0; swap < swapsPerGame; ++swap) {
      if (!scene.RunUntil([&] { return !board.activity().inputOff && !board.activity().swapping; })) {
        ADD_FAILURE() << where << " swap " << swap << ": input never came back";
        return played;
      }
      Candidates(board, all, matching);
      if (all.empty()) break;
      const bool pickMatching = !matching.empty() && bot.Range(0, 4) != 0;
      const std::vector<Move>& pool = pickMatching ? matching : all;
      const Move m = pool[static_cast<size_t>(bot.Range(0, static_cast<int>(pool.size())))];
      // Either end may be the one pressed.
      if (bot.Range(0, 2)) {
        board.ClickTile(scene.TileAt(m.x0, m.y0));
        board.DragToTile(scene.TileAt(m.x1, m.y1));
      } else {
        board.ClickTile(scene.TileAt(m.x1, m.y1));
        board.DragToTile(scene.TileAt(m.x0, m.y0));
      }
      board.ReleaseTile();
      played.resolutions += board.activity().swapping && pickMatching;
      if (!scene.RunUntil(
              [&] { return !board.activity().swapping && board.activity().resolutions == 0 && !scene.AnyPieceMoving(); },
              300)) {
        ADD_FAILURE() << where << " swap " << swap << " never settled";
        return played;
      }
      const ::testing::AssertionResult whole = scene.Consistent();
      if (!whole) {
        ADD_FAILURE() << where << " swap " << swap << ": " << whole.message() << "\n" << scene.Dump();
        return played;
      }
    }
    played.shuffles += scene.engine.log().Count(LogLevel::Message, "Board is deadlocked!");
  }
  return played;
}

}  // namespace

TEST(BoardProperty, RandomGamesKeepEveryPieceInExactlyOneCell) {
  const int games = 30, swapsPerGame = 40;
  const Played played = PlayRandomGames(games, swapsPerGame, [](Random&) { return Timings{}; });
  // The games did play: most swaps were resolved matches, and some boards
  // ran out of moves and were shuffled.
  EXPECT_GT(played.resolutions, games * swapsPerGame / 2);
  EXPECT_GT(played.shuffles, 0);
}

// Slow fills and swaps against fast and slow frames: a collapse may then order
// a piece that is still falling in, and it must end in the cell it is given.
TEST(BoardProperty, RandomTimingsKeepEveryPieceInExactlyOneCell) {
  const int games = 30, swapsPerGame = 25;
  const Played played = PlayRandomGames(games, swapsPerGame, [](Random& bot) {
    Timings t;
    t.swapTime = bot.Range(0.1f, 1.0f);
    t.fillMoveTime = bot.Range(0.1f, 2.0f);
    t.step = 1.0f / bot.Range(20.0f, 120.0f);
    return t;
  });
  EXPECT_GT(played.resolutions, games * swapsPerGame / 2);
}
