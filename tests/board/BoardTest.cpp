#include "board/Board.h"

#include <gtest/gtest.h>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

std::string Row(int n, const std::string& cell) {
  std::string row;
  for (int i = 0; i < n; ++i) row += (i ? " " : "") + cell;
  return row + "\n";
}

// A layout of `height` rows whose bottom row is `bottom` and the rest empty.
std::string BottomRow(int width, int height, const std::string& bottom) {
  std::string text;
  for (int y = 1; y < height; ++y) text += Row(width, ".");
  return text + bottom + "\n";
}

bool HasLineAnywhere(const Board& board) {
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y)
      if (board.HasMatchOnFill(x, y, 3)) return true;
  return false;
}

}  // namespace

// --- The run scan ----------------------------------------------------------

TEST(BoardRunScan, StopsOneShortOfTheLongerSide) {
  // max(width, height) - 2 cells beyond the start: on 8 x 8 column 7 is never
  // looked at from column 0; one more row makes the board's longer side 9.
  struct Case {
    int height;
    size_t expected;
  } cases[] = {{8, 7}, {9, 8}};
  for (const Case& c : cases) {
    BoardScene scene(8, c.height);
    scene.Layout(BottomRow(8, c.height, Row(8, "R")));
    EXPECT_EQ(BoardProbe::FindMatches(*scene.board, 0, 0, {1, 0}, 3).size(), c.expected) << "height " << c.height;
  }
}

TEST(BoardRunScan, StopsAtEmptyCellOtherColourAndCollectible) {
  BoardScene scene(6, 4);
  scene.Layout(
      "R R . R R R\n"
      "R R G R R R\n"
      "R R @ R R R\n"
      "R R R R R R\n");
  EXPECT_TRUE(BoardProbe::FindMatches(*scene.board, 0, 3, {1, 0}, 3).empty());  // Empty cell after two.
  EXPECT_TRUE(BoardProbe::FindMatches(*scene.board, 0, 2, {1, 0}, 3).empty());  // Green after two.
  EXPECT_TRUE(BoardProbe::FindMatches(*scene.board, 0, 1, {1, 0}, 3).empty());  // Collectible after two.
  EXPECT_EQ(BoardProbe::FindMatches(*scene.board, 0, 0, {1, 0}, 3).size(), 5u);
  // A collectible starts a run of itself alone.
  EXPECT_EQ(BoardProbe::FindMatches(*scene.board, 2, 1, {1, 0}, 1).size(), 1u);
  // Directions are clamped to unit steps; the run keeps its order.
  const PieceList up = BoardProbe::FindMatches(*scene.board, 0, 0, {0, 5.0f}, 3);
  ASSERT_EQ(up.size(), 4u);
  EXPECT_EQ(up[0].get(), scene.At(0, 0));
  EXPECT_EQ(up[3].get(), scene.At(0, 3));
  // Outside the board or on an empty cell there is no run.
  EXPECT_TRUE(BoardProbe::FindMatches(*scene.board, -1, 0, {1, 0}, 1).empty());
  EXPECT_TRUE(BoardProbe::FindMatches(*scene.board, 2, 3, {1, 0}, 1).empty());
}

TEST(BoardRunScan, HasMatchOnFillLooksOnlyLeftAndDown) {
  BoardScene scene(5, 5);
  scene.Layout(
      ". . . . .\n"
      ". . . . .\n"
      ". . R . .\n"
      ". . R . .\n"
      "R R R R R\n");
  EXPECT_TRUE(scene.board->HasMatchOnFill(2, 0));   // Two to its left.
  EXPECT_TRUE(scene.board->HasMatchOnFill(2, 2));   // Two below it.
  EXPECT_FALSE(scene.board->HasMatchOnFill(0, 0));  // Its line is to the right only.
  EXPECT_FALSE(scene.board->HasMatchOnFill(2, 1));  // Only one below it.
}

// --- Setup -------------------------------------------------------------------

TEST(BoardSetup, CameraFitsTheBoard) {
  struct Case {
    int width, height, border, screenW, screenH;
    Vec3 position;
    float halfHeight;
  } cases[] = {
      {8, 9, 1, 1080, 1920, {3.5f, 4, -10}, 5.0f / 0.5625f},  // Width decides.
      {6, 6, 2, 1920, 1080, {2.5f, 2.5f, -10}, 5.0f},          // Height decides.
  };
  for (const Case& c : cases) {
    BoardScene scene(c.width, c.height);
    scene.engine.SetScreenSize(c.screenW, c.screenH);
    scene.board->borderSize = c.border;
    scene.board->SetupCamera();
    EXPECT_EQ(scene.camera->gameObject().position(), c.position);
    EXPECT_NEAR(scene.camera->orthographicSize, c.halfHeight, 1e-4);
  }
}

TEST(BoardSetup, StartingTilesComeFirstAndEveryCellGetsATile) {
  BoardScene scene(4, 6);
  scene.board->startingTiles = {{scene.templates["#"], 2, 3, 0},
                                {scene.templates["b1"], 1, 1, 0},
                                {scene.templates["b2"], 1, 1, 0},  // Replaces the entry before it.
                                {scene.templates["#"], 9, 9, 0}};   // Off the board: nothing.
  BoardProbe::SetupTiles(*scene.board);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 6; ++y) ASSERT_NE(scene.TileAt(x, y), nullptr);
  EXPECT_EQ(scene.TileAt(2, 3)->tileType, TileType::Obstacle);
  EXPECT_EQ(scene.TileAt(1, 1)->breakableValue, 2);
  EXPECT_EQ(scene.TileAt(3, 5)->gameObject().name, "Tile (3,5)");
  EXPECT_EQ(scene.TileAt(3, 5)->xIndex, 3);
  EXPECT_EQ(scene.TileAt(3, 5)->yIndex, 5);
  EXPECT_EQ(scene.TileAt(3, 5)->board.get(), scene.board);
  EXPECT_EQ(scene.TileAt(3, 5)->gameObject().parent(), scene.boardObject);
  // The replaced tile object stays in the scene: 24 cells, one extra tile.
  int tiles = 0;
  scene.engine.world().VisitScene([&](GameObject& o) {
    tiles += o.GetComponent<Tile>() != nullptr;
    return true;
  });
  EXPECT_EQ(tiles, 25);
}

TEST(BoardSetup, StartingPiecesFallInAndAreNotTestedForLines) {
  BoardScene scene(5, 5);
  scene.board->chanceForCollectible = 0;
  for (int x = 0; x < 3; ++x) scene.board->startingGamePieces.push_back({scene.templates["R"], x, 0, 0});
  scene.board->startingGamePieces.push_back({scene.templates["@"], 4, 4, 0});
  scene.board->SetupBoard();
  // Registered at once, while still ten rows up.
  EXPECT_GT(scene.At(0, 0)->gameObject().position().y, 9.9f);
  EXPECT_EQ(scene.board->collectibleCount, 1);
  ASSERT_TRUE(scene.Settle());
  for (int x = 0; x < 3; ++x) EXPECT_EQ(KeyOf(scene.At(x, 0)), "R");
  EXPECT_EQ(KeyOf(scene.At(4, 4)), "@");  // The starting collectible keeps its top-row cell.
  EXPECT_EQ(scene.At(0, 0)->gameObject().position(), (Vec3{0, 0, 0}));
}

// --- Fill ----------------------------------------------------------------------

TEST(BoardFill, LeavesObstaclesEmptyAndFormsNoLine) {
  BoardScene scene(8, 9);
  scene.board->chanceForCollectible = 0;
  scene.Layout(
      ". . . . . . . .\n"
      ". . . . . . . .\n"
      ". . # . . . . .\n"
      ". . . . . . . .\n"
      ". . . . . # . .\n"
      ". . . . . . . .\n"
      ". . . . . . . .\n"
      ". # . . . . . .\n"
      ". . . . . . . .\n");
  scene.board->FillBoard(0, 0.1f);
  EXPECT_EQ(scene.At(2, 6), nullptr);
  EXPECT_EQ(scene.At(5, 4), nullptr);
  EXPECT_EQ(scene.At(1, 1), nullptr);
  int filled = 0;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 9; ++y) filled += scene.At(x, y) != nullptr;
  EXPECT_EQ(filled, 72 - 3);
  EXPECT_FALSE(HasLineAnywhere(*scene.board));
  // With no offset the pieces are already in their cells, not moving.
  EXPECT_FALSE(scene.AnyPieceMoving());
  EXPECT_EQ(scene.At(7, 8)->gameObject().position(), (Vec3{7, 8, 0}));
  EXPECT_EQ(scene.At(7, 8)->gameObject().parent(), scene.boardObject);
}

TEST(BoardFill, SingleColourKeepsItsLinesAfterAHundredReplacements) {
  BoardScene scene(4, 1, "R");
  scene.board->collectiblePrefabs.clear();
  scene.Layout(". . . .\n");
  const size_t before = scene.engine.world().ObjectCount();
  scene.board->FillBoard(0, 0.1f);
  // Cells 0 and 1 cannot complete a line; cells 2 and 3 are replaced 100 times.
  EXPECT_EQ(scene.engine.world().ObjectCount() - before, 4u + 200u);
  EXPECT_EQ(scene.Dump(), "R R R R\n");
  scene.run.Frame();
  EXPECT_EQ(scene.engine.world().ObjectCount() - before, 4u);
}

TEST(BoardFill, ShortBoardsNeverDetectALine) {
  // A one-direction run on a board whose longer side is 3 covers two cells.
  BoardScene scene(3, 3, "R");
  scene.board->collectiblePrefabs.clear();
  scene.Layout(". . .\n. . .\n. . .\n");
  const size_t before = scene.engine.world().ObjectCount();
  scene.board->FillBoard(0, 0.1f);
  EXPECT_EQ(scene.engine.world().ObjectCount() - before, 9u);
}

TEST(BoardFill, CollectiblesEnterOnlyEmptyTopRowCellsUpToTheMaximum) {
  BoardScene scene(6, 5);
  scene.board->chanceForCollectible = 1;
  scene.board->maxCollectibles = 3;
  scene.Layout(
      "R . . . . .\n"
      ". . . . . .\n"
      ". . . . . .\n"
      ". . . . . .\n"
      ". . . . . .\n");
  scene.board->FillBoard(0, 0.1f);
  scene.run.Frame();
  // The starting piece keeps its top-row cell; the three leftmost empty ones
  // receive collectibles and the rest ordinary pieces.
  std::string top;
  for (int x = 0; x < 6; ++x) top += KeyOf(scene.At(x, 4));
  EXPECT_EQ(top.substr(0, 4), "R@@@");
  EXPECT_EQ(top.find('@', 4), std::string::npos);
  EXPECT_EQ(scene.board->collectibleCount, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_NE(KeyOf(scene.At(x, y)), "@");
}

TEST(BoardFill, NoCollectibleWithoutTemplatesEvenAtChanceOne) {
  BoardScene scene(4, 4);
  scene.board->chanceForCollectible = 1;
  scene.board->collectiblePrefabs.clear();
  scene.Layout(Row(4, ".") + Row(4, ".") + Row(4, ".") + Row(4, "."));
  scene.board->FillBoard(0, 0.1f);
  EXPECT_TRUE(scene.board->FindAllCollectibles().empty());
  EXPECT_EQ(scene.board->collectibleCount, 0);
}

TEST(BoardFill, FullCollectibleCountStillDrawsForEveryTopRowCell) {
  // A draw for each top-row cell keeps the random sequence, and so the whole
  // fill, the same as a fill in which the chance never comes up.
  auto fill = [](float chance, int count) {
    BoardScene scene(6, 6);
    scene.engine.random().Seed(42);
    scene.board->chanceForCollectible = chance;
    scene.Layout(Row(6, ".") + Row(6, ".") + Row(6, ".") + Row(6, ".") + Row(6, ".") + Row(6, "."));
    scene.board->collectibleCount = count;
    scene.board->FillBoard(0, 0.1f);
    return scene.Dump();
  };
  const std::string atMaximum = fill(1.0f, 3);
  EXPECT_EQ(atMaximum.find('@'), std::string::npos);
  EXPECT_EQ(atMaximum, fill(0.0f, 0));
}

TEST(BoardFill, NewPiecesFallFromTheOffsetAndLand) {
  BoardScene scene(3, 3);
  scene.board->chanceForCollectible = 0;
  scene.Layout(Row(3, ".") + Row(3, ".") + Row(3, "."));
  scene.board->FillBoard(10, 0.5f);
  GamePiece* piece = scene.At(1, 2);
  EXPECT_GT(piece->gameObject().position().y, 11.9f);
  EXPECT_TRUE(piece->isMoving());
  EXPECT_EQ(piece->yIndex, 2);
  scene.run.Seconds(0.5);
  scene.run.Frames(2);
  EXPECT_FALSE(piece->isMoving());
  EXPECT_EQ(piece->gameObject().position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(scene.At(1, 2), piece);
}

TEST(BoardFill, FromListPutsPiecesBackInFillOrderAvoidingLines) {
  BoardScene scene(4, 2);
  scene.Layout(
      "R . . #\n"
      ". . . .\n");
  PieceList list;
  for (const char* key : {"G", "G", "B", "G", "Y", "B"}) {
    GameObject* clone = scene.engine.world().Instantiate(*scene.templates[key], {5, 5, 0});
    list.emplace_back(clone->GetComponent<GamePiece>());
  }
  GamePiece* first = list[0].get();
  scene.board->FillBoardFromList(list);
  // The third green would close the bottom row: it goes to the back of the
  // queue, the yellow behind it takes the cell, and it comes out last.
  EXPECT_EQ(scene.Dump(),
            "R B B #\n"
            "G G Y G\n");
  EXPECT_EQ(scene.At(0, 0), first);
  // Only the grid changes: the pieces stay where they were.
  EXPECT_EQ(first->gameObject().position(), (Vec3{5, 5, 0}));
}

// --- Cells and collectibles ------------------------------------------------------

TEST(BoardCells, ClearPieceAtEmptiesTheCellAndDestroysThePiece) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\nR . .\n");
  Ref<GamePiece> piece = scene.At(0, 0);
  scene.board->ClearPieceAt(0, 0);
  EXPECT_EQ(scene.At(0, 0), nullptr);
  EXPECT_TRUE(piece);  // Readable until the end of the frame.
  scene.board->ClearPieceAt(1, 1);  // An empty cell stays empty.
  scene.run.Frame();
  EXPECT_FALSE(piece);
}

TEST(BoardCells, PlaceGamePieceWithoutAPieceWarns) {
  BoardScene scene(3, 3);
  scene.board->PlaceGamePiece(nullptr, 1, 1);
  EXPECT_EQ(scene.Warnings("BOARD: Invalid GamePiece!"), 1);
  // Off the board a piece is moved and renumbered but not entered.
  GamePiece* piece = scene.Put("R", 0, 0);
  scene.board->PlaceGamePiece(piece, 5, -1);
  EXPECT_EQ(piece->xIndex, 5);
  EXPECT_EQ(piece->gameObject().position(), (Vec3{5, -1, 0}));
  EXPECT_EQ(scene.At(0, 0), piece);  // Its old entry is the caller's business.
}

TEST(BoardCells, RandomObjectOnAnEmptyEntryWarnsWithItsIndex) {
  BoardScene scene(3, 3);
  scene.board->gamePiecePrefabs = {Prefab()};
  EXPECT_FALSE(BoardProbe::GetRandomGamePiece(*scene.board));
  EXPECT_EQ(scene.Warnings("Board.GetRandomObject at index 0 does not contain a valid GameObject!"), 1);
  // The cell then stays empty rather than crashing the fill.
  EXPECT_EQ(BoardProbe::FillRandomGamePieceAt(*scene.board, 1, 1), nullptr);
  EXPECT_EQ(scene.At(1, 1), nullptr);
  EXPECT_EQ(BoardProbe::FillRandomGamePieceAt(*scene.board, 3, 0), nullptr);
}

TEST(BoardCells, FindsCollectiblesByRowAndFlag) {
  BoardScene scene(4, 3);
  scene.Layout(
      "@1 . R .\n"
      ". @ . .\n"
      "@2 R @ @1\n");
  auto keys = [](const PieceList& list) {
    std::string s;
    for (auto& p : list) s += KeyOf(p.get()) + std::to_string(p->xIndex) + std::to_string(p->yIndex) + " ";
    return s;
  };
  EXPECT_EQ(keys(BoardProbe::FindCollectiblesAt(*scene.board, 0, true)), "@20 @130 ");
  EXPECT_EQ(keys(BoardProbe::FindCollectiblesAt(*scene.board, 0, false)), "@200 @20 @130 ");
  EXPECT_EQ(keys(scene.board->FindAllCollectibles()), "@200 @20 @130 @11 @102 ");
}
