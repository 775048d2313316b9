#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "board/Board.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// Records, frame by frame, how many pieces left the board and at which
// multiplier.
struct ClearRecord {
  int multiplier;
  int cleared;
  friend bool operator==(const ClearRecord&, const ClearRecord&) = default;
};

// onRefill runs after each frame in which pieces were added.
std::vector<ClearRecord> RunResolution(BoardScene& scene, PieceList start,
                                       const std::function<void()>& onRefill = {}) {
  std::vector<ClearRecord> clears;
  scene.board->ClearAndRefillBoard(std::move(start));
  size_t before = scene.ScenePieces().size();
  for (int frame = 0; frame < 60 * 30 && (scene.board->activity().refilling || scene.AnyPieceMoving()); ++frame) {
    scene.run.Frame();
    const size_t now = scene.ScenePieces().size();
    if (now < before) clears.push_back({scene.board->scoreMultiplier, static_cast<int>(before - now)});
    if (now > before && onRefill) onRefill();
    before = now;
  }
  EXPECT_FALSE(scene.board->activity().refilling);
  return clears;
}

// Refills draw from colours that occur nowhere else, so they never make a
// line with the pieces already there; no deadlock test either.
void Isolate(BoardScene& scene) {
  scene.board->gamePiecePrefabs = {scene.templates["P"], scene.templates["O"]};
  scene.board->chanceForCollectible = 0;
  scene.board->boardDeadlock = nullptr;
}

}  // namespace

TEST(Collapse, PiecesFallThroughAnObstacleAndKeepTheirOrder) {
  BoardScene scene(1, 5);
  scene.Layout("B\nG\n.\n#\n.\n");
  GamePiece* green = scene.At(0, 3);
  GamePiece* blue = scene.At(0, 4);
  const PieceList moved = scene.board->CollapseColumn(0);
  // Entered and renumbered at once, before they move.
  EXPECT_EQ(scene.Dump(), ".\n.\nB\n#\nG\n");
  EXPECT_EQ(moved, (PieceList{green, blue}));
  EXPECT_EQ(green->yIndex, 0);
  EXPECT_FALSE(scene.board->IsCollapsed(moved));
  // 0.1 s per row: three rows for the green, two for the blue.
  scene.run.Seconds(0.2);
  scene.run.Frames(2);
  EXPECT_FALSE(blue->isMoving());
  EXPECT_TRUE(green->isMoving());
  scene.run.Seconds(0.1);
  scene.run.Frame();
  EXPECT_FALSE(green->isMoving());
  EXPECT_TRUE(scene.board->IsCollapsed(moved));
  EXPECT_EQ(green->gameObject().position(), (Vec3{0, 0, 0}));
}

TEST(Collapse, IsCollapsedIsOneSided) {
  BoardScene scene(2, 2);
  scene.Layout("R .\n. .\n");
  GamePiece* piece = scene.At(0, 1);
  piece->gameObject().SetPosition({-0.5f, 0.5f, 0});  // Below and left of its cell.
  EXPECT_TRUE(scene.board->IsCollapsed({piece, nullptr}));
  piece->gameObject().SetPosition({0.0f, 1.01f, 0});
  EXPECT_FALSE(scene.board->IsCollapsed({piece}));
  EXPECT_TRUE(scene.board->IsCollapsed({}));
}

TEST(Cascade, CollapseCascadeScoresAtTheNextMultiplier) {
  BoardScene scene(5, 5);
  // Clearing the yellow column drops the red at the top onto row 1: R R R.
  scene.Layout(
      "G R G B G\n"
      "Y B G G B\n"
      "G Y B Y G\n"
      "R Y R B Y\n"
      "B Y G G B\n");
  Isolate(scene);
  const auto clears = RunResolution(scene, scene.board->FindMatchesAt(1, 0));
  EXPECT_EQ(clears, (std::vector<ClearRecord>{{1, 3}, {2, 3}}));
  EXPECT_EQ(scene.BonusSounds(), 1);
  EXPECT_EQ(scene.board->scoreMultiplier, 2);  // Kept until the next resolution.
  EXPECT_TRUE(!scene.board->activity().inputOff);
}

TEST(Cascade, RefillMadeMatchIsClearedAtTheNextMultiplier) {
  BoardScene scene(3, 4);
  scene.Layout(
      "G B G\n"
      "B G B\n"
      "G B G\n"
      "Y Y Y\n");
  Isolate(scene);
  // The first refill can only be red, so the new top row is a line; later
  // refills make none.
  scene.board->gamePiecePrefabs = {scene.templates["R"]};
  const auto clears = RunResolution(scene, scene.board->FindMatchesAt(0, 0), [&] { Isolate(scene); });
  EXPECT_EQ(clears, (std::vector<ClearRecord>{{1, 3}, {2, 3}}));
  EXPECT_EQ(scene.BonusSounds(), 0);
}

// With refillWithCollapse the new pieces come in while the columns fall,
// stacked above the board, and each pass scores at one more multiplier.
TEST(Cascade, RefillFallsWithTheCollapseAndEveryPassRaisesTheMultiplier) {
  BoardScene scene(5, 5);
  scene.Layout(
      "G R G B G\n"
      "Y B G G B\n"
      "G Y B Y G\n"
      "R Y R B Y\n"
      "B Y G G B\n");
  Isolate(scene);
  scene.board->refillWithCollapse = true;
  bool refilledWhileFalling = false;
  const auto clears = RunResolution(scene, scene.board->FindMatchesAt(1, 0), [&] {
    // The three new pieces of the yellow column start above the board.
    float highest = 0;
    for (GamePiece* p : scene.ScenePieces()) highest = std::max(highest, p->gameObject().position().y);
    refilledWhileFalling = refilledWhileFalling || (scene.At(1, 3) && scene.At(1, 3)->isMoving() && highest >= 5);
  });
  EXPECT_EQ(clears, (std::vector<ClearRecord>{{1, 3}, {2, 3}}));
  EXPECT_TRUE(refilledWhileFalling);
  EXPECT_EQ(scene.BonusSounds(), 1);
  EXPECT_TRUE(scene.Consistent());
  EXPECT_TRUE(scene.board->activity().AtRest());
}

TEST(Cascade, CollectibleReachingTheBottomIsCollectedInANestedClear) {
  BoardScene scene(3, 4);
  scene.Layout(
      "@ B G\n"
      "R G B\n"
      "R B G\n"
      "R G B\n");
  Isolate(scene);
  scene.board->collectibleCount = 1;
  const auto clears = RunResolution(scene, scene.board->FindMatchesAt(0, 0));
  EXPECT_EQ(clears, (std::vector<ClearRecord>{{1, 3}, {2, 1}}));
  EXPECT_EQ(scene.BonusSounds(), 1);
  EXPECT_EQ(scene.board->collectibleCount, 0);
  EXPECT_TRUE(scene.board->FindAllCollectibles().empty());
}

TEST(Cascade, CollectibleNotClearedAtBottomStaysOnRowZero) {
  BoardScene scene(3, 4);
  scene.Layout(
      "@2 B G\n"
      "R G B\n"
      "R B G\n"
      "R G B\n");
  Isolate(scene);
  const auto clears = RunResolution(scene, scene.board->FindMatchesAt(0, 0));
  EXPECT_EQ(clears, (std::vector<ClearRecord>{{1, 3}}));
  EXPECT_EQ(KeyOf(scene.At(0, 0)), "@2");
}

TEST(Cascade, EmptyListStillCollectsRefillsAndEnds) {
  BoardScene scene(3, 3);
  scene.Layout(
      "G B .\n"
      "B G B\n"
      "@ B G\n");
  Isolate(scene);
  scene.board->collectibleCount = 1;
  const auto clears = RunResolution(scene, {});
  EXPECT_EQ(clears, (std::vector<ClearRecord>{{1, 1}}));
  EXPECT_EQ(scene.board->collectibleCount, 0);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_NE(scene.At(x, y), nullptr);
}

TEST(Cascade, InputIsOffAndTheBoardBusyForTheWholeResolution) {
  BoardScene scene(3, 3);
  scene.Layout(
      "G B G\n"
      "B G B\n"
      "R R R\n");
  Isolate(scene);
  scene.board->ClearAndRefillBoard(scene.board->FindMatchesAt(0, 0));
  EXPECT_FALSE(!scene.board->activity().inputOff);
  EXPECT_TRUE(scene.board->activity().refilling);
  const double start = scene.engine.clock().time;
  ASSERT_TRUE(scene.RunUntil([&] { return !scene.board->activity().inputOff; }));
  EXPECT_FALSE(scene.board->activity().refilling);
  // 0.25 s, clear, 0.25 s, a fall of one row, 0.25 s, 0.5 s for the empty
  // second turn, then the refill and its 0.25 s: at least 1.6 s.
  EXPECT_GT(scene.engine.clock().time - start, 1.6);
}
