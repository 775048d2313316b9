#include "pieces/Tile.h"

namespace m3 {

// Placeholders until the tiles' rules land.
void Tile::OnCreate() {}
void Tile::Init(int x, int y, Board*) {
  xIndex = x;
  yIndex = y;
}
void Tile::BreakTile() {}
void Tile::OnPointerDown() {}
void Tile::OnPointerEnter() {}
void Tile::OnPointerUp() {}
Routine Tile::BreakTileRoutine() { co_return; }

}  // namespace m3
