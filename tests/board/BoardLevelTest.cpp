// The board of the test level, loaded from its scene file.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "tests/HeadlessGame.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// A fatal assertion in SetUp makes gtest skip the test body, so the tests can dereference board
// without checking it. The load error is compared as text, which puts the message itself in the
// failure output.
struct ScoredLevel : test::GameTest {
  Board* board = nullptr;

  void SetUp() override {
    ASSERT_EQ(LoadLevel("test/scored.json").error(), "");
    // One frame runs between the load and the search for the Board.
    run.Frame();
    board = engine.world().FindObjectOfType<Board>();
    ASSERT_NE(board, nullptr);
  }
};

const MatchValue kColours[] = {MatchValue::Blue,   MatchValue::Green, MatchValue::Orange,
                               MatchValue::Purple, MatchValue::Red,   MatchValue::Yellow};

}  // namespace

TEST_F(ScoredLevel, SetsUpAndFillsItsBoard) {
  board->SetupBoard();
  // The camera centres on the cells, whose indices start at 0: (8 - 1) / 2 = 3.5 across and (9 -
  // 1) / 2 = 4 up.
  EXPECT_EQ(Camera::Main()->gameObject().position(), (Vec3{3.5f, 4, -10}));
  ASSERT_TRUE(RunUntilSettled(*board, run));
  EXPECT_TRUE(BoardIsWhole(*board));
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 9; ++y) {
      ASSERT_TRUE(board->allTiles.at(x, y)) << x << "," << y;
      // Only (2, 4) and (5, 4) are obstacles. They are also the only cells allowed to stay without
      // a piece once the fill has settled.
      const bool obstacle = (x == 2 || x == 5) && y == 4;
      EXPECT_EQ(board->allTiles.at(x, y)->tileType == TileType::Obstacle, obstacle);
      EXPECT_EQ(board->allGamePieces.at(x, y) == nullptr, obstacle);
    }
  EXPECT_EQ(board->allTiles.at(3, 6)->breakableValue, 2);
  EXPECT_EQ(board->allTiles.at(7, 7)->breakableValue, 1);
  // The starting pieces stay. The fill looks left and down only, so it may
  // line up with a starting piece to its right, but never with those it sees.
  EXPECT_EQ(KeyOf(board->allGamePieces.at(3, 0).get()), "R");
  EXPECT_EQ(KeyOf(board->allGamePieces.at(4, 0).get()), "R");
  EXPECT_EQ(KeyOf(board->allGamePieces.at(3, 1).get()), "B");
  EXPECT_EQ(KeyOf(board->allGamePieces.at(1, 8).get()), "@");
  EXPECT_EQ(KeyOf(board->allGamePieces.at(6, 8).get()), "@1");
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 9; ++y) {
      // Exempts the three coloured starting pieces. The collectibles at (1, 8) and (6, 8) are not
      // exempt, so they too must report no match to their left or below.
      const bool starting = (y == 0 && (x == 3 || x == 4)) || (x == 3 && y == 1);
      if (!starting) {
        EXPECT_FALSE(board->HasMatchOnFill(x, y)) << x << "," << y;
      }
    }
  EXPECT_LE(board->collectibleCount, board->maxCollectibles);
}

TEST_F(ScoredLevel, HasEveryBombForEveryColour) {
  for (MatchValue colour : kColours) {
    EXPECT_TRUE(BoardProbe::FindGamePieceByMatchValue(board->gamePiecePrefabs, colour));
    for (const BombKind& kind : kBombKinds) {
      const Prefab bomb = board->BombTemplate(kind.type, colour);
      // This must be fatal, since the next line reads the template's Bomb component. A failure
      // names the bomb kind and the colour's number.
      ASSERT_TRUE(bomb) << kind.what << " " << static_cast<int>(colour);
      EXPECT_EQ(bomb->GetComponent<Bomb>()->bombType, kind.type);
    }
  }
  EXPECT_TRUE(Board::IsColorBomb(board->colorBombPrefab->GetComponent<GamePiece>()));
  // The size is asserted before entries 0 and 1 are read. Their order matters: the first
  // collectible is cleared at the bottom only, the second by bombs as well.
  ASSERT_EQ(board->collectiblePrefabs.size(), 2u);
  const auto* first = board->collectiblePrefabs[0]->GetComponent<Collectible>();
  const auto* second = board->collectiblePrefabs[1]->GetComponent<Collectible>();
  EXPECT_TRUE(first->clearedAtBottom && !first->clearedByBomb);
  EXPECT_TRUE(second->clearedAtBottom && second->clearedByBomb);
  EXPECT_EQ(board->gamePiecePrefabs[0]->GetComponent<GamePiece>()->scoreValue, 20);
}
