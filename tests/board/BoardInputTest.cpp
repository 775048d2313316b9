#include <gtest/gtest.h>

#include "board/Board.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "hud/UIManager.h"
#include "platform/core/Input.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// Swapping (2, 0) with (3, 0) makes the bottom row's line of three reds; the
// rows above hold no line.
const char* const kRedLineBelow =
    "G B G B G\n"
    "B G B G B\n"
    "G B G B G\n"
    "B G B G B\n"
    "R R G R B\n";

struct Swapping : ::testing::Test {
  BoardScene scene{5, 5};

  // Refills never line up with what is there, and no deadlock shuffle.
  void Isolate() {
    scene.board->gamePiecePrefabs = {scene.templates["P"], scene.templates["O"]};
    scene.board->chanceForCollectible = 0;
    scene.board->boardDeadlock = nullptr;
  }
  void Swap(int x0, int y0, int x1, int y1) {
    scene.board->ClickTile(scene.TileAt(x0, y0));
    scene.board->DragToTile(scene.TileAt(x1, y1));
    scene.board->ReleaseTile();
  }
  // A level counted in moves, with its moves label.
  Text* AddLevel(int moves) {
    GameObject* manager = scene.engine.world().CreateObject("GameManager");
    // The goal first: the manager looks for it in its creation step.
    manager->AddComponent<LevelGoalScored>()->movesLeft = moves;
    manager->AddComponent<GameManager>();
    Text* label = scene.engine.world().CreateObject("MovesLeft")->AddComponent<Text>();
    scene.engine.world().CreateObject("UIManager")->AddComponent<UIManager>()->movesLeftText = label;
    scene.run.Frame();
    return label;
  }
  bool Idle() const { return !scene.board->activity().swapping && !scene.board->activity().refilling && !scene.AnyPieceMoving(); }
  bool SwapAndSettle(int x0, int y0, int x1, int y1) {
    Swap(x0, y0, x1, y1);
    return scene.RunUntil([&] { return Idle(); });
  }
};

}  // namespace

TEST_F(Swapping, SelectionFollowsPressDragAndRelease) {
  scene.Layout(". . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n");
  Board& b = *scene.board;
  b.ClickTile(scene.TileAt(2, 2));
  b.ReleaseTile();  // No target: the first tile stays selected.
  EXPECT_EQ(b.clickedTile.get(), scene.TileAt(2, 2));
  b.ClickTile(scene.TileAt(2, 1));  // A press on a neighbour does not replace it.
  EXPECT_EQ(b.clickedTile.get(), scene.TileAt(2, 2));
  b.ClickTile(scene.TileAt(0, 0));  // A press elsewhere selects that tile instead.
  EXPECT_EQ(b.clickedTile.get(), scene.TileAt(0, 0));
  b.ClickTile(scene.TileAt(2, 2));
  EXPECT_EQ(b.clickedTile.get(), scene.TileAt(2, 2));
  b.DragToTile(scene.TileAt(3, 3));  // Diagonal: no target.
  EXPECT_FALSE(b.targetTile);
  b.DragToTile(scene.TileAt(2, 2));  // Not its own neighbour.
  EXPECT_FALSE(b.targetTile);
  b.DragToTile(scene.TileAt(2, 3));
  b.DragToTile(scene.TileAt(4, 4));  // Not a neighbour: the target stays.
  EXPECT_EQ(b.targetTile.get(), scene.TileAt(2, 3));
  b.DragToTile(scene.TileAt(1, 2));  // Another neighbour replaces it.
  EXPECT_EQ(b.targetTile.get(), scene.TileAt(1, 2));
  b.ReleaseTile();
  EXPECT_FALSE(b.clickedTile);
  EXPECT_FALSE(b.targetTile);
}

TEST_F(Swapping, PointerOnTilesReachesTheBoard) {
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nR R G R B\n");
  scene.board->SetupCamera();
  auto screen = [&](int x, int y) { return scene.camera->WorldToScreen({static_cast<float>(x), static_cast<float>(y), 0}); };
  const Vec2 from = screen(2, 0), over = screen(3, 0);
  scene.engine.input().Push({PointerType::Down, from.x, from.y});
  scene.engine.input().Push({PointerType::Move, over.x, over.y});
  scene.engine.input().Push({PointerType::Up, over.x, over.y});
  GamePiece* green = scene.At(2, 0);
  scene.run.Frame();
  EXPECT_TRUE(green->isMoving());
  EXPECT_TRUE(scene.board->activity().swapping);
  // A tile without a board ignores the pointer.
  scene.TileAt(0, 0)->board = nullptr;
  scene.TileAt(0, 0)->OnPointerDown();
  EXPECT_FALSE(scene.board->clickedTile);
}

TEST_F(Swapping, NoMatchGoesOutAndBackAndLeavesTheGridAsItWas) {
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nG B G B G\n");
  const std::string before = scene.Dump();
  Swap(0, 0, 1, 0);
  scene.run.Seconds(0.5);
  scene.run.Frame();
  EXPECT_EQ(KeyOf(scene.At(0, 0)), "B");  // Out: entered at their new cells.
  EXPECT_FALSE(scene.board->activity().swapping);
  EXPECT_FALSE(scene.board->activity().refilling);
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }, 1.0));
  EXPECT_EQ(scene.Dump(), before);
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, OntoAnObstacleOrEmptyCellDoesNothing) {
  scene.Layout("G B G B G\nB G B G B\nG B # B G\nB G . G B\nG B G B G\n");
  const std::string before = scene.Dump();
  Swap(1, 2, 2, 2);
  EXPECT_FALSE(scene.board->activity().swapping);
  Swap(2, 0, 2, 1);
  EXPECT_FALSE(scene.board->clickedTile);
  scene.run.Seconds(1.2);
  EXPECT_EQ(scene.Dump(), before);
}

TEST_F(Swapping, RefusedWhileAResolutionRuns) {
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nR R G R B\n");
  BoardProbe::SetInputEnabled(*scene.board, false);
  Swap(2, 0, 3, 0);
  EXPECT_FALSE(scene.board->clickedTile);
  EXPECT_FALSE(scene.At(2, 0)->isMoving());
}

TEST_F(Swapping, HorizontalSwapCompletingAColumnOfFourMakesARowBombInItsColour) {
  scene.Layout(
      "G B G B G\n"
      "B R B G B\n"
      "G R G B G\n"
      "B Y R G B\n"
      "G R G B G\n");
  Isolate();
  Swap(2, 1, 1, 1);  // The red moves left into the gap of its column.
  scene.run.Seconds(1.0);
  scene.run.Frame();
  GameObject* bomb = scene.board->targetTileBomb.get();
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(KeyOf(bomb->GetComponent<GamePiece>()), "R-");
  EXPECT_EQ(bomb->position(), (Vec3{1, 1, 0}));
  EXPECT_EQ(scene.board->clickedTileBomb.get(), nullptr);
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, VerticalSwapCompletingARowOfFourMakesAColumnBomb) {
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n"
      "B G Y G B\n"
      "Y Y G Y B\n");
  Isolate();
  Swap(2, 1, 2, 0);
  scene.run.Seconds(1.0);
  scene.run.Frame();
  ASSERT_TRUE(scene.board->targetTileBomb);
  EXPECT_EQ(KeyOf(scene.board->targetTileBomb->GetComponent<GamePiece>()), "Y|");
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  // The bomb took the matched yellow's cell and fell with its column.
  EXPECT_EQ(KeyOf(scene.At(2, 0)), "Y|");
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, OneSwapCanMakeTwoBombsEachInItsOwnColour) {
  scene.Layout(
      "G B G Y G\n"
      "B G R Y B\n"
      "G B Y R G\n"
      "B G R Y B\n"
      "G B R B G\n");
  Isolate();
  // The red moving left completes a column of four reds, the yellow moving
  // right a column of four yellows; the swap was horizontal: row bombs.
  Swap(2, 2, 3, 2);
  scene.run.Seconds(1.0);
  scene.run.Frame();
  ASSERT_TRUE(scene.board->clickedTileBomb);
  ASSERT_TRUE(scene.board->targetTileBomb);
  EXPECT_EQ(KeyOf(scene.board->clickedTileBomb->GetComponent<GamePiece>()), "R-");
  EXPECT_EQ(scene.board->clickedTileBomb->position(), (Vec3{2, 2, 0}));
  EXPECT_EQ(KeyOf(scene.board->targetTileBomb->GetComponent<GamePiece>()), "Y-");
  EXPECT_EQ(scene.board->targetTileBomb->position(), (Vec3{3, 2, 0}));
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, ColourBombWithAPieceClearsThatColourAndItself) {
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n"
      "B G B G B\n"
      "* G B Y B\n");
  Isolate();
  Ref<GamePiece> colorBomb = scene.At(0, 0);
  Ref<GamePiece> yellow = scene.At(3, 0);
  ASSERT_TRUE(SwapAndSettle(0, 0, 1, 0));
  EXPECT_FALSE(colorBomb);
  EXPECT_TRUE(yellow);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) EXPECT_NE(KeyOf(scene.At(x, y)), "G") << x << "," << y;
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, ColourBombWithACollectibleClearsEveryCollectible) {
  scene.Layout(
      "G B G B G\n"
      "B @ B G B\n"
      "G B G @2 G\n"
      "B G B G B\n"
      "* @2 B G B\n");
  Isolate();
  Ref<GamePiece> colorBomb = scene.At(0, 0);
  ASSERT_TRUE(SwapAndSettle(0, 0, 1, 0));
  EXPECT_FALSE(colorBomb);
  EXPECT_TRUE(scene.board->FindAllCollectibles().empty());
  EXPECT_EQ(scene.board->collectibleCount, 0);
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, TwoColourBombsClearTheWholeBoard) {
  scene.Layout(
      "G B G B G\n"
      "B @2 B G B\n"
      "G B # B G\n"
      "B G B G B\n"
      "* * B G @2\n");
  Isolate();
  std::vector<Ref<GamePiece>> before;
  for (GamePiece* p : scene.ScenePieces()) before.emplace_back(p);
  ASSERT_TRUE(SwapAndSettle(0, 0, 1, 0));
  for (auto& p : before) EXPECT_FALSE(p);
  EXPECT_EQ(scene.board->collectibleCount, 0);
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, ASecondReleaseBeforeTheFirstSwapsResolutionOnlyResetsTheSelection) {
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G Y G B G\n"
      "B O B G B\n"
      "R R G R B\n");
  Isolate();
  Swap(2, 0, 3, 0);  // Red into (2,0): R R R, cleared from 1.25 s on.
  scene.run.Seconds(0.9);
  ASSERT_FALSE(scene.board->activity().refilling);
  // A swap above the line that matches nothing: were it to start, its pieces
  // would still be on their way back when the collapse orders them down,
  // ignore that order, and land in the cells they came from as well.
  GamePiece* orange = scene.At(1, 1);
  Swap(1, 1, 1, 2);
  EXPECT_FALSE(scene.board->clickedTile);
  EXPECT_FALSE(orange->isMoving());
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, AReleaseWhileAResolutionRunsOnlyResetsTheSelection) {
  scene.Layout(kRedLineBelow);
  Isolate();
  Swap(2, 0, 3, 0);
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().refilling; }));
  GamePiece* piece = scene.At(0, 4);
  Swap(0, 4, 1, 4);
  EXPECT_FALSE(scene.board->clickedTile);
  scene.run.Frame();
  EXPECT_FALSE(piece->isMoving());
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, ASwapOfAStillFallingPieceIsRefused) {
  scene.Layout(kRedLineBelow);
  Isolate();
  Swap(2, 0, 3, 0);
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().refilling; }));
  ASSERT_TRUE(scene.RunUntil([&] { return !scene.board->activity().refilling; }));
  // Input is back; the refill's pieces are still on their way down.
  int fx = -1, fy = -1;
  for (int x = 0; x < 4 && fx < 0; ++x)
    for (int y = 0; y < 5; ++y)
      if (scene.At(x, y)->isMoving() && !scene.At(x + 1, y)->isMoving()) {
        fx = x;
        fy = y;
        break;
      }
  ASSERT_GE(fx, 0) << scene.Dump();
  GamePiece* still = scene.At(fx + 1, fy);
  Swap(fx + 1, fy, fx, fy);
  EXPECT_FALSE(scene.board->activity().swapping);
  EXPECT_FALSE(scene.board->clickedTile);
  EXPECT_FALSE(still->isMoving());
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, AMoveIsCountedOnlyWhenTheWholeResolutionHasEnded) {
  scene.Layout(kRedLineBelow);
  Isolate();
  Text* label = AddLevel(30);
  EXPECT_EQ(label->text, "30");
  Swap(0, 4, 1, 4);  // Matches nothing: no move.
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_EQ(label->text, "30");

  Swap(2, 0, 3, 0);
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().refilling; }));
  while (scene.board->activity().refilling) {
    EXPECT_EQ(label->text, "30");
    scene.run.Frame();
  }
  // The swap routine counts the move in the frame in which its resolution ends.
  EXPECT_EQ(label->text, "29");
}

// A display field: the label shows the move as soon as the swap makes its
// line; the rules still count it once the resolution has ended.
TEST_F(Swapping, TheLabelMayCountTheSwapAtOnceWhileTheRulesWaitForTheResolution) {
  scene.Layout(kRedLineBelow);
  Isolate();
  Text* label = AddLevel(30);
  UIManager::Instance()->showsMoveAtSwap = true;
  EventLog log(scene.engine);
  Swap(0, 4, 1, 4);  // Matches nothing: no move, shown or counted.
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_EQ(label->text, "30");

  Swap(2, 0, 3, 0);
  ASSERT_TRUE(scene.RunUntil([&] { return label->text == "29"; }, 0.6));
  EXPECT_TRUE(scene.board->activity().swapping) << "shown while the swap still resolves";
  EXPECT_TRUE(log.moves.empty());
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_EQ(log.moves, (std::vector<int>{29}));
  EXPECT_EQ(label->text, "29");

  // Two bombs swapped together make no line, and are a move all the same.
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nG R- B| G B\n");
  scene.board->bombCombos = true;
  Isolate();
  Swap(1, 0, 2, 0);
  ASSERT_TRUE(scene.RunUntil([&] { return label->text == "28"; }, 0.6));
  EXPECT_TRUE(scene.board->activity().swapping);
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_EQ(log.moves, (std::vector<int>{29, 28}));
}

// The board's waits are scene data: from the release to the first clear
// takes the slide, the settle and the clear delay, and no more.
TEST_F(Swapping, ReleaseToClearTakesTheBoardsOwnWaits) {
  scene.Layout(kRedLineBelow);
  Isolate();
  scene.board->swapTime = 0.15f;
  scene.board->swapSettleTime = 0.05f;
  scene.board->clearDelay = 0.05f;
  EventLog log(scene.engine);
  const double released = scene.engine.clock().time;
  Swap(2, 0, 3, 0);
  ASSERT_TRUE(scene.RunUntil([&] { return !log.cleared.empty(); }, 2));
  EXPECT_NEAR(scene.engine.clock().time - released, 0.25, 2.5 / 60);
  ASSERT_TRUE(scene.RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Swapping, RefusedOnceTheGameIsOver) {
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nR R G R B\n");
  AddLevel(30);
  GameManager::Instance()->SetIsGameOver(true);
  GamePiece* green = scene.At(2, 0);
  Swap(2, 0, 3, 0);
  EXPECT_FALSE(green->isMoving());
  EXPECT_FALSE(scene.board->clickedTile);
}
