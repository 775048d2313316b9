#include "pieces/GamePiece.h"

#include <gtest/gtest.h>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

using I = GamePiece::InterpolationType;

TEST(GamePieceMove, EasingFractionsAtMidMove) {
  const struct {
    I type;
    float expected;
  } cases[] = {{I::Linear, 0.5f},
               {I::SmoothStep, 0.5f},
               {I::SmootherStep, 0.5f},
               {I::EaseOut, 0.7929f},
               {I::EaseIn, 0.2071f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(GamePiece::TravelledFraction(c.type, 0.5f), c.expected, 1e-4) << static_cast<int>(c.type);
    EXPECT_EQ(GamePiece::TravelledFraction(c.type, 0.0f), 0.0f);
    EXPECT_NEAR(GamePiece::TravelledFraction(c.type, 1.0f), 1.0f, 1e-6);
  }
  // Linear is followed by a smoothstep too: slow at both ends.
  EXPECT_NEAR(GamePiece::TravelledFraction(I::Linear, 0.25f), 0.15625f, 1e-6);
}

TEST(GamePieceMove, PositionFollowsTheCurveFrameByFrame) {
  for (I type : {I::EaseIn, I::EaseOut}) {
    BoardScene scene(3, 3);
    scene.Layout(". . .\n. . .\n. . .\n");
    GamePiece* piece = scene.Put("R", 0, 0);
    piece->interpolation = type;
    // The first pass runs inside Move and already counts this frame's time.
    piece->Move(0, 2, 1.0f);
    scene.run.Frames(29);  // 30 passes of 1/60 s: half of the move.
    EXPECT_NEAR(piece->gameObject().position().y, 2 * GamePiece::TravelledFraction(type, 0.5f), 1e-3);
  }
}

TEST(GamePieceMove, EntersTheGridOnlyInThePassAfterReachingItsDestination) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\n. . .\n");
  GamePiece* piece = scene.Put("R", 0, 0);
  piece->Move(2, 0, 0.5f);
  int frames = 0;
  while (Distance(piece->gameObject().position(), {2, 0, 0}) >= 0.01f && frames < 100) {
    EXPECT_EQ(scene.At(2, 0), nullptr);
    scene.run.Frame();
    ++frames;
  }
  EXPECT_LE(frames, 30);
  EXPECT_TRUE(piece->isMoving());
  EXPECT_EQ(scene.At(2, 0), nullptr);
  scene.run.Frame();
  EXPECT_FALSE(piece->isMoving());
  EXPECT_EQ(scene.At(2, 0), piece);
  EXPECT_EQ(piece->xIndex, 2);
  EXPECT_EQ(piece->gameObject().position(), (Vec3{2, 0, 0}));  // Snapped onto the cell.
}

// A collapse may order a piece that is still falling in: the new order takes
// over from where the piece is, and the piece ends in the cell of that order
// only, the one the board has recorded.
TEST(GamePieceMove, AMoveOrderWhileMovingTakesOverFromWhereThePieceIs) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\n. . .\n");
  GamePiece* piece = scene.Put("R", 0, 0);
  piece->Move(2, 0, 0.2f);
  scene.run.Frames(3);
  const Vec3 from = piece->gameObject().position();
  ASSERT_GT(from.x, 0.0f);
  piece->Move(0, 2, 0.4f);
  // The new move's first pass already counts this frame: a small step on.
  EXPECT_LT(Distance(piece->gameObject().position(), from), 0.05f) << "no jump back to where the first move began";
  scene.run.Frames(11);  // Past the end of the first move: it no longer runs.
  EXPECT_EQ(scene.At(2, 0), nullptr);
  ASSERT_TRUE(scene.RunUntil([&] { return !piece->isMoving(); }, 2));
  EXPECT_EQ(piece->gameObject().position(), (Vec3{0, 2, 0}));
  EXPECT_EQ(scene.At(0, 2), piece);
  EXPECT_EQ(scene.At(2, 0), nullptr);
  EXPECT_EQ(scene.ScenePieces().size(), 1u);
}

TEST(GamePieceMove, MoveToItsOwnCellEndsInsideTheCall) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\n. . .\n");
  GamePiece* piece = scene.Put("R", 1, 1);
  scene.board->allGamePieces.at(1, 1) = nullptr;
  piece->Move(1, 1, 0.5f);
  EXPECT_FALSE(piece->isMoving());
  EXPECT_EQ(scene.At(1, 1), piece);
}

TEST(GamePieceMove, ZeroDurationJumpsInTheFirstPassAndEndsInTheNext) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\n. . .\n");
  GamePiece* piece = scene.Put("R", 0, 0);
  piece->Move(0, 2, 0);
  EXPECT_EQ(piece->gameObject().position(), (Vec3{0, 2, 0}));
  EXPECT_TRUE(piece->isMoving());
  scene.run.Frame();
  EXPECT_FALSE(piece->isMoving());
  EXPECT_EQ(scene.At(0, 2), piece);
}

TEST(GamePieceMove, WithoutABoardCompletesWithoutRegistering) {
  BoardScene scene(3, 3);
  GameObject* loose = scene.engine.world().Instantiate(*scene.templates["R"], {0, 0, 0});
  auto* piece = loose->GetComponent<GamePiece>();
  piece->Move(1, 0, 0.1f);
  ASSERT_TRUE(scene.RunUntil([&] { return !piece->isMoving(); }, 1));
  EXPECT_NEAR(loose->position().x, 1, 0.01);
  EXPECT_EQ(scene.At(1, 0), nullptr);
}

// The board answers "nothing moves" without a search while no piece moves at
// all; the count behind that must come back to zero however moves end.
TEST(GamePieceMove, AnyMovingCountsEveryWayAMoveEnds) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\n. . .\n");
  GamePiece* landing = scene.Put("R", 0, 0);
  GamePiece* doomed = scene.Put("G", 1, 0);
  GamePiece* redirected = scene.Put("B", 2, 0);
  EXPECT_FALSE(GamePiece::AnyMoving());
  landing->Move(0, 2, 0.1f);
  doomed->Move(1, 2, 0.5f);
  redirected->Move(2, 2, 0.5f);
  EXPECT_TRUE(GamePiece::AnyMoving());
  redirected->Move(2, 1, 0.1f);
  // A copy of a moving piece counts as moving for as long as it lives.
  GameObject* copy = scene.engine.world().Instantiate(doomed->gameObject(), {1, 1, 0});
  scene.board->allGamePieces.at(1, 0) = nullptr;
  scene.engine.world().Destroy(&doomed->gameObject());
  scene.engine.world().Destroy(copy);
  ASSERT_TRUE(scene.RunUntil([&] { return !scene.board->AnyPieceMoving(); }, 1));
  EXPECT_FALSE(GamePiece::AnyMoving());
  EXPECT_EQ(scene.At(0, 2), landing);
  EXPECT_EQ(scene.At(2, 1), redirected);
}

TEST(GamePieceColor, ChangeColorTakesSpriteColourAndMatchValue) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. . .\n. . .\n");
  GamePiece* red = scene.Put("R", 0, 0);
  GamePiece* bomb = scene.Put("B-", 1, 0);
  bomb->ChangeColor(red);
  EXPECT_EQ(bomb->matchValue, MatchValue::Red);
  EXPECT_EQ(bomb->GetComponent<SpriteRenderer>()->color, red->GetComponent<SpriteRenderer>()->color);
  bomb->ChangeColor(nullptr);
  EXPECT_EQ(bomb->matchValue, MatchValue::Red);
}

TEST(GamePieceKinds, CollectibleTakesColourNoneWhenActivated) {
  BoardScene scene(3, 3);
  GameObject* clone = scene.engine.world().Instantiate(*scene.templates["@"], {0, 0, 0});
  auto* c = clone->GetComponent<Collectible>();
  EXPECT_EQ(c->matchValue, MatchValue::Blue);  // The template's until activated.
  scene.run.Frame();
  EXPECT_EQ(c->matchValue, MatchValue::None);
}
