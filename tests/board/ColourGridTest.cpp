// The searches on the flat colour copy must answer exactly what the walks over
// the piece grid answer, in the same order: the order of the piece lists is
// the order of the score events. Random boards full of near lines, bombs,
// collectibles (no colour) and holes are checked against the walks that the
// copy stands in for.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "tests/board/BoardFixture.h"
#include "tools/sim/Bot.h"

using namespace m3;
using namespace m3::test;

namespace {

std::string Cells(const PieceList& list) {
  std::string s;
  for (const auto& p : list) s += p ? std::to_string(p->xIndex) + "," + std::to_string(p->yIndex) + " " : "- ";
  return s;
}

// The cell's search as the walk over the piece grid has it.
PieceList WalkAt(const Board& board, int x, int y, int minLength) {
  return ListUnion(BoardProbe::FindHorizontalMatches(board, x, y, minLength), BoardProbe::FindVerticalMatches(board, x, y, minLength));
}

PieceList AllByWalk(const Board& board) {
  PieceList all;
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y) all = ListUnion(all, WalkAt(board, x, y, 3));
  return all;
}

// A random board; three colours make lines and near lines common.
std::string RandomLayout(Random& random, int width, int height) {
  static const char* const kCells[] = {"R", "G", "B", "R", "G", "B", "R-", "G|", "B+", "*", "@", "."};
  std::string text;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) text += std::string(x ? " " : "") + kCells[random.Range(0, 12)];
    text += "\n";
  }
  return text;
}

}  // namespace

TEST(ColourGrid, SearchesAnswerWhatTheWalksAnswerInTheSameOrder) {
  const std::pair<int, int> sizes[] = {{8, 9}, {5, 3}, {3, 7}, {4, 4}};
  int lines = 0, deadlocked = 0;
  for (auto [width, height] : sizes)
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      Random random(seed * 31 + static_cast<uint64_t>(width));
      BoardScene scene(width, height);
      const std::string layout = RandomLayout(random, width, height);
      scene.Layout(layout);
      const Board& board = *scene.board;
      SCOPED_TRACE(layout);

      const PieceList all = AllByWalk(board);
      for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
          for (int minLength : {3, 4, 5})
            ASSERT_EQ(Cells(board.FindMatchesAt(x, y, minLength)), Cells(WalkAt(board, x, y, minLength)))
                << x << "," << y << " at least " << minLength;
        }
      ASSERT_EQ(Cells(board.FindAllMatches()), Cells(all));
      lines += !all.empty();

      // A list in an order of its own, with a hole.
      PieceList some;
      for (int i = 0; i < 6; ++i) some.push_back(board.allGamePieces.at(random.Range(0, width), random.Range(0, height)));
      PieceList fold;
      for (const auto& p : some)
        if (p) fold = ListUnion(fold, WalkAt(board, p->xIndex, p->yIndex, 3));
      ASSERT_EQ(Cells(board.FindMatchesAt(some, 3)), Cells(fold));

      bool move = false;
      for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
          move |= board.boardDeadlock->HasMoveAt(board.allGamePieces, x, y, 3, true) ||
                  board.boardDeadlock->HasMoveAt(board.allGamePieces, x, y, 3, false);
      ASSERT_EQ(board.boardDeadlock->IsDeadlocked(board.allGamePieces), !move);
      deadlocked += !move;

      // Every swap that makes a line or sets off a colour bomb, found by
      // swapping on the piece grid.
      std::string expected;
      Board& grid = *scene.board;
      for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
          for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
            const int x2 = x + dx, y2 = y + dy;
            if (!grid.IsWithinBounds(x2, y2)) continue;
            GamePiece* a = grid.allGamePieces.at(x, y).get();
            GamePiece* b = grid.allGamePieces.at(x2, y2).get();
            if (!a || !b) continue;
            std::swap(grid.allGamePieces.at(x, y), grid.allGamePieces.at(x2, y2));
            std::swap(a->xIndex, b->xIndex);
            std::swap(a->yIndex, b->yIndex);
            const bool makes = !WalkAt(grid, x, y, 3).empty() || !WalkAt(grid, x2, y2, 3).empty();
            std::swap(grid.allGamePieces.at(x, y), grid.allGamePieces.at(x2, y2));
            std::swap(a->xIndex, b->xIndex);
            std::swap(a->yIndex, b->yIndex);
            if (makes || Board::IsColorBomb(a) || Board::IsColorBomb(b))
              expected += std::to_string(x) + "," + std::to_string(y) + ">" + std::to_string(x2) + "," +
                          std::to_string(y2) + " ";
          }
      // With scores, and without (the random bot's way, from the copy alone).
      for (const bool scores : {true, false}) {
        std::string found;
        for (const sim::SwapChoice& s : sim::FindSwaps(grid, nullptr, scores))
          found += std::to_string(s.x1) + "," + std::to_string(s.y1) + ">" + std::to_string(s.x2) + "," +
                   std::to_string(s.y2) + " ";
        ASSERT_EQ(found, expected) << "scores " << scores;
      }
    }
  // The boards must have tried both answers of each question.
  EXPECT_GT(lines, 20);
  EXPECT_GT(deadlocked, 0);
}

// A piece that names a cell other than its own (as in the middle of a
// shuffle) makes the copy stand aside; the walks' answers still come.
TEST(ColourGrid, APieceOutOfItsCellTakesTheWalk) {
  BoardScene scene(4, 3);
  scene.Layout(
      "B G B G\n"
      "R R R B\n"
      "G B G Y\n");
  GamePiece* stray = scene.At(3, 2);
  stray->xIndex = 0;
  stray->yIndex = 1;
  const std::string walk = Cells(AllByWalk(*scene.board));
  EXPECT_EQ(Cells(scene.board->FindAllMatches()), walk);
  EXPECT_FALSE(walk.empty());
}
