#pragma once
// A first-time tip: when a level brings in something new, a short card says
// what it is and a hand shows a real swap on the level's opening board, the
// same drag a player makes. The level names the tip and its swap; the swap's
// two cells and the line it makes must be starting pieces, so the fill can
// never take it away (a level whose swap makes no line logs a warning when it
// loads). A campaign shows each tip once per save, until the player asks for
// the tips again; a level played alone shows its tip every time. The first
// touch hides the tip and goes on to the board as usual. The tip draws no
// random number and holds no input back, so a game plays out the same with or
// without it.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

class Board;

class LevelTip : public Component {
 public:
  std::string tip;   // Its name, which a save remembers; empty: no tip.
  std::string text;  // What the card says.
  // The swap the hand shows: from the first cell onto the second.
  int fromX = 0, fromY = 0, toX = 0, toY = 0;
  Ref<GameObject> card;  // Shown with the tip.
  Ref<Text> cardText;
  Ref<GameObject> hand;  // A sprite in the board's world, its fingertip at its position.
  float handMoveTime = 0.8f;  // Seconds of the hand's drag; it rests as long between drags.

  void OnActivate() override;
  bool isShowing() const { return showing_; }
  // Whether the swap makes a line of the level's starting pieces alone (or
  // sets off what a swap of its two pieces sets off); empty when it does, else
  // why not, for the warning.
  static std::string CheckSwap(const Board& board, const LevelTip& tip);

 private:
  Routine TipRoutine();
  void Show();
  void Hide();
  void PlaceHand(float t);
  void PlaceCard();

  bool showing_ = false;
  Vec2 cardHome_;  // The card's place as the layout gives it.
  int placedForWidth_ = 0, placedForHeight_ = 0;
};

}  // namespace m3
