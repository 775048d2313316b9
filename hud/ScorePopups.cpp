/*
 * Turns PieceScored events into floating labels: one popup per frame with the summed points, and a
 * caption when a cascade's multiplier climbs. OnScored keeps the running sums and calls Caption,
 * which remembers the multiplier last captioned.
 */
#include "hud/ScorePopups.h"

#include <algorithm>

#include "board/Board.h"
#include "shared/GameEvents.h"
#include "pieces/GamePiece.h"

namespace m3 {

// Nothing of this is ever seen on a headless engine, which makes none.
void ScorePopups::OnActivate() {
  if (engine().headless()) return;
  board_ = engine().world().FindObjectOfType<Board>();
  heard_.Add(engine().events().Subscribe<PieceScored>(
      [this](const PieceScored& e) { OnScored(e.piece, e.multiplier, e.points); }));
}

void ScorePopups::OnScored(const GamePiece& piece, int multiplier, int points) {
  // A multiplier of 1 or less resets the memory, so the next climb is captioned again; within a
  // climb each multiplier gets one caption, however many pieces score at it.
  if (multiplier <= 1) captioned_ = 0;
  if (multiplier >= captionFrom && multiplier > captioned_) Caption(multiplier);
  if (!popupPrefab) return;
  const Vec3 at = piece.gameObject().position();
  const uint64_t frame = engine().clock().frameCount;
  // Pieces scored in the same frame share a label; the first one creates it and gives the outline
  // its colour.
  if (frame != frame_ || !label_) {
    frame_ = frame;
    sum_ = count_ = 0;
    sumX_ = sumY_ = 0;
    GameObject* popup = engine().world().Instantiate(*popupPrefab, at);
    label_ = popup->GetComponent<WorldText>();
    const auto colour = static_cast<size_t>(piece.matchValue);
    if (label_ && colour < outlineColors.size()) label_->outlineColor = outlineColors[colour];
  }
  sum_ += points;
  ++count_;
  sumX_ += at.x, sumY_ += at.y;
  if (!label_) return;
  label_->text = std::to_string(sum_);
  // Stands at the average of the pieces so far: x of 2, 3 and 4 gives 9 / 3 = 3.
  label_->gameObject().SetPosition({sumX_ / static_cast<float>(count_), sumY_ / static_cast<float>(count_), at.z});
}

void ScorePopups::Caption(int multiplier) {
  captioned_ = multiplier;
  if (!captionPrefab || captions.empty()) return;
  // Multipliers past the list reuse the last caption: with captionFrom 2 and three captions, 6
  // gives min(4, 2) = 2.
  const size_t step = std::min(static_cast<size_t>(multiplier - captionFrom), captions.size() - 1);
  Vec3 middle{};
  if (board_)
    middle = {static_cast<float>(board_->width - 1) * 0.5f, static_cast<float>(board_->height - 1) * 0.5f, -1};
  GameObject* caption = engine().world().Instantiate(*captionPrefab, middle);
  if (auto* text = caption->GetComponent<WorldText>()) text->text = captions[step];
}

}  // namespace m3
