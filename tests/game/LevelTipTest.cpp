// Whether a tip's swap is one the opening board is sure to take: its cells
// and its line are starting pieces, whatever the fill deals around them.
#include "game/LevelTip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

struct TipCase {
  std::vector<std::tuple<const char*, int, int>> pieces;  // Starting pieces: template key, cell.
  int fromX, fromY, toX, toY;
  const char* problem;  // What CheckSwap answers; "" for a good swap.
  bool combos = false;
  bool caged = false;  // (2, 0) starts in a cage.
};

TEST(LevelTipSwap, IsCheckedAgainstTheStartingPiecesOnly) {
  const TipCase cases[] = {
      {{{"R", 0, 0}, {"R", 1, 0}, {"G", 2, 0}, {"R", 3, 0}}, 3, 0, 2, 0, ""},
      {{{"R", 0, 0}, {"G", 2, 0}, {"R", 2, 1}, {"R", 2, 2}}, 0, 0, 1, 0,
       "swapping (0, 0) with (1, 0): (1, 0) holds no starting piece"},
      {{{"R", 0, 0}, {"R", 1, 0}, {"G", 2, 0}, {"R", 3, 0}}, 3, 0, 1, 0,
       "swapping (3, 0) with (1, 0): cells that are not neighbours"},
      {{{"R", 0, 0}, {"R", 1, 0}, {"G", 2, 0}, {"R", 3, 0}}, 3, 0, 2, 0,
       "swapping (3, 0) with (2, 0): (2, 0) is caged", false, true},
      {{{"R", 0, 0}, {"G", 2, 0}, {"R", 3, 0}}, 3, 0, 2, 0,
       "swapping (3, 0) with (2, 0) makes no line of the level's starting pieces"},
      {{{"*", 2, 0}, {"B", 3, 0}}, 2, 0, 3, 0, ""},
      {{{"R-", 2, 0}, {"B|", 3, 0}}, 2, 0, 3, 0, "", true},
      {{{"R-", 2, 0}, {"B|", 3, 0}}, 2, 0, 3, 0,
       "swapping (2, 0) with (3, 0) makes no line of the level's starting pieces"},
      {{{"R", 0, 0}, {"R", 1, 0}, {"G", 2, 0}, {"R", 3, 0}}, 3, 0, 9, 0, "swapping (3, 0) with (9, 0): a cell off the board"},
  };
  for (const TipCase& c : cases) {
    BoardScene scene{5, 3};
    for (const auto& [key, x, y] : c.pieces) scene.board->startingGamePieces.push_back({Prefab(scene.templates[key]), x, y, 0});
    scene.board->bombCombos = c.combos;
    if (c.caged) scene.board->startingCages.push_back({2, 0});
    LevelTip tip;
    tip.fromX = c.fromX, tip.fromY = c.fromY, tip.toX = c.toX, tip.toY = c.toY;
    EXPECT_EQ(LevelTip::CheckSwap(*scene.board, tip), c.problem);
  }
}

}  // namespace
