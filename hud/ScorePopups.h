#pragma once
// The points of each clear float up from where it happened, and a cascade
// that keeps going earns a word of praise over the board.
//
// The pieces of one clearing pass are scored one by one within a frame; they
// make one label, at the middle of the pieces so far, showing their sum. A
// pass in a later frame starts a new label.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Events.h"
#include "platform/core/Reflect.h"
#include "platform/core/Widgets.h"

namespace m3 {

class Board;
class GamePiece;

class ScorePopups : public Component {
 public:
  // A world object with a WorldText (and a Tween that floats it up and
  // removes it) cloned for each clear.
  Prefab popupPrefab;
  // The rim of the label in the colour of what was cleared: entry i for the
  // colour of value i (Blue 0 ... Yellow 9, Wild 10, None 11); beyond the
  // list the template's own.
  std::vector<Color> outlineColors;
  // Shown over the middle of the board when a cascade reaches multiplier
  // captionFrom, the next one at each further step (the last one repeats).
  Prefab captionPrefab;
  std::vector<std::string> captions;
  int captionFrom = 3;

  void OnActivate() override;

 private:
  void OnScored(const GamePiece& piece, int multiplier, int points);
  void Caption(int multiplier);

  Subscriptions heard_;
  Ref<Board> board_;
  Ref<WorldText> label_;
  uint64_t frame_ = 0;
  int sum_ = 0, count_ = 0;
  float sumX_ = 0, sumY_ = 0;
  int captioned_ = 0;  // The highest multiplier praised in this resolution.
};

}  // namespace m3
