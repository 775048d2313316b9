#pragma once
#include "board/Board.h"

namespace m3 {

// What single-step tests set on the board by hand, past its public face.
struct BoardProbe {
  static void SetInputEnabled(Board& board, bool on) { board.playerInputEnabled = on; }
  static void SetRefilling(Board& board, bool on) { board.isRefilling = on; }
};

}  // namespace m3
