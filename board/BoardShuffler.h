#pragma once
#include "board/Board.h"
#include "board/PieceList.h"
#include "platform/core/Engine.h"

namespace m3 {

// The steps of a shuffle that work on the grid and on a list of pieces. Bombs
// and collectibles keep their cells; only ordinary pieces change places.
class BoardShuffler : public Component {
 public:
  using PieceGrid = Grid<Ref<GamePiece>>;

  // Takes the ordinary pieces out of the grid, x outer and y inner. They keep
  // their objects, positions and recorded cells.
  PieceList RemoveNormalPieces(PieceGrid& allPieces);
  // Forward Fisher-Yates with the game's generator.
  void ShuffleList(PieceList& piecesToShuffle);
  // Orders every piece of the grid to its cell.
  void MovePieces(const PieceGrid& allPieces, float swapTime);
};

}  // namespace m3
