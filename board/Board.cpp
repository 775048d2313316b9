#include "board/Board.h"

namespace m3 {

// Placeholders until the board's rules land.
void Board::OnActivate() {}
void Board::SetupBoard() {}
void Board::PlaceGamePiece(GamePiece*, int, int) {}
void Board::ClickTile(Tile*) {}
void Board::DragToTile(Tile*) {}
void Board::ReleaseTile() {}
void Board::ShuffleBoard() {}
void Board::TestDeadlock() {}

}  // namespace m3
