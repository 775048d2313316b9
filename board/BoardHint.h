#pragma once
#include "board/Board.h"
#include "platform/core/Engine.h"
#include "platform/core/Events.h"
#include "platform/core/Reflect.h"

namespace m3 {

// Shows a stuck player one swap: once the board has taken a swap for
// `hintDelay` seconds of play without a touch, the two pieces of the first
// move that the deadlock test finds pulse until the next touch. It only reads
// the board and draws no random number, so a game plays out the same with the
// hint on or off. While a first-time tip shows its own swap, the hint waits:
// two swaps pointed out at once would contradict each other.
class BoardHint : public Component {
 public:
  float hintDelay = 0;  // Seconds without a touch; 0 turns the hint off.
  float pulseTime = 1;  // Seconds of one pulse.
  float pulseStrength = 0.3f;  // How far the pieces brighten towards white, 0 to 1.
  // Times a second the pulse steps (0: every frame). Waiting for the hint
  // keeps no frame going; a pulse of a few steps a second keeps few.
  float pulseFrameRate = 0;
  // An effect placed behind each of the two pieces (a soft glow), moving with
  // it and removed with the hint. May be absent.
  Prefab hintPrefab;
  // Which way to swap, without touching the pieces' colours: an arrow (its
  // sprites point right as painted) between the two cells, turned from the
  // first piece towards the second, and a nudge of the two pieces' pictures
  // towards each other, up to `nudge` world units, with every pulse.
  Prefab arrowPrefab;
  float nudge = 0;

  void OnActivate() override;
  bool isShowing() const { return static_cast<bool>(first_); }

 private:
  Routine HintRoutine();
  // The board is set up, in play, at rest and taking input, and no tip shows.
  bool TakesSwap() const;
  void Show();
  void Hide();
  void Pulse(float phase);

  Ref<Board> board_;
  Ref<GamePiece> first_, second_;
  Color firstColor_, secondColor_;  // To go back to.
  std::vector<Ref<GameObject>> glows_;
  Vec2 firstOffset_, secondOffset_;  // The pictures' own offsets, to go back to.
  Vec2 towards_;                     // From the first piece to the second.
  bool tipShowing_ = false;
  Subscriptions heard_;
};

}  // namespace m3
