#include "game/Types.h"
#include "platform/core/ReflectCodecs.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"

#include <string>

namespace m3 {

namespace {
// "None, Column, Row, Adjacent or Color."
std::string BombTypeDoc() {
  std::string doc;
  const auto& names = EnumNames<BombType>::values;
  for (size_t i = 0; i < names.size(); ++i)
    doc += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i].first;
  return doc + ".";
}
}  // namespace

void RegisterPieceTypes(TypeRegistry& types) {
  types.Add<GamePiece>("GamePiece", "A coloured piece on the board; its object needs a SpriteRenderer.", [](auto& t) {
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
                    t.template Base<GamePiece>();
                    t.Field("bombType", &Bomb::bombType, BombTypeDoc().c_str());
                  });
  types.Add<Collectible>("Collectible", "A piece that never matches and is collected on the bottom row.",
                         [](auto& t) {
                           t.template Base<GamePiece>();
                           t.Field("clearedByBomb", &Collectible::clearedByBomb, "Whether a blast may clear it.");
                           t.Field("clearedAtBottom", &Collectible::clearedAtBottom,
                                   "Whether it is collected on reaching the bottom row.");
                         });
  types.Add<Tile>("Tile", "The square of one cell; its object needs a SpriteRenderer and a 1 x 1 BoxCollider2D.",
                  [](auto& t) {
                    t.Field("tileType", &Tile::tileType, "Normal, Obstacle (holds no piece) or Breakable.");
                    t.Field("breakableValue", &Tile::breakableValue, "Hits a breakable tile still takes.",
                            {.min = 0, .max = Tile::kMaxBreakableHits});
                    t.Field("breakableSprites", &Tile::breakableSprites,
                            "Look for each breakableValue; entry 0 once broken. Null entries keep the sprite.");
                    t.Field("normalColor", &Tile::normalColor, "Colour once fully broken.");
                  });
}

}  // namespace m3
