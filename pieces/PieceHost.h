#pragma once
// What a piece and a tile ask of the board they stand on. The board sits
// above the pieces, so they know it only through this: a piece reports where
// its slide ended, a tile passes on the pointer that touched it.
#include "platform/core/Engine.h"

namespace m3 {

class GamePiece;
class Tile;

class PieceHost : public Component {
 public:
  // The piece's slide ended in cell (x, y).
  virtual void PlaceGamePiece(GamePiece* gamePiece, int x, int y) = 0;
  virtual void ClickTile(Tile* tile) = 0;
  virtual void DragToTile(Tile* tile) = 0;
  virtual void ReleaseTile() = 0;
};

}  // namespace m3
