/*
 * Tests shuffling at two levels: direct calls on the shuffler's list functions, and whole-board
 * shuffles that play out over frames. The whole-board tests trigger a shuffle directly, or through
 * a refill or setup that finds the board stuck, then step the scene while watching the board's
 * activity counters and flags. Most finish by letting the scene settle and checking that grid and
 * pieces agree. Pointers are compared where a piece must keep its cell, and key counts where only
 * the mix of pieces matters.
 */
#include "board/BoardShuffler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// Positions are left out on purpose: two censuses are equal when the same kinds occur equally
// often, wherever the shuffle put them.
std::map<std::string, int> Census(const BoardScene& scene) {
  std::map<std::string, int> count;
  for (int x = 0; x < scene.board->width; ++x)
    for (int y = 0; y < scene.board->height; ++y) ++count[KeyOf(scene.At(x, y))];
  return count;
}

}  // namespace

TEST(ShuffleList, EveryOrderIsEquallyLikely) {
  BoardScene scene(3, 1);
  scene.Layout("R G B\n");
  const PieceList original{scene.At(0, 0), scene.At(1, 0), scene.At(2, 0)};
  std::map<std::string, int> orders;
  const int trials = 6000;
  for (int i = 0; i < trials; ++i) {
    // Each trial starts again from the same order. Shuffling the previous result further would
    // blend many shuffles and could hide a bias in a single one.
    PieceList list = original;
    scene.board->boardShuffler->ShuffleList(list);
    std::string order;
    for (auto& p : list) order += KeyOf(p.get());
    ++orders[order];
  }
  ASSERT_EQ(orders.size(), 6u);
  // Each order is expected 6000 / 6 = 1000 times with a standard deviation of about 29, so 120
  // allows roughly four deviations before the test fails.
  for (auto& [order, n] : orders) EXPECT_NEAR(n, trials / 6, 120) << order;
  PieceList one{original[0]}, none;
  scene.board->boardShuffler->ShuffleList(one);
  scene.board->boardShuffler->ShuffleList(none);
  EXPECT_EQ(one, PieceList{original[0]});
}

TEST(ShuffleList, TwoEntriesExchangeHalfTheTime) {
  BoardScene scene(2, 1);
  scene.Layout("R G\n");
  int exchanged = 0;
  for (int i = 0; i < 2000; ++i) {
    PieceList list{scene.At(0, 0), scene.At(1, 0)};
    scene.board->boardShuffler->ShuffleList(list);
    // Adds one when the second piece came out in front. A shuffle that never exchanged would total
    // 0 and one that always did 2000; the deviation around 1000 is about 22.
    exchanged += list[0].get() == scene.At(1, 0);
  }
  EXPECT_NEAR(exchanged, 1000, 90);
}

TEST(Shuffle, BombsAndCollectiblesKeepTheirCellsAndColoursAreKept) {
  BoardScene scene(5, 5);
  scene.Layout(
      "G B G B @\n"
      "B G R- G B\n"
      "G B G B G\n"
      "B * B G @1\n"
      "G B G B G\n");
  // Without a deadlock test the resolution that follows cannot ask for another shuffle, so the one
  // requested below is the only one observed.
  scene.board->boardDeadlock = nullptr;
  const auto before = Census(scene);
  // The first text row is the top one, y = 4, so the R- in the second row stands at (2, 3).
  GamePiece* bomb = scene.At(2, 3);
  GamePiece* colorBomb = scene.At(1, 1);
  GamePiece* collectible = scene.At(4, 4);
  GamePiece* clearedByBombs = scene.At(4, 1);
  scene.board->ShuffleBoard();
  // Looked at when the shuffle hands over to the resolution, which may then
  // clear lines that the shuffle left.
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().refilling; }));
  EXPECT_EQ(scene.At(2, 3), bomb);
  EXPECT_EQ(scene.At(1, 1), colorBomb);
  EXPECT_EQ(scene.At(4, 4), collectible);
  EXPECT_EQ(scene.At(4, 1), clearedByBombs);
  EXPECT_EQ(Census(scene), before);
  EXPECT_FALSE(scene.AnyPieceMoving());
  ASSERT_TRUE(scene.Settle());
  EXPECT_TRUE(scene.Consistent());
}

TEST(Shuffle, RemoveNormalPiecesLeavesBombsAndCollectibles) {
  BoardScene scene(3, 2);
  scene.Layout("R G- @\nB * G\n");
  const PieceList removed = scene.board->boardShuffler->RemoveNormalPieces(scene.board->allGamePieces);
  // The passed grid itself is emptied of ordinary pieces, which from then on are held by the
  // returned list: here B from (0, 0), R from (0, 1) and G from (2, 0).
  EXPECT_EQ(scene.Dump(), ". G- @\n. * .\n");
  ASSERT_EQ(removed.size(), 3u);
  EXPECT_EQ(KeyOf(removed[0].get()), "B");  // x outer, y inner.
  EXPECT_EQ(removed[0]->yIndex, 0);          // Recorded cells are kept.
}

TEST(Shuffle, OnlyBombsAndCollectiblesStillRunsAResolution) {
  BoardScene scene(3, 1);
  scene.Layout("R- @2 *\n");
  scene.board->boardDeadlock = nullptr;
  scene.board->ShuffleBoard();
  // Checked before any frame has run: with no ordinary piece to move, the shuffle reaches the
  // resolution within the call itself.
  EXPECT_TRUE(scene.board->activity().refilling);
  ASSERT_TRUE(scene.Settle());
  EXPECT_EQ(scene.Dump(), "R- @2 *\n");
  EXPECT_TRUE(!scene.board->activity().inputOff);
}

// Four greens cannot break every line. Each row of four stays free of a red line only with a green
// in column 1 or 2, which uses up all four greens and leaves columns 0 and 3 entirely red.
TEST(Shuffle, UnavoidableMatchIsClearedExactlyAndEveryPieceEndsInOneCell) {
  // Twelve reds and four greens: whatever the order, lines remain. The clear
  // must take exactly the pieces of those lines although the shuffled pieces
  // record their new cells only as they arrive.
  BoardScene scene(4, 4);
  scene.Layout(
      "R R G R\n"
      "R G R R\n"
      "R R R G\n"
      "G R R R\n");
  // Refills use keys absent from the layout, so a new piece cannot lengthen a line of the old
  // ones.
  scene.board->gamePiecePrefabs = {scene.templates["P"], scene.templates["O"]};
  scene.board->chanceForCollectible = 0;
  scene.board->boardDeadlock = nullptr;
  // These refs turn empty when their piece is destroyed, which shows later which of the original
  // sixteen are gone.
  std::vector<Ref<GamePiece>> all;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) all.emplace_back(scene.At(x, y));
  scene.board->ShuffleBoard();
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().refilling; }));
  // Must be taken at the hand-over, while the shuffled grid is complete and nothing has been
  // cleared yet.
  const PieceList matched = scene.board->FindAllMatches();
  ASSERT_FALSE(matched.empty());
  ASSERT_TRUE(scene.RunUntil([&] {
    return std::any_of(all.begin(), all.end(), [](const Ref<GamePiece>& p) { return !p; });
  }));
  EXPECT_EQ(scene.board->scoreMultiplier, 1);
  // A survivor must not be among the matched pieces. The refs in matched empty out as well, so a
  // destroyed piece is looked up there as an absent entry.
  for (const auto& piece : all) EXPECT_EQ(static_cast<bool>(piece), !ListContains(matched, piece));
  ASSERT_TRUE(scene.Settle());
  EXPECT_TRUE(scene.Consistent());
  EXPECT_TRUE(scene.board->FindAllMatches().empty());
}

TEST(Shuffle, WaitsForMovingPiecesToLand) {
  BoardScene scene(3, 3);
  scene.Layout("G B G\nB G B\nG B G\n");
  scene.board->boardDeadlock = nullptr;
  GamePiece* falling = scene.At(1, 1);
  falling->gameObject().SetPosition({1, 4, 0});
  // The target is the piece's own cell, so the grid is already right and only the half-second fall
  // from y = 4 holds the shuffle back.
  falling->Move(1, 1, 0.5f);
  scene.board->ShuffleBoard();
  scene.run.Frames(10);
  EXPECT_FALSE(scene.board->activity().refilling);  // Still waiting: no resolution yet.
  ASSERT_TRUE(scene.Settle());
  EXPECT_TRUE(scene.Consistent());
}

TEST(Shuffle, RefusedWhileInputIsOffAndEmptyBeforeSetup) {
  BoardScene scene(3, 3);
  scene.board->ShuffleBoard();  // No tiles yet: ends without effect.
  EXPECT_FALSE(scene.board->activity().refilling);
  scene.Layout("G B G\nB G B\nG B G\n");
  BoardProbe::SetInputEnabled(*scene.board, false);
  const std::string before = scene.Dump();
  scene.board->ShuffleBoard();
  // A shuffle spreads over frames, so time has to pass before an unchanged dump shows that it was
  // refused.
  scene.run.Seconds(1);
  EXPECT_EQ(scene.Dump(), before);
}

TEST(Shuffle, DeadlockedBoardIsShuffledWithInputOffUntilNoResolutionRuns) {
  BoardScene scene(5, 4);
  // No line and no near miss anywhere: colour (x + 2y) mod 4.
  scene.Layout(
      "Y R G B Y\n"
      "B Y R G B\n"
      "G B Y R G\n"
      "R G B Y R\n");
  scene.board->gamePiecePrefabs = {scene.templates["P"], scene.templates["O"]};
  scene.board->chanceForCollectible = 0;
  // An empty list clears nothing; the call only starts a resolution, which ends in the deadlock
  // test.
  scene.board->ClearAndRefillBoard({});
  const double start = scene.engine.clock().time;
  double inputBack = -1;
  bool flagsFollowResolutions = true;
  ASSERT_TRUE(scene.RunUntil([&] {
    const bool running = scene.board->activity().resolutions > 0;
    // The &= keeps a single mismatch to the end, so the flags must agree with the resolution count
    // at every check, not just at the last one.
    flagsFollowResolutions &= scene.board->activity().inputOff == running && scene.board->activity().refilling == running;
    if (!running && inputBack < 0) inputBack = scene.engine.clock().time;
    return !running && !scene.AnyPieceMoving();
  }));
  EXPECT_GE(scene.engine.log().Count(LogLevel::Message, "Board is deadlocked!"), 1);
  EXPECT_TRUE(flagsFollowResolutions);
  EXPECT_GE(inputBack - start, 2.0);
  EXPECT_TRUE(scene.Consistent());
}

TEST(Shuffle, ABoardDealtWithoutAMoveIsShuffledBeforeThePlayerCanSwap) {
  BoardScene scene(5, 4);
  // The starting pieces fill the board with no line and no near miss:
  // colour (x + 2y) mod 4.
  const char* colours[] = {"R", "G", "B", "Y"};
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y)
      scene.board->startingGamePieces.push_back({scene.templates[colours[(x + 2 * y) % 4]], x, y, 0});
  scene.board->chanceForCollectible = 0;
  scene.board->SetupBoard();
  // Setup tests the dealt board before it returns: the message, the blocked input and the running
  // resolution are all there before the first frame.
  EXPECT_EQ(scene.engine.log().Count(LogLevel::Message, "Board is deadlocked!"), 1);
  EXPECT_FALSE(!scene.board->activity().inputOff);
  EXPECT_TRUE(scene.board->activity().refilling);
  const double start = scene.engine.clock().time;
  ASSERT_TRUE(scene.RunUntil([&] { return scene.board->activity().resolutions == 0 && !scene.AnyPieceMoving(); }));
  EXPECT_GE(scene.engine.clock().time - start, 2.0);
  EXPECT_TRUE(!scene.board->activity().inputOff);
  EXPECT_TRUE(scene.Consistent());
  EXPECT_FALSE(scene.board->boardDeadlock->IsDeadlocked(scene.board->allGamePieces, 3)) << scene.Dump();

  // A board dealt with a move is left as it is: one red more in the bottom
  // row (R R B Y R) gives the blue at (2, 0) the red above it.
  BoardScene dealt(5, 4);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y)
      dealt.board->startingGamePieces.push_back(
          {dealt.templates[x == 1 && y == 0 ? "R" : colours[(x + 2 * y) % 4]], x, y, 0});
  dealt.board->SetupBoard();
  // Mirrors the checks above: setup found a move, so no resolution starts and input is on at once.
  EXPECT_EQ(dealt.engine.log().Count(LogLevel::Message, "Board is deadlocked!"), 0);
  EXPECT_EQ(dealt.board->activity().resolutions, 0);
  EXPECT_TRUE(!dealt.board->activity().inputOff);
}

TEST(Shuffle, ABoardThatCanNeverMoveIsGivenUpAfterThreeShuffles) {
  // No window of three fits on a 2 x 2 board: no shuffle can give it a move.
  BoardScene scene(2, 2);
  scene.Layout("R G\nB Y\n");
  scene.board->ClearAndRefillBoard({});
  int most = 0;
  ASSERT_TRUE(scene.RunUntil(
      [&] {
        most = std::max(most, scene.board->activity().resolutions);
        return scene.board->activity().resolutions == 0 && !scene.AnyPieceMoving();
      },
      60))
      << "still shuffling, " << scene.board->activity().resolutions << " resolutions running";
  // Holds the highest number of resolutions seen at once. If every shuffle's resolution were
  // nested inside the one before, the count would climb with each retry.
  EXPECT_LE(most, 2) << "a resolution waited on one that waited on another";
  // The test after the resolution and after each of the three shuffles.
  EXPECT_EQ(scene.engine.log().Count(LogLevel::Message, "Board is deadlocked!"), 4);
  EXPECT_EQ(scene.engine.log().Count(LogLevel::Warning, "Board is still deadlocked after 3 shuffles!"), 1);
  // Giving up must still end the resolution and return input, or the player would be locked out of
  // a stuck board.
  EXPECT_TRUE(!scene.board->activity().inputOff);
  EXPECT_FALSE(scene.board->activity().refilling);
  EXPECT_TRUE(scene.Consistent());
}
