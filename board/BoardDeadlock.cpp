/*
 * Decides whether one swap can still complete a line, and can name such a swap. IsDeadlocked picks
 * one of three searches: trial swaps on a board with cages, near-miss windows over a colour copy
 * when that copy is exact and the window fits, or the same windows over the pieces themselves. If
 * the search finds nothing, two neighbouring bombs that combine still count as a move. FindMove
 * uses the trial swaps or the piece windows and hands back the two pieces. The searches only read
 * the piece grid; trial swaps are made on a copy.
 */
#include "board/BoardDeadlock.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "board/ColourGrid.h"

namespace m3 {

namespace {
bool Inside(const BoardDeadlock::PieceGrid& grid, int x, int y) {
  return x >= 0 && x < grid.width() && y >= 0 && y < grid.height();
}
}  // namespace

// A list shorter than listLength tells the caller that the window has a gap or leaves the board,
// which is why callers compare its size before trusting a near miss.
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

// Groups the pieces by colour in order of first occurrence, and each later group that is large
// enough replaces the result. With three pieces and a minimum of two, at most one group qualifies;
// with two pieces and a minimum of one, blue then red gives red. Empty if no group is large
// enough.
PieceList BoardDeadlock::GetMinimumMatches(const PieceList& gamePieces, int minForMatch) {
  std::vector<std::pair<MatchValue, PieceList>> groups;
  for (const auto& piece : gamePieces) {
    if (!piece) continue;
    PieceList* group = nullptr;
    for (auto& [value, members] : groups)
      if (value == piece->matchValue) group = &members;
    // The pointer into groups is used at once and looked up again for the next piece, because a
    // later emplace_back may move the groups.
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
    // Empty cells are left out, so callers may read a neighbour's matchValue without a null test.
    if (piece && !ListContains(neighbours, piece)) neighbours.push_back(piece);
  }
  return neighbours;
}

// For red, blue, red the pair is the two reds and the odd piece is blue; a red above or below the
// blue brings the count to three. A window already of one colour also answers true, since its
// count reaches listLength without a neighbour. WindowHasMove applies the same rule to colours, so
// a change here belongs there too.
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

namespace {

// Size of WindowHasMove's fixed arrays. IsDeadlocked sends longer windows to HasMoveAt, which has
// no such limit.
constexpr int kMaxWindow = 32;

// HasMoveAt on the colour copy, where a piece is known by its cell.
bool WindowHasMove(const ColourGrid& colours, int x, int y, int listLength, bool checkRow) {
  // The window's pieces, in order.
  int cells[kMaxWindow];
  uint8_t colour[kMaxWindow] = {};
  int n = 0;
  for (int i = 0; i < listLength; ++i) {
    const int cx = checkRow ? x + i : x, cy = checkRow ? y : y + i;
    if (!colours.Inside(cx, cy) || colours.at(cx, cy) == ColourGrid::kEmpty) continue;
    cells[n] = colours.Index(cx, cy);
    colour[n++] = colours.at(cx, cy);
  }
  // The last colour, in order of first occurrence, with listLength - 1 or more.
  constexpr auto kNone = static_cast<uint8_t>(MatchValue::None);
  uint8_t best = ColourGrid::kEmpty;
  int bestCount = 0;
  for (int i = 0; i < n; ++i) {
    bool first = true;
    // A colour seen earlier in the window was counted at its first cell, so repeats are skipped.
    for (int j = 0; j < i; ++j) first &= colour[j] != colour[i];
    if (!first) continue;
    int count = 0;
    for (int j = i; j < n; ++j) count += colour[j] == colour[i];
    if (count >= listLength - 1 && colour[i] != kNone) {
      best = colour[i];
      bestCount = count;
    }
  }
  // A window with an empty or outside cell has n below listLength, so it skips this step and
  // bestCount cannot reach listLength.
  if (n == listLength && bestCount == listLength - 1) {
    int odd = -1;
    for (int i = 0; i < n && odd < 0; ++i)
      if (colour[i] != best) odd = cells[i];
    if (odd >= 0) {
      // Cell numbers run up each column in turn: with a height of 9, cell 21 is x = 2, y = 3.
      const int ox = odd / colours.height(), oy = odd % colours.height();
      const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
      for (const auto& d : offsets) {
        const int nx = ox + d[0], ny = oy + d[1];
        if (!colours.Inside(nx, ny) || colours.at(nx, ny) != best) continue;
        bool inWindow = false;
        // Skips the pair's own cells: in red, blue, red along a row, the blue's left and right
        // neighbours are already in bestCount.
        for (int i = 0; i < n; ++i) inWindow |= cells[i] == colours.Index(nx, ny) && colour[i] == best;
        if (!inWindow) ++bestCount;
      }
    }
  }
  return bestCount >= listLength;
}

}  // namespace

// Each cell starts a row window and a column window. Those that run over the right or top edge
// come up short and answer false, so the loops need no tighter bounds.
bool BoardDeadlock::HasMoveOnColours(const ColourGrid& colours, int listLength) {
  // The test of a window has no effects, so the first move found answers.
  for (int x = 0; x < colours.width(); ++x)
    for (int y = 0; y < colours.height(); ++y)
      if (WindowHasMove(colours, x, y, listLength, true) || WindowHasMove(colours, x, y, listLength, false))
        return true;
  return false;
}

bool BoardDeadlock::IsDeadlocked(const PieceGrid& allPieces, int listLength) {
  bool deadlocked = true;
  const ColourGrid colours(allPieces);
  const Board* board = GetComponent<Board>();
  if (board && board->HasCages()) {
    // Filled by the search but not used here; only its answer matters.
    Ref<GamePiece> first, second;
    deadlocked = !FindFreeSwap(allPieces, *board, first, second, listLength);
  } else if (colours.exact() && listLength >= 2 && listLength <= kMaxWindow) {
    deadlocked = !HasMoveOnColours(colours, listLength);
  } else {
    for (int x = 0; x < allPieces.width(); ++x)
      for (int y = 0; y < allPieces.height(); ++y)
        if (HasMoveAt(allPieces, x, y, listLength, true) || HasMoveAt(allPieces, x, y, listLength, false))
          deadlocked = false;
  }
  // A combo can only turn a deadlock into a move, so this scan is skipped once a line move is
  // known.
  if (deadlocked) deadlocked = !HasComboSwap(allPieces);
  if (deadlocked) engine().log().Message("Board is deadlocked!");
  return deadlocked;
}

// Looking only right and up from each cell visits each neighbouring pair once. A caged bomb cannot
// be swapped, so either cage rules the pair out.
bool BoardDeadlock::HasComboSwap(const PieceGrid& allPieces) const {
  const Board* board = GetComponent<Board>();
  if (!board || !board->bombCombos) return false;
  for (int x = 0; x < allPieces.width(); ++x)
    for (int y = 0; y < allPieces.height(); ++y)
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}})
        if (Inside(allPieces, x + dx, y + dy) && !board->IsCagedAt(x, y) && !board->IsCagedAt(x + dx, y + dy) &&
            board->ComboOf(allPieces.at(x, y).get(), allPieces.at(x + dx, y + dy).get()) != ComboKind::None)
          return true;
  return false;
}

// Every swap of two free neighbours, tried on a copy of the colours: the
// near-miss search cannot tell which of its pieces may move.
bool BoardDeadlock::FindFreeSwap(const PieceGrid& allPieces, const Board& board, Ref<GamePiece>& first,
                                 Ref<GamePiece>& second, int listLength) const {
  ColourGrid colours(allPieces);
  // The greatest distance between two cells of one row or column: 8 on a board of 7 by 9.
  const int limit = std::max(allPieces.width(), allPieces.height()) - 1;
  for (int x = 0; x < allPieces.width(); ++x)
    for (int y = 0; y < allPieces.height(); ++y)
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        const int x2 = x + dx, y2 = y + dy;
        // Both cells must hold a piece; a swap with an empty cell is not a move.
        if (!Inside(allPieces, x2, y2) || !allPieces.at(x, y) || !allPieces.at(x2, y2) || board.IsCagedAt(x, y) ||
            board.IsCagedAt(x2, y2))
          continue;
        std::swap(colours.at(x, y), colours.at(x2, y2));
        // Either of the two exchanged colours may complete a line, so both cells are tested.
        const bool makes = colours.HasLine(x, y, listLength, limit) || colours.HasLine(x2, y2, listLength, limit);
        // The copy is restored before the result is used, so the next pair is tried on the real
        // layout.
        std::swap(colours.at(x, y), colours.at(x2, y2));
        if (makes) {
          first = allPieces.at(x, y);
          second = allPieces.at(x2, y2);
          return true;
        }
      }
  return false;
}

// Take a column with red at (2, 4) and (2, 5), blue at (2, 6) and another red at (3, 6): first
// becomes the blue, second the red at (3, 6), and swapping them completes the column. Both
// references are left untouched when the answer is false. Bomb combos are not searched, so false
// alone does not prove a deadlock.
bool BoardDeadlock::FindMove(const PieceGrid& allPieces, Ref<GamePiece>& first, Ref<GamePiece>& second,
                             int listLength) const {
  if (const Board* board = GetComponent<Board>(); board && board->HasCages())
    return FindFreeSwap(allPieces, *board, first, second, listLength);
  for (int x = 0; x < allPieces.width(); ++x)
    for (int y = 0; y < allPieces.height(); ++y)
      for (const bool checkRow : {true, false}) {
        const PieceList pieces = GetRowOrColumnList(allPieces, x, y, listLength, checkRow);
        const PieceList matches = GetMinimumMatches(pieces, listLength - 1);
        // Exactly one piece must differ, so a window already of one colour is passed over here,
        // although HasMoveAt counts it.
        if (static_cast<int>(pieces.size()) != listLength || static_cast<int>(matches.size()) != listLength - 1)
          continue;
        const GamePiece* odd = nullptr;
        for (const auto& piece : pieces)
          if (!ListContains(matches, piece)) odd = piece.get();
        if (!odd) continue;
        for (const auto& candidate : ListDifference(GetNeighbours(allPieces, odd->xIndex, odd->yIndex), matches))
          if (candidate->matchValue == matches.front()->matchValue) {
            first = const_cast<GamePiece*>(odd);
            second = candidate;
            return true;
          }
      }
  return false;
}

}  // namespace m3

namespace m3 {

// The answer is dropped, so the only effect is the log message; no shuffle starts from here.
void Board::TestDeadlock() {
  if (boardDeadlock) boardDeadlock->IsDeadlocked(allGamePieces, 3);
}

}  // namespace m3
