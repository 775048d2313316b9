#include "pieces/CollectionGoal.h"

#include "pieces/GamePiece.h"

namespace m3 {

void CollectionGoal::OnActivate() {
  if (prefabToCollect) spriteRenderer = prefabToCollect->GetComponent<SpriteRenderer>();
}

// Identity of the picture, not of the template object: every clone shares
// its template's sprite asset. A goal without a template counts nothing.
void CollectionGoal::CollectPiece(GamePiece* piece) {
  if (collects != CollectKind::Pieces || !piece || !spriteRenderer || !prefabToCollect) return;
  const auto* display = piece->GetComponent<SpriteRenderer>();
  if (!display || display->sprite != spriteRenderer->sprite) return;
  if (prefabToCollect->matchValue != piece->matchValue) return;
  numberToCollect = numberToCollect - 1 < 0 ? 0 : numberToCollect - 1;
}

bool CollectionGoal::CountBroken(CollectKind kind) {
  if (kind != collects || kind == CollectKind::Pieces || numberToCollect <= 0) return false;
  --numberToCollect;
  return true;
}

}  // namespace m3
