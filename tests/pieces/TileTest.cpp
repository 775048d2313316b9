/*
 * Checks how a breakable tile counts down and changes its look. A break lowers the value at once,
 * while the sprite and the tile type follow after a wait of a quarter second, so the tests step
 * time to either side of that moment. Each test configures a tile template, has the board build a
 * tile from it at the centre cell and then breaks that tile.
 */
#include "pieces/Tile.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// The sprites are indexed by the value left: 2 is whole, 1 cracked, 0 broken.
struct BreakableTile : ::testing::Test {
  BoardScene scene{3, 3};
  std::vector<SpriteRef> looks{std::make_shared<Sprite>(Sprite{"broken", ""}), std::make_shared<Sprite>(Sprite{"cracked", ""}),
                               std::make_shared<Sprite>(Sprite{"whole", ""})};
  Color normal{0.2f, 0.4f, 0.6f, 1};

  // Writes the settings into the template before the board makes the tile, since the tile takes
  // its values from there. Changes to the looks must therefore come before this call.
  Tile* Make(int value, TileType type = TileType::Breakable) {
    Tile* t = scene.templates["b0"]->GetComponent<Tile>();
    t->breakableSprites = looks;
    t->breakableValue = value;
    t->tileType = type;
    t->normalColor = normal;
    BoardProbe::MakeTile(*scene.board, scene.templates["b0"], 1, 1);
    return scene.TileAt(1, 1);
  }
  const Sprite* Look(Tile* t) { return t->spriteRenderer->sprite.get(); }
};

}  // namespace

TEST_F(BreakableTile, ShowsItsValuesLookAtSetup) {
  EXPECT_EQ(Look(Make(2)), looks[2].get());
  EXPECT_EQ(Look(Make(0)), looks[0].get());
}

TEST_F(BreakableTile, TwoBreaksEachLowerAtOnceAndChangeTheLookAQuarterSecondLater) {
  Tile* tile = Make(2);
  tile->BreakTile();
  EXPECT_EQ(tile->breakableValue, 1);
  EXPECT_EQ(Look(tile), looks[2].get());
  // 0.2 s is still inside the wait; the further 0.06 s brings it to 0.26 s, just past the quarter
  // second.
  scene.run.Seconds(0.2);
  EXPECT_EQ(Look(tile), looks[2].get());
  scene.run.Seconds(0.06);
  EXPECT_EQ(Look(tile), looks[1].get());
  EXPECT_EQ(tile->tileType, TileType::Breakable);

  tile->BreakTile();
  EXPECT_EQ(tile->breakableValue, 0);
  scene.run.Seconds(0.26);
  EXPECT_EQ(Look(tile), looks[0].get());
  EXPECT_EQ(tile->tileType, TileType::Normal);
  // On turning normal the tile also takes its normal colour. The colour is then overwritten, so
  // that a later break setting it again would show.
  EXPECT_EQ(tile->spriteRenderer->color, normal);

  // Now a normal tile: further breaks leave it alone.
  tile->spriteRenderer->color = Color{};
  tile->BreakTile();
  scene.run.Seconds(0.3);
  EXPECT_EQ(tile->spriteRenderer->color, Color{});
}

TEST_F(BreakableTile, ValueZeroTurnsNormalOnItsFirstBreak) {
  Tile* tile = Make(0);
  tile->BreakTile();
  // The value stops at zero and does not go negative, which would be no valid index into the
  // looks.
  EXPECT_EQ(tile->breakableValue, 0);
  scene.run.Seconds(0.26);
  EXPECT_EQ(tile->tileType, TileType::Normal);
}

TEST_F(BreakableTile, QuickSecondBreakKeepsCountAndTypeConsistent) {
  Tile* tile = Make(2);
  tile->BreakTile();
  scene.run.Seconds(0.1);
  tile->BreakTile();
  EXPECT_EQ(tile->breakableValue, 0);
  // 0.3 s after the first break but only 0.2 s after the second: just the first wait is over, yet
  // the tile already shows the final state.
  scene.run.Seconds(0.2);
  // The first break's wait has ended: it reads the value as it is now.
  EXPECT_EQ(Look(tile), looks[0].get());
  EXPECT_EQ(tile->tileType, TileType::Normal);
}

TEST_F(BreakableTile, ObstacleIgnoresBreaks) {
  Tile* tile = Make(2, TileType::Obstacle);
  tile->BreakTile();
  scene.run.Seconds(0.3);
  EXPECT_EQ(tile->breakableValue, 2);
  EXPECT_EQ(tile->tileType, TileType::Obstacle);
}

TEST_F(BreakableTile, MissingLookKeepsTheSprite) {
  looks[1] = nullptr;
  Tile* tile = Make(2);
  tile->BreakTile();
  scene.run.Seconds(0.3);
  // The value is now 1, whose sprite is null, so the whole look for 2 stays instead of the tile
  // going blank.
  EXPECT_EQ(Look(tile), looks[2].get());
}
