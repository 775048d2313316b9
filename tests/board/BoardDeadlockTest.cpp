#include "board/BoardDeadlock.h"

#include <gtest/gtest.h>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// A 5 x 4 board with no line and no near miss: colour (x + 2y) mod 4. Rows
// hold four different colours in every window; columns repeat a colour two
// cells apart, but the odd piece between has no neighbour of that colour.
struct DeadlockBoard {
  std::vector<std::vector<std::string>> cells;  // [y][x]
  DeadlockBoard() {
    const char* colours[] = {"R", "G", "B", "Y"};
    cells.assign(4, std::vector<std::string>(5));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) cells[y][x] = colours[(x + 2 * y) % 4];
  }
  DeadlockBoard& Set(int x, int y, const std::string& cell) {
    cells[y][x] = cell;
    return *this;
  }
  std::string Text() const {
    std::string text;
    for (int y = 3; y >= 0; --y) {
      for (int x = 0; x < 5; ++x) text += (x ? " " : "") + cells[y][x];
      text += "\n";
    }
    return text;
  }
};

bool Deadlocked(const DeadlockBoard& layout) {
  BoardScene scene(5, 4);
  scene.Layout(layout.Text());
  return scene.board->boardDeadlock->IsDeadlocked(scene.board->allGamePieces, 3);
}

}  // namespace

TEST(Deadlock, BackgroundHasNoMoveAndLogsOncePerCall) {
  BoardScene scene(5, 4);
  scene.Layout(DeadlockBoard().Text());
  EXPECT_TRUE(scene.board->boardDeadlock->IsDeadlocked(scene.board->allGamePieces));
  scene.board->TestDeadlock();
  EXPECT_EQ(scene.engine.log().Count(LogLevel::Message, "Board is deadlocked!"), 2);
}

TEST(Deadlock, NearMissWindows) {
  struct Case {
    const char* name;
    DeadlockBoard layout;
    bool deadlocked;
  } cases[] = {
      // P P O along row 1, and where a third P could come from.
      {"R R G alone", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "P").Set(2, 1, "O"), true},
      {"R R G, R above G", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "P").Set(2, 1, "O").Set(2, 2, "P"), false},
      {"R R G, R below G", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "P").Set(2, 1, "O").Set(2, 0, "P"), false},
      {"R R G, R right of G", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "P").Set(2, 1, "O").Set(3, 1, "P"), false},
      // P O P: the two P beside O are the pair itself.
      {"R G R alone", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "O").Set(2, 1, "P"), true},
      {"R G R, R above G", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "O").Set(2, 1, "P").Set(1, 2, "P"), false},
      {"R G R, R below G", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "O").Set(2, 1, "P").Set(1, 0, "P"), false},
      // A collectible may be the odd piece; only the pair needs a colour.
      {"R c R, R above c", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "@").Set(2, 1, "P").Set(1, 2, "P"), false},
      {"c c R", DeadlockBoard().Set(0, 1, "@").Set(1, 1, "@").Set(2, 1, "P").Set(1, 2, "@").Set(0, 2, "@"), true},
      {"a standing line", DeadlockBoard().Set(0, 1, "P").Set(1, 1, "P").Set(2, 1, "P"), false},
      // Vertical windows work the same way.
      {"column R R G, R right of G", DeadlockBoard().Set(4, 0, "P").Set(4, 1, "P").Set(4, 2, "O").Set(3, 2, "P"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Deadlocked(c.layout), c.deadlocked) << c.name;
}

TEST(Deadlock, WindowWithAGapOrPastTheEdgeOffersNoMoveByItself) {
  BoardScene scene(5, 4);
  scene.Layout(DeadlockBoard().Set(0, 1, "P").Set(1, 1, "P").Set(2, 1, ".").Set(2, 2, "P")
                   .Set(3, 3, "P").Set(4, 3, "P").Text());
  const BoardDeadlock& deadlock = *scene.board->boardDeadlock;
  const auto& grid = scene.board->allGamePieces;
  EXPECT_EQ(deadlock.GetRowOrColumnList(grid, 0, 1).size(), 2u);
  EXPECT_FALSE(deadlock.HasMoveAt(grid, 0, 1));
  EXPECT_FALSE(deadlock.HasMoveAt(grid, 3, 3));  // Two cells, then the edge.
  EXPECT_EQ(deadlock.GetRowOrColumnList(grid, 3, 3).size(), 2u);
}

TEST(Deadlock, MinimumMatchesTakesTheLastQualifyingColour) {
  BoardScene scene(6, 1);
  scene.Layout("R G R G @ @\n");
  PieceList row;
  for (int x = 0; x < 6; ++x) row.emplace_back(scene.At(x, 0));
  const PieceList greens = BoardDeadlock::GetMinimumMatches(row, 2);
  ASSERT_EQ(greens.size(), 2u);
  EXPECT_EQ(greens[0]->matchValue, MatchValue::Green);
  EXPECT_TRUE(BoardDeadlock::GetMinimumMatches(row, 3).empty());
  // Neighbours: left, right, up, down, each once.
  const auto& grid = scene.board->allGamePieces;
  const PieceList around = scene.board->boardDeadlock->GetNeighbours(grid, 2, 0);
  EXPECT_EQ(around, (PieceList{scene.At(1, 0), scene.At(3, 0)}));
}

TEST(Deadlock, AnEmptyGridIsDeadlocked) {
  BoardScene scene(0, 0);
  EXPECT_TRUE(scene.board->boardDeadlock->IsDeadlocked(scene.board->allGamePieces));
}
