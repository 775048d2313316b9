#pragma once
#include "board/Board.h"
#include "board/PieceList.h"
#include "platform/core/Engine.h"

namespace m3 {

class ColourGrid;

// Answers whether any single swap on the board can still complete a line. It
// looks for near misses: a short window of a row or column in which all but
// one piece share a colour, and a neighbour of the odd piece in that colour.
class BoardDeadlock : public Component {
 public:
  using PieceGrid = Grid<Ref<GamePiece>>;

  // Logs "Board is deadlocked!" when it answers true.
  bool IsDeadlocked(const PieceGrid& allPieces, int listLength = 3);
  // What IsDeadlocked's search finds on an exact colour copy: whether any
  // window holds a move. Logs nothing.
  static bool HasMoveOnColours(const ColourGrid& colours, int listLength = 3);
  bool HasMoveAt(const PieceGrid& allPieces, int x, int y, int listLength = 3, bool checkRow = true) const;
  // The pieces of the window of listLength cells from (x, y) to the right
  // (checkRow) or upward; empty and outside cells are skipped.
  PieceList GetRowOrColumnList(const PieceGrid& allPieces, int x, int y, int listLength = 3,
                               bool checkRow = true) const;
  // The last colour group, in order of first occurrence, with at least
  // minForMatch pieces and a colour other than None.
  static PieceList GetMinimumMatches(const PieceList& gamePieces, int minForMatch = 2);
  // The first swap, in the order of IsDeadlocked's search, that this test
  // counts as a move: the odd piece of a near miss and the neighbour that
  // completes it. Logs nothing. False on a deadlocked board.
  bool FindMove(const PieceGrid& allPieces, Ref<GamePiece>& first, Ref<GamePiece>& second,
                int listLength = 3) const;
  // The first swap of two free (uncaged) neighbours that makes a line: the
  // test of a board with cages, where the near-miss search would count moves
  // of locked pieces.
  bool FindFreeSwap(const PieceGrid& allPieces, const Board& board, Ref<GamePiece>& first, Ref<GamePiece>& second,
                    int listLength = 3) const;
  // Two neighbouring bombs that go off together when swapped (on a board
  // with bombCombos): a move the near-miss search does not see.
  bool HasComboSwap(const PieceGrid& allPieces) const;
  // Left, right, up, down.
  PieceList GetNeighbours(const PieceGrid& allPieces, int x, int y) const;
};

}  // namespace m3
