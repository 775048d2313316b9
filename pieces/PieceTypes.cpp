/*
 * Describes the piece, tile, cage, time bonus and goal components to the type registry.
 * RegisterPieceTypes gives each a name and a description and binds field names to members, some
 * with a range of values. Bomb and Collectible name GamePiece as their base and add only their own
 * fields. BombTypeDoc builds the text for the bomb field from the enum's names.
 */
#include "shared/TypeRegistration.h"
#include "platform/core/ReflectCodecs.h"
#include "pieces/Cage.h"
#include "pieces/GamePiece.h"
#include "pieces/CollectionGoal.h"
#include "pieces/TimeBonus.h"
#include "pieces/Tile.h"

#include <string>

namespace m3 {

namespace {
// "None, Column, Row, Adjacent or Color."
std::string BombTypeDoc() {
  std::string doc;
  // Taking the names from EnumNames keeps the description in step when a bomb type is added.
  const auto& names = EnumNames<BombType>::values;
  // The separator goes before each name but the first. With five names, indexes 1 to 3 take a
  // comma and index 4, where i + 1 equals the size, takes " or ".
  for (size_t i = 0; i < names.size(); ++i)
    doc += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i].first;
  return doc + ".";
}
}  // namespace

void RegisterPieceTypes(TypeRegistry& types) {
  // The cell indexes and the board are not bound here: SetCoordinates and Init supply them at run
  // time.
  types.Add<GamePiece>("GamePiece", "A coloured piece on the board; its object needs a SpriteRenderer.", [](auto& t) {
    // Linear still eases, because TravelledFraction adds a smoothstep to every curve: a quarter of
    // the time covers 0.0625 * 2.5, about 0.16 of the way. This list is written by hand, so a new
    // curve must be added here as well as to EnumNames.
    t.Field("interpolation", &GamePiece::interpolation,
            "Easing of its moves: Linear, EaseOut, EaseIn, SmoothStep or SmootherStep.");
    t.Field("matchValue", &GamePiece::matchValue, "Its colour for matching.");
    t.Field("scoreValue", &GamePiece::scoreValue, "Points for clearing it, before multiplier and bonus.",
            {.min = 0, .max = 10000});
    t.Field("clearSound", &GamePiece::clearSound, "Played when it is cleared; may be null.");
    t.Field("landing", &GamePiece::landing, "Tween played as a fall ends (a squash); may be absent.");
  });
  types.Add<Bomb>("Bomb", "A piece that clears its row, its column or the square around it, or a colour.",
                  [](auto& t) {
                    // The type of t is deduced, so without the template keyword the < after Base
                    // would be read as less-than.
                    t.template Base<GamePiece>();
                    t.Field("bombType", &Bomb::bombType, BombTypeDoc().c_str());
                  });
  types.Add<Collectible>("Collectible", "A piece that never matches and is collected on the bottom row.",
                         [](auto& t) {
                           // A matchValue set before activation does not last:
                           // Collectible::OnActivate replaces it with None.
                           t.template Base<GamePiece>();
                           t.Field("clearedByBomb", &Collectible::clearedByBomb, "Whether a blast may clear it.");
                           t.Field("clearedAtBottom", &Collectible::clearedAtBottom,
                                   "Whether it is collected on reaching the bottom row.");
                         });
  types.Add<Tile>("Tile", "The square of one cell; its object needs a SpriteRenderer and a 1 x 1 BoxCollider2D.",
                  [](auto& t) {
                    t.Field("tileType", &Tile::tileType, "Normal, Obstacle (holds no piece) or Breakable.");
                    // The upper limit follows the tile's own constant, so it is changed there and
                    // not here.
                    t.Field("breakableValue", &Tile::breakableValue, "Hits a breakable tile still takes.",
                            {.min = 0, .max = Tile::kMaxBreakableHits});
                    // The index is the number of hits left, so a tile that starts at 2 needs three
                    // entries, 0 to 2.
                    t.Field("breakableSprites", &Tile::breakableSprites,
                            "Look for each breakableValue; entry 0 once broken. Null entries keep the sprite.");
                    t.Field("normalColor", &Tile::normalColor, "Colour once fully broken.");
                    t.Field("cellRenderer", &Tile::cellRenderer,
                            "Display that shows the cell's square (its own, or a child's); may be absent.");
                    // With two sprites, cell (2, 3) takes entry 1 and its neighbour (3, 3) entry
                    // 0.
                    t.Field("cellSprites", &Tile::cellSprites,
                            "Squares taken by turns, as on a chess board: cell (x, y) shows entry (x + y) % count.");
                  });
  // No fields are bound, so a cage's xIndex and yIndex cannot be set through this registration.
  types.Add<Cage>("Cage", "A cage over a piece, drawn above it; the board places it from startingCages.");
  types.Add<TimeBonus>("TimeBonus", "Seconds a piece may add to the clock when cleared; next to its GamePiece.",
                       [](TypeBuilder<TimeBonus>& t) {
                         t.Field("bonusValue", &TimeBonus::bonusValue, "Seconds added.", {.min = 0, .max = 5});
                         t.Field("chanceForBonus", &TimeBonus::chanceForBonus,
                                 "Chance that a new piece keeps its bonus.", {.min = 0, .max = 1});
                         t.Field("bonusGlow", &TimeBonus::bonusGlow,
                                 "Glow shown on a bonus piece; its emitter takes the bonus's material.");
                         t.Field("ringGlow", &TimeBonus::ringGlow, "A second effect shown on a bonus piece.");
                         // With bonusValue limited to 5, five entries cover every bonus: 1 second
                         // uses entry 0 and 5 seconds entry 4. A bonus of 0 has no entry.
                         t.Field("bonusMaterials", &TimeBonus::bonusMaterials,
                                 "Entry i is the look of a bonus of i + 1 seconds.");
                         t.Field("badge", &TimeBonus::badge,
                                 "Sprite that says what a bonus piece is worth, shown with the glows; may be absent.");
                         t.Field("badgeSprites", &TimeBonus::badgeSprites,
                                 "Entry i is the badge of a bonus of i + 1 seconds (\"+5\": assets/sprites/badge_5.png).");
                       });
  types.Add<CollectionGoal>("CollectionGoal", "One kind of piece to collect, and how many.",
                            [](TypeBuilder<CollectionGoal>& t) {
                              t.Field("prefabToCollect", &CollectionGoal::prefabToCollect,
                                      "Piece template to collect; a cleared piece counts when it shows the same "
                                      "sprite and has the same colour.");
                              // The range starts at 1 although the count reaches 0 in play, where
                              // CollectPiece and CountBroken both stop lowering it.
                              t.Field("numberToCollect", &CollectionGoal::numberToCollect,
                                      "How many are still to be collected.", {.min = 1, .max = 50});
                              // This choice decides which method counts: CollectPiece ignores
                              // goals for tiles and cages, and CountBroken refuses Pieces.
                              t.Field("collects", &CollectionGoal::collects,
                                      "What the goal counts: Pieces (cleared pieces like prefabToCollect), "
                                      "BreakableTiles (breakable tiles broken) or Cages (cages broken).");
                              // CollectPiece and CountBroken do not look at this flag; they work
                              // on numberToCollect alone, so the full count has to be in there
                              // before the first tile or cage breaks.
                              t.Field("everyOne", &CollectionGoal::everyOne,
                                      "For BreakableTiles and Cages: every one the board starts with, in place of "
                                      "numberToCollect.");
                              t.Field("picture", &CollectionGoal::picture,
                                      "The goal panel's picture for BreakableTiles and Cages; none: the board's "
                                      "breakable tile or cage.");
                            });
}

}  // namespace m3
