#include "hud/CollectionGoalPanel.h"

#include <string>

#include "pieces/GamePiece.h"

namespace m3 {

void CollectionGoalPanel::OnActivate() { SetupPanel(); }

void CollectionGoalPanel::SetupPanel() {
  if (!collectionGoal || !numberLeftText || !prefabImage) return;
  if (collectionGoal->collects != CollectKind::Pieces) {
    if (collectionGoal->picture) prefabImage->sprite = collectionGoal->picture;
    prefabImage->color = {1, 1, 1, 1};
  } else if (GamePiece* piece = collectionGoal->prefabToCollect.get())
    if (auto* display = piece->GetComponent<SpriteRenderer>()) {
      prefabImage->sprite = display->sprite;
      prefabImage->color = display->color;
    }
  numberLeftText->SetText(std::to_string(collectionGoal->numberToCollect));
}

void CollectionGoalPanel::UpdatePanel() {
  if (collectionGoal && numberLeftText) numberLeftText->SetText(std::to_string(collectionGoal->numberToCollect));
}

}  // namespace m3
