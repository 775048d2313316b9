#include "pieces/GamePiece.h"

namespace m3 {

// Placeholders until the pieces' rules land.
void GamePiece::Init(Board*) {}
void GamePiece::SetCoordinates(int x, int y) {
  xIndex = x;
  yIndex = y;
}
void GamePiece::Move(int, int, float) {}
void GamePiece::ChangeColor(GamePiece*) {}
Routine GamePiece::MoveRoutine(Vec3, float) { co_return; }

}  // namespace m3
