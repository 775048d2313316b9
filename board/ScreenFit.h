#pragma once
// Fits the board into the part of the screen that the HUD leaves free, and
// fits it again whenever the screen changes (a window resized, a phone
// turned), in place, whatever the board is doing: only the camera moves, so
// nothing the game does depends on it. Without it the board frames itself by
// its own rule, once, as it is set up.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Events.h"
#include "platform/core/Widgets.h"

namespace m3 {

class Board;

class ScreenFit : public Component {
 public:
  // Widgets the board keeps clear of, while they are active. In portrait
  // each takes the screen from its nearer end (top or bottom) to its far
  // edge; in landscape from its nearer side (left or right).
  std::vector<Ref<RectTransform>> keepClearOf;
  // Cells left free around the board.
  float margin = 0.2f;

  void OnActivate() override;
  // Points the camera so that the whole board, with its margin, fills as
  // much of the free part of the screen as it can, centred in it.
  void Fit();
  // The free part of the screen, in pixels (origin top left): the safe area
  // less what the widgets to keep clear of take.
  Rect FreeArea() const;

 private:
  Ref<Board> board_;
  Subscriptions subscriptions_;
};

}  // namespace m3
