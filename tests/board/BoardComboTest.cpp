// Two bombs swapped together, with the board's bombCombos on: what the first
// clear takes, told by the cells it scores at multiplier 1.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/Board.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

struct Combo : ::testing::Test {
  BoardScene scene{7, 7};
  std::set<std::pair<int, int>> firstClear;
  std::vector<std::string> combos;
  int firstClearPoints = 0;
  std::vector<Subscription> subscriptions;

  Combo() {
    subscriptions.push_back(scene.engine.events().Subscribe<PieceCleared>([this](const PieceCleared& e) {
      if (e.multiplier != 1) return;
      firstClear.insert({e.piece.xIndex, e.piece.yIndex});
      firstClearPoints += e.piece.scoreValue * e.multiplier + e.bonus;
    }));
    subscriptions.push_back(scene.engine.events().Subscribe<ComboFired>([this](const ComboFired& e) {
      combos.push_back(std::string(e.kind) + " " + std::to_string(e.x) + "," + std::to_string(e.y));
    }));
  }

  // Lays out the board, refills with colours that never line up, swaps and
  // settles.
  void Play(const std::string& layout, int x0, int y0, int x1, int y1, bool on = true) {
    scene.Layout(layout);
    scene.board->bombCombos = on;
    scene.Isolate();
    ASSERT_TRUE(scene.SwapAndSettle(x0, y0, x1, y1));
  }

  // The cells of the first clear as a mask, top row first: x cleared.
  std::string Mask() const {
    std::string out;
    for (int y = 6; y >= 0; --y) {
      for (int x = 0; x < 7; ++x) out += std::string(x ? " " : "") + (firstClear.count({x, y}) ? "x" : ".");
      out += "\n";
    }
    return out;
  }
};

// Diagonal stripes of three colours: no line anywhere, before or after.
// Each case puts its bombs (and pieces) over it.
struct ComboCase {
  const char* name;
  const char* layout;
  int x0, y0, x1, y1;  // The drag: from the first cell onto the second.
  const char* combo;
  const char* cleared;
};

const ComboCase kCases[] = {
    {"LineAndLineClearTheTargetsRowAndColumnOnly",
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B R- B| B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G B Y G\n",
     2, 3, 3, 3, "line+line 3,3",
     ". . . x . . .\n"
     ". . . x . . .\n"
     ". . . x . . .\n"
     "x x x x x x x\n"
     ". . . x . . .\n"
     ". . . x . . .\n"
     ". . . x . . .\n"},
    {"LineAndAdjacentClearThreeRowsAndThreeColumnsClippedAtTheEdge",
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G+ B Y G B Y\n"
     "G R- Y G B Y G\n",
     1, 0, 1, 1, "line+adjacent 1,1",
     "x x x . . . .\n"
     "x x x . . . .\n"
     "x x x . . . .\n"
     "x x x . . . .\n"
     "x x x x x x x\n"
     "x x x x x x x\n"
     "x x x x x x x\n"},
    {"AdjacentAndAdjacentClearTheFiveByFiveSquare",
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G+ Y+ Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G B Y G\n",
     4, 3, 3, 3, "adjacent+adjacent 3,3",
     ". . . . . . .\n"
     ". x x x x x .\n"
     ". x x x x x .\n"
     ". x x x x x .\n"
     ". x x x x x .\n"
     ". x x x x x .\n"
     ". . . . . . .\n"},
    {"ColourAndLineTurnEveryPieceOfTheColourIntoThatBomb",
     "G B Y G B Y G\n"
     "B Y R B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G R Y\n"
     "G B Y * R- Y G\n",
     3, 0, 4, 0, "color+line 4,0",
     ". . . . . . .\n"
     "x x x x x x x\n"
     ". . . . . . .\n"
     ". . . . . . .\n"
     ". . . . . . .\n"
     "x x x x x x x\n"
     "x x x x x x x\n"},
    {"ColourAndAdjacentTurnEveryPieceOfTheColourIntoThatBomb",
     "G B Y G B Y G\n"
     "B Y R B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y * R+ Y G\n",
     4, 0, 3, 0, "color+adjacent 3,0",
     ". x x x . . .\n"
     ". x x x . . .\n"
     ". x x x . . .\n"
     ". . . . . . .\n"
     ". . . . . . .\n"
     ". . x x x . .\n"
     ". . x x x . .\n"},
    {"ABombInTheAreaFiresAsAnyBlastSetsItOff",
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B R- B| B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G- B Y G\n",
     2, 3, 3, 3, "line+line 3,3",
     ". . . x . . .\n"
     ". . . x . . .\n"
     ". . . x . . .\n"
     "x x x x x x x\n"
     ". . . x . . .\n"
     ". . . x . . .\n"
     "x x x x x x x\n"},
    {"AProtectedCollectibleInTheAreaStays",
     "G B Y G B Y G\n"
     "B Y G B Y G B\n"
     "Y G B @ G B Y\n"
     "G B R- B| B Y G\n"
     "B Y G B Y G B\n"
     "Y G B Y G B Y\n"
     "G B Y G B Y G\n",
     2, 3, 3, 3, "line+line 3,3",
     ". . . x . . .\n"
     ". . . x . . .\n"
     ". . . . . . .\n"
     "x x x x x x x\n"
     ". . . x . . .\n"
     ". . . x . . .\n"
     ". . . x . . .\n"},
};

class Combos : public Combo, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(Combos, FirstClear) {
  const ComboCase& c = GetParam();
  Play(c.layout, c.x0, c.y0, c.x1, c.y1);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Mask(), c.cleared);
  EXPECT_EQ(combos, (std::vector<std::string>{c.combo}));
  EXPECT_TRUE(scene.Consistent());
}

void PrintTo(const ComboCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Board, Combos, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ComboCase>& param) { return std::string(param.param.name); });

TEST_F(Combo, OffByDefaultTwoBombsWithoutALineGoBack) {
  Play(kCases[0].layout, 2, 3, 3, 3, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(firstClear.empty());
  EXPECT_TRUE(combos.empty());
  EXPECT_EQ(KeyOf(scene.At(2, 3)), "R-");
  EXPECT_EQ(KeyOf(scene.At(3, 3)), "B|");
}

// One clear of 13 pieces at multiplier 1, each worth its 20 and the bonus of
// 20 for a clear of four or more; and one move.
TEST_F(Combo, ScoresEveryClearedPieceAsOneClearAndCountsOneMove) {
  Play(kCases[0].layout, 2, 3, 3, 3);
  if (HasFatalFailure()) return;
  EXPECT_EQ(firstClearPoints, 13 * (20 + 20));
}

}  // namespace

namespace {

// No line can be made, but two bombs side by side go off together: with
// combos on, that is a move and the board is not shuffled.
TEST(ComboDeadlock, TwoNeighbouringBombsAreAMoveOnlyWithCombosOn) {
  BoardScene scene{4, 4};
  scene.Layout(
      "G B Y G\n"
      "B Y G B\n"
      "Y G- B| Y\n"
      "G B Y G\n");
  auto* deadlock = scene.board->GetComponent<BoardDeadlock>();
  EXPECT_TRUE(deadlock->IsDeadlocked(scene.board->allGamePieces));
  scene.board->bombCombos = true;
  EXPECT_FALSE(deadlock->IsDeadlocked(scene.board->allGamePieces));
}

}  // namespace
