// Cages, through the board text: [R] is a red piece locked in a cage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "board/BoardShuffler.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

struct Caged : ::testing::Test {
  BoardScene scene{5, 5};
  std::vector<std::string> broken;  // "x,y" of each cage broken
  std::vector<Subscription> subscriptions;

  Caged() {
    subscriptions.push_back(scene.engine.events().Subscribe<CageBroken>(
        [this](const CageBroken& e) { broken.push_back(std::to_string(e.x) + "," + std::to_string(e.y)); }));
  }
};

TEST_F(Caged, ALineThroughACagedPieceBreaksTheCageAndLeavesThePiece) {
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n"
      "B G R B G\n"
      "B R B [R] B\n");
  scene.Isolate();
  Ref<GamePiece> caged = scene.At(3, 0);
  ASSERT_TRUE(scene.SwapAndSettle(2, 0, 2, 1)) << "a red comes down beside the caged one";
  EXPECT_EQ(broken, (std::vector<std::string>{"3,0"}));
  ASSERT_TRUE(caged);
  EXPECT_EQ(scene.At(3, 0), caged.get()) << "the piece stays where it was";
  EXPECT_FALSE(scene.board->IsCagedAt(3, 0));
  EXPECT_TRUE(scene.Consistent());
}

TEST_F(Caged, ACagedPieceCannotBeSwapped) {
  const char* layout =
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n"
      "B G B G B\n"
      "R R [G] R B\n";
  scene.Layout(layout);
  scene.Isolate();
  ASSERT_TRUE(scene.SwapAndSettle(2, 0, 3, 0));
  EXPECT_EQ(scene.Dump(), layout) << "nothing moved, nothing cleared";
  ASSERT_TRUE(scene.SwapAndSettle(3, 0, 2, 0)) << "neither way round";
  EXPECT_EQ(scene.Dump(), layout);
}

// Cleared cells below a cage are filled from above it: the caged piece stays
// and the pieces over it fall past, as past an obstacle.
TEST_F(Caged, ACagedPieceDoesNotFallAndThePiecesAboveFallPastIt) {
  scene.Layout(
      "Y B G B G\n"
      "O G B G B\n"
      "[P] B G B G\n"
      "B G B G B\n"
      "G B G B G\n");
  scene.board->ClearPieceAt(0, 0);
  scene.board->ClearPieceAt(0, 1);
  scene.board->CollapseColumn(0, 0.1f);
  ASSERT_TRUE(scene.RunUntil([&] { return !scene.AnyPieceMoving(); }));
  EXPECT_EQ(scene.Dump(),
            ". B G B G\n"
            ". G B G B\n"
            "[P] B G B G\n"
            "Y G B G B\n"
            "O B G B G\n");
}

// A row bomb's blast reaches a caged piece and a caged column bomb: both
// cages break, both pieces stay, and the caged bomb does not go off.
TEST_F(Caged, ABlastBreaksCagesAndACagedBombDoesNotGoOff) {
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n"
      "B G R B G\n"
      "R- R B [G] [Y|]\n");
  scene.Isolate();
  Ref<GamePiece> piece = scene.At(3, 0), bomb = scene.At(4, 0);
  ASSERT_TRUE(scene.SwapAndSettle(2, 0, 2, 1));
  EXPECT_EQ(broken, (std::vector<std::string>{"3,0", "4,0"}));
  EXPECT_TRUE(piece);
  EXPECT_TRUE(bomb) << "a caged bomb stays, unfired";
  EXPECT_EQ(KeyOf(scene.At(4, 0)), "Y|");
  EXPECT_EQ(KeyOf(scene.At(4, 4)), "G") << "its column was not blasted";
  EXPECT_TRUE(scene.Consistent());
}

// The only swap that would make a line moves a caged piece: the board is
// deadlocked. Without the cage it is not.
TEST_F(Caged, ASwapOfALockedPieceIsNoMove) {
  // Diagonal stripes of three colours hold no move of their own.
  const std::string layout =
      "B Y G B Y\n"
      "G B Y G B\n"
      "Y G B Y G\n"
      "B Y G B Y\n"
      "R R [Y] R B\n";
  auto* deadlock = scene.board->GetComponent<BoardDeadlock>();
  scene.Layout(layout);
  EXPECT_TRUE(deadlock->IsDeadlocked(scene.board->allGamePieces));
  scene.board->BreakCageAt(2, 0);
  EXPECT_FALSE(deadlock->IsDeadlocked(scene.board->allGamePieces));
}

TEST_F(Caged, AShuffleLeavesCagedPiecesInTheirCells) {
  scene.Layout(
      "B Y G B Y\n"
      "G [B] Y G B\n"
      "Y G B Y G\n"
      "B Y G [B] Y\n"
      "R G Y B G\n");
  Ref<GamePiece> first = scene.At(1, 3), second = scene.At(3, 1);
  scene.board->ShuffleBoard();
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().AtRest(); }));
  EXPECT_EQ(scene.At(1, 3), first.get());
  EXPECT_EQ(scene.At(3, 1), second.get());
  EXPECT_TRUE(scene.board->IsCagedAt(1, 3));
  EXPECT_TRUE(scene.Consistent());
}

}  // namespace
