/*
 * Shows a goal in two steps: SetupPanel picks the picture and fixes the total, and UpdatePanel
 * then refreshes the count alone. A panel given another goal therefore needs SetupPanel again.
 */
#include "hud/CollectionGoalPanel.h"

#include <algorithm>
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
  // The number asked for is the number left when the panel first meets its goal.
  if (counted_ != collectionGoal) {
    // Setting up again with the same goal keeps the first total: 12 asked for and 9 left stays
    // "3/12", not "0/9".
    counted_ = collectionGoal;
    total_ = collectionGoal->numberToCollect;
  }
  ShowCount();
}

void CollectionGoalPanel::UpdatePanel() {
  if (collectionGoal && numberLeftText) ShowCount();
}

void CollectionGoalPanel::ShowCount() {
  const int left = collectionGoal->numberToCollect;
  // Collecting more than was asked still reads "12/12", as a negative number left counts as 0.
  if (showsCollected)
    numberLeftText->SetText(std::to_string(std::max(0, total_ - std::max(0, left))) + "/" + std::to_string(total_));
  else
    numberLeftText->SetText(std::to_string(left));
  if (doneMark) doneMark->SetActive(left <= 0);
}

}  // namespace m3
