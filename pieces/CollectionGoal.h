#pragma once
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Widgets.h"

namespace m3 {

class GamePiece;

// What a goal counts: cleared pieces of a kind, or breakable tiles broken, or
// cages broken.
enum class CollectKind { Pieces = 0, BreakableTiles, Cages };

// One kind of piece to collect and how many are still wanted. A cleared piece
// counts when it shows the same picture as the template and has its colour.
// A goal may count broken breakable tiles or broken cages instead.
class CollectionGoal : public Component {
 public:
  Ref<GamePiece> prefabToCollect;
  int numberToCollect = 5;
  CollectKind collects = CollectKind::Pieces;
  // For tiles and cages: every one the board starts with, whatever
  // numberToCollect says (the game sets it when the level starts).
  bool everyOne = false;
  // The panel's picture for tiles and cages; none: the board's own look.
  SpriteRef picture;

  void OnActivate() override;
  void CollectPiece(GamePiece* piece);
  // One more tile or cage of this kind broken; answers whether it counted.
  bool CountBroken(CollectKind kind);

 private:
  Ref<SpriteRenderer> spriteRenderer;
};

template <>
struct EnumNames<CollectKind> {
  static constexpr std::pair<const char*, CollectKind> values[] = {
      {"Pieces", CollectKind::Pieces}, {"BreakableTiles", CollectKind::BreakableTiles}, {"Cages", CollectKind::Cages}};
};

}  // namespace m3
