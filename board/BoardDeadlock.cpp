#include "board/BoardDeadlock.h"

#include <vector>

namespace m3 {

namespace {
bool Inside(const BoardDeadlock::PieceGrid& grid, int x, int y) {
  return x >= 0 && x < grid.width() && y >= 0 && y < grid.height();
}
}  // namespace

PieceList BoardDeadlock::GetRowOrColumnList(const PieceGrid& allPieces, int x, int y, int listLength,
                                            bool checkRow) const {
  PieceList pieces;
  for (int i = 0; i < listLength; ++i) {
    const int cx = checkRow ? x + i : x, cy = checkRow ? y : y + i;
    if (!Inside(allPieces, cx, cy)) continue;
    if (const auto& piece = allPieces.at(cx, cy)) pieces.push_back(piece);
  }
  return pieces;
}

PieceList BoardDeadlock::GetMinimumMatches(const PieceList& gamePieces, int minForMatch) {
  std::vector<std::pair<MatchValue, PieceList>> groups;
  for (const auto& piece : gamePieces) {
    if (!piece) continue;
    PieceList* group = nullptr;
    for (auto& [value, members] : groups)
      if (value == piece->matchValue) group = &members;
    if (!group) group = &groups.emplace_back(piece->matchValue, PieceList{}).second;
    group->push_back(piece);
  }
  PieceList result;
  for (const auto& [value, members] : groups)
    if (static_cast<int>(members.size()) >= minForMatch && value != MatchValue::None) result = members;
  return result;
}

PieceList BoardDeadlock::GetNeighbours(const PieceGrid& allPieces, int x, int y) const {
  const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
  PieceList neighbours;
  for (const auto& d : offsets) {
    const int nx = x + d[0], ny = y + d[1];
    if (!Inside(allPieces, nx, ny)) continue;
    const auto& piece = allPieces.at(nx, ny);
    if (piece && !ListContains(neighbours, piece)) neighbours.push_back(piece);
  }
  return neighbours;
}

bool BoardDeadlock::HasMoveAt(const PieceGrid& allPieces, int x, int y, int listLength, bool checkRow) const {
  const PieceList pieces = GetRowOrColumnList(allPieces, x, y, listLength, checkRow);
  PieceList matches = GetMinimumMatches(pieces, listLength - 1);
  if (static_cast<int>(pieces.size()) == listLength && static_cast<int>(matches.size()) == listLength - 1) {
    const GamePiece* odd = nullptr;
    for (const auto& piece : pieces)
      if (!ListContains(matches, piece)) {
        odd = piece.get();
        break;
      }
    if (odd) {
      // The pair itself lies next to the odd piece too; it is not counted twice.
      const PieceList candidates = ListDifference(GetNeighbours(allPieces, odd->xIndex, odd->yIndex), matches);
      PieceList kept;
      for (const auto& candidate : candidates)
        if (candidate->matchValue == matches.front()->matchValue) kept.push_back(candidate);
      matches = ListUnion(matches, kept);
    }
  }
  return static_cast<int>(matches.size()) >= listLength;
}

bool BoardDeadlock::IsDeadlocked(const PieceGrid& allPieces, int listLength) {
  bool deadlocked = true;
  // Every cell is examined, even after a move has been found.
  for (int x = 0; x < allPieces.width(); ++x)
    for (int y = 0; y < allPieces.height(); ++y)
      if (HasMoveAt(allPieces, x, y, listLength, true) || HasMoveAt(allPieces, x, y, listLength, false))
        deadlocked = false;
  if (deadlocked) engine().log().Message("Board is deadlocked!");
  return deadlocked;
}

}  // namespace m3

namespace m3 {

void Board::TestDeadlock() {
  if (boardDeadlock) boardDeadlock->IsDeadlocked(allGamePieces, 3);
}

}  // namespace m3
