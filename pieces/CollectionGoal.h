#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

class GamePiece;

// One kind of piece to collect and how many are still wanted. A cleared piece
// counts when it shows the same picture as the template and has its colour.
class CollectionGoal : public Component {
 public:
  Ref<GamePiece> prefabToCollect;
  int numberToCollect = 5;

  void OnActivate() override;
  void CollectPiece(GamePiece* piece);

 private:
  Ref<SpriteRenderer> spriteRenderer;
};

}  // namespace m3
