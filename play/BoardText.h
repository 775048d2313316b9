#pragma once
// The board as text: rows from the top, cells separated by single spaces.
//   R G B        ordinary pieces by colour letter (B C G I M P O R T Y W)
//   R- R| R+     row, column and adjacent bombs of that colour
//   *            the colour bomb
//   @ @1         a collectible (@N: the level's N-th collectible template)
//   .            an empty cell        #   an obstacle tile
//   R:2 .:1      any cell on a breakable tile with that many hits left
//   [R] [G-]:2   a piece locked in a cage (the hits of a breakable tile follow)
#include <string>
#include <vector>

#include "shared/SharedTypes.h"
#include "platform/core/Result.h"

namespace m3::play {

struct CellText {
  enum class Kind { Empty, Obstacle, Piece, Bomb, Collectible };
  Kind kind = Kind::Empty;
  MatchValue color = MatchValue::None;
  BombType bomb = BombType::None;  // Which bomb, for Kind::Bomb (marks in kBombKinds).
  int collectible = -1;  // Template index of a collectible; -1 when not given.
  int breakable = -1;    // Hits left of a breakable tile; -1 for no breakable tile.
  bool caged = false;    // The piece is locked in a cage.
  friend bool operator==(const CellText&, const CellText&) = default;
};

struct BoardText {
  int width = 0;
  int height = 0;
  std::vector<CellText> cells;  // [x * height + y], y from the bottom row.
  CellText& at(int x, int y) { return cells[static_cast<size_t>(x * height + y)]; }
  const CellText& at(int x, int y) const { return cells[static_cast<size_t>(x * height + y)]; }
};

// Bad text answers one line ("row 2, cell 3: ...").
Result<BoardText> ParseBoardText(const std::string& text);
std::string FormatCell(const CellText& cell);
// One string per row, top row first.
std::vector<std::string> FormatRows(const BoardText& board);
std::string FormatBoardText(const BoardText& board);

char ColorLetter(MatchValue color);  // '?' for None.

}  // namespace m3::play
