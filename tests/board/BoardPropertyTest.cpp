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

}  // namespace

TEST(BoardProperty, RandomGamesKeepEveryPieceInExactlyOneCell) {
  const int games = 30, swapsPerGame = 40;
  int resolutions = 0, shuffles = 0;
  for (int game = 0; game < games; ++game) {
    BoardScene scene(8, 9);
    const uint64_t seed = 1000 + static_cast<uint64_t>(game);
    scene.engine.random().Seed(seed);
    Random bot(seed * 7 + 3);
    Board& board = *scene.board;
    board.chanceForCollectible = 0.2f;
    board.collectiblePrefabs = {scene.templates["@"], scene.templates["@1"]};
    board.startingTiles = {{scene.templates["#"], 2, 3, 0}, {scene.templates["#"], 5, 5, 0},
                           {scene.templates["#"], 5, 6, 0}, {scene.templates["b2"], 1, 1, 0},
                           {scene.templates["b1"], 6, 2, 0}, {scene.templates["b3"], 3, 7, 0}};
    board.startingGamePieces = {{scene.templates["@1"], 0, 8, 0}, {scene.templates["R"], 4, 4, 0}};
    board.SetupBoard();
    ASSERT_TRUE(scene.RunUntil([&] { return !scene.AnyPieceMoving(); }));
    ASSERT_TRUE(scene.Consistent()) << "seed " << seed << " after setup";

    std::vector<Move> all, matching;
    for (int swap = 0; swap < swapsPerGame; ++swap) {
      ASSERT_TRUE(scene.RunUntil([&] { return board.playerInputEnabled && !board.IsSwapping(); }))
          << "seed " << seed << " swap " << swap;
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
      resolutions += board.IsSwapping() && pickMatching;
      ASSERT_TRUE(scene.RunUntil(
          [&] { return !board.IsSwapping() && board.RunningResolutions() == 0 && !scene.AnyPieceMoving(); }, 120))
          << "seed " << seed << " swap " << swap << " never settled";
      ASSERT_TRUE(scene.Consistent()) << "seed " << seed << " swap " << swap << "\n" << scene.Dump();
    }
    shuffles += scene.engine.log().Count(LogLevel::Message, "Board is deadlocked!");
  }
  // The games did play: most swaps were resolved matches, and some boards
  // ran out of moves and were shuffled.
  EXPECT_GT(resolutions, games * swapsPerGame / 2);
  EXPECT_GT(shuffles, 0);
}
