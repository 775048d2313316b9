/*
 * Forwards calls from tests to single steps of a Board, so that a test can set up, search or clear
 * without running a whole swap. It holds no state: the caller passes the board, except where the
 * step is static and works on its arguments alone. Default arguments are spelled out here and
 * handed on explicitly, so a default changed in Board does not reach calls made through this
 * struct.
 */
#pragma once
#include <vector>

#include "board/Board.h"

namespace m3 {

// What single-step tests do to the board past its public face: set its flags
// by hand, and take one of its own steps at a time.
struct BoardProbe {
  // Writes the flag and nothing else, so a test can make the board refuse input with no resolution
  // running.
  static void SetInputEnabled(Board& board, bool on) { board.playerInputEnabled = on; }
  static void SetRefilling(Board& board, bool on) { board.isRefilling = on; }

  // Setup and fill.
  static void MakeTile(Board& board, const Prefab& prefab, int x, int y, int z = 0) { board.MakeTile(prefab, x, y, z); }
  // With the defaults the piece gets no false offset and a move time of 0.1.
  static void MakeGamePiece(Board& board, GameObject* piece, int x, int y, int falseYOffset = 0, float moveTime = 0.1f) {
    board.MakeGamePiece(piece, x, y, falseYOffset, moveTime);
  }
  static void SetupTiles(Board& board) { board.SetupTiles(); }
  static Prefab GetRandomGamePiece(Board& board) { return board.GetRandomGamePiece(); }
  static GamePiece* FillRandomGamePieceAt(Board& board, int x, int y) { return board.FillRandomGamePieceAt(x, y); }
  static PieceList FindCollectiblesAt(const Board& board, int row, bool clearedAtBottomOnly) {
    return board.FindCollectiblesAt(row, clearedAtBottomOnly);
  }

  // Match finding.
  static PieceList FindMatches(const Board& board, int x, int y, Vec2 direction, int minLength = 3) {
    return board.FindMatches(x, y, direction, minLength);
  }
  static PieceList FindVerticalMatches(const Board& board, int x, int y, int minLength = 3) {
    return board.FindVerticalMatches(x, y, minLength);
  }
  static PieceList FindHorizontalMatches(const Board& board, int x, int y, int minLength = 3) {
    return board.FindHorizontalMatches(x, y, minLength);
  }
  static MatchValue FindMatchValue(const PieceList& pieces) { return Board::FindMatchValue(pieces); }
  static Prefab FindGamePieceByMatchValue(const std::vector<Prefab>& prefabs, MatchValue value) {
    return Board::FindGamePieceByMatchValue(prefabs, value);
  }
  static bool IsCornerMatch(const PieceList& pieces) { return Board::IsCornerMatch(pieces); }

  // Clearing.
  static void BreakTileAt(Board& board, int x, int y) { board.BreakTileAt(x, y); }
  // Overload for a list of pieces instead of a single cell.
  static void BreakTileAt(Board& board, const PieceList& pieces) { board.BreakTileAt(pieces); }
  static PieceList GetRowPieces(const Board& board, int row) { return board.GetRowPieces(row); }
  static PieceList GetColumnPieces(const Board& board, int column) { return board.GetColumnPieces(column); }
  static PieceList GetAdjacentPieces(const Board& board, int x, int y, int offset = 1) {
    return board.GetAdjacentPieces(x, y, offset);
  }
};

}  // namespace m3
