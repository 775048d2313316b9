// Finding lines. Every search is built on the one-direction run scan of the
// fill; a line through a cell is the union of the two halves through it, each
// at least two long, so a line is found from any cell near enough to both of
// its ends even though one scan stops short of the board's longer side.
#include <algorithm>

#include "board/Board.h"
#include "board/ColourGrid.h"

namespace m3 {

namespace {

// The line searches' longest run beyond a start, as the fill's scan has it.
int RunLimit(const Board& board) { return std::max(board.width, board.height) - 1; }

bool FitsGrid(const Board& board) {
  return board.allGamePieces.width() == board.width && board.allGamePieces.height() == board.height;
}

// The run from a cell straight on the piece grid, for a search of one cell,
// where copying the whole board's colours would cost more than it saves.
// Clears `exact` when a piece it passes is not in its own cell.
int RunOnGrid(const Board& board, int x, int y, int dx, int dy, bool& exact) {
  const GamePiece* start = board.allGamePieces.at(x, y).get();
  if (!start) return 0;
  if (start->xIndex != x || start->yIndex != y) exact = false;
  if (start->matchValue == MatchValue::None) return 1;
  const int limit = RunLimit(board);
  int n = 1;
  for (int i = 1; i < limit; ++i) {
    const int cx = x + i * dx, cy = y + i * dy;
    if (!board.IsWithinBounds(cx, cy)) break;
    const GamePiece* next = board.allGamePieces.at(cx, cy).get();
    if (!next || next->matchValue != start->matchValue) break;
    if (next->xIndex != cx || next->yIndex != cy) exact = false;
    ++n;
  }
  return n;
}

// The cells of one cell's line search (see ColourGrid::LineCells), read
// straight from the piece grid. False when the grid is not in order.
bool LineCellsOnGrid(const Board& board, int x, int y, int minLength, int* cells, int& count) {
  bool exact = true;
  auto half = [&](int dx, int dy) {
    const int n = RunOnGrid(board, x, y, dx, dy, exact);
    return n >= 2 ? n : 0;
  };
  auto length = [](int a, int b) { return a && b ? a + b - 1 : a + b; };
  auto index = [&](int cx, int cy) { return cx * board.height + cy; };
  count = 0;
  auto append = [&](int a, int b, int dx, int dy) {
    if (!a && !b) return;
    if (count == 0) cells[count++] = index(x, y);
    for (int i = 1; i < a; ++i) cells[count++] = index(x + i * dx, y + i * dy);
    for (int i = 1; i < b; ++i) cells[count++] = index(x - i * dx, y - i * dy);
  };
  const int right = half(1, 0), left = half(-1, 0);
  if (length(right, left) >= minLength) append(right, left, 1, 0);
  const int up = half(0, 1), down = half(0, -1);
  if (length(up, down) >= minLength) append(up, down, 0, 1);
  return exact;
}

// Room for the cells of one cell's lines: four half lines of at most
// `limit` cells each; larger boards take the slow walk.
constexpr int kMaxLineCells = 512;

}  // namespace

bool Board::HasMatchOnFill(int x, int y, int minLength) const {
  if (IsWithinBounds(x, y) && FitsGrid(*this)) {
    bool exact = true;
    const int left = RunOnGrid(*this, x, y, -1, 0, exact), down = RunOnGrid(*this, x, y, 0, -1, exact);
    if (exact) return left >= minLength || down >= minLength;
  }
  const auto left = FindMatches(x, y, {-1, 0}, minLength);
  const auto down = FindMatches(x, y, {0, -1}, minLength);
  return static_cast<int>(left.size()) >= minLength || static_cast<int>(down.size()) >= minLength;
}

PieceList Board::FindVerticalMatches(int startX, int startY, int minLength) const {
  const PieceList line = ListUnion(FindMatches(startX, startY, {0, 1}, 2), FindMatches(startX, startY, {0, -1}, 2));
  return static_cast<int>(line.size()) >= minLength ? line : PieceList{};
}

PieceList Board::FindHorizontalMatches(int startX, int startY, int minLength) const {
  const PieceList line = ListUnion(FindMatches(startX, startY, {1, 0}, 2), FindMatches(startX, startY, {-1, 0}, 2));
  return static_cast<int>(line.size()) >= minLength ? line : PieceList{};
}

PieceList Board::FindMatchesAt(int x, int y, int minLength) const {
  if (IsWithinBounds(x, y) && FitsGrid(*this) && 4 * RunLimit(*this) <= kMaxLineCells) {
    int cells[kMaxLineCells], count = 0;
    if (LineCellsOnGrid(*this, x, y, minLength, cells, count)) {
      PieceList out;
      if (count) out.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) out.push_back(allGamePieces.at(cells[i] / height, cells[i] % height));
      return out;
    }
  }
  return ListUnion(FindHorizontalMatches(x, y, minLength), FindVerticalMatches(x, y, minLength));
}

// Gathers the lines of several cells into one list in order of first finding,
// a piece once, on the colour copy; false where the copy cannot stand in.
namespace {
template <class Cells>
bool GatherLines(const Board& board, int minLength, const Cells& forEachCell, PieceList& out) {
  if (!FitsGrid(board)) return false;
  const ColourGrid colours(board.allGamePieces);
  const int limit = RunLimit(board);
  if (!colours.exact() || 4 * limit > kMaxLineCells) return false;
  // Most boards searched whole have no line at all.
  if (minLength >= 3 && !colours.HasRunOfThree()) return true;
  bool taken[ColourGrid::kMaxCells];
  std::fill_n(taken, board.width * board.height, false);
  int cells[kMaxLineCells];
  forEachCell([&](int x, int y) {
    if (!colours.Inside(x, y)) return;
    const int n = colours.LineCells(x, y, minLength, limit, cells);
    for (int i = 0; i < n; ++i) {
      const int c = cells[i];
      if (taken[c]) continue;
      taken[c] = true;
      out.push_back(board.allGamePieces.at(c / board.height, c % board.height));
    }
  });
  return true;
}
}  // namespace

PieceList Board::FindMatchesAt(const PieceList& gamePieces, int minLength) const {
  PieceList matches;
  const bool gathered = GatherLines(
      *this, minLength,
      [&](auto&& visit) {
        for (const auto& piece : gamePieces)
          if (const GamePiece* p = piece.get()) visit(p->xIndex, p->yIndex);
      },
      matches);
  if (gathered) return matches;
  matches.clear();
  for (const auto& piece : gamePieces) {
    if (!piece) continue;
    matches = ListUnion(matches, FindMatchesAt(piece->xIndex, piece->yIndex, minLength));
  }
  return matches;
}

PieceList Board::FindAllMatches() const {
  PieceList matches;
  const bool gathered = GatherLines(
      *this, 3,
      [&](auto&& visit) {
        for (int x = 0; x < width; ++x)
          for (int y = 0; y < height; ++y) visit(x, y);
      },
      matches);
  if (gathered) return matches;
  matches.clear();
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) matches = ListUnion(matches, FindMatchesAt(x, y, 3));
  return matches;
}

PieceList Board::FindAllMatchValue(MatchValue matchValue) const {
  PieceList found;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const Ref<GamePiece>& piece = allGamePieces.at(x, y);
      if (piece && piece->matchValue == matchValue) found.push_back(piece);
    }
  return found;
}

MatchValue Board::FindMatchValue(const PieceList& gamePieces) {
  for (const auto& piece : gamePieces)
    if (piece) return piece->matchValue;
  return MatchValue::None;
}

Prefab Board::FindGamePieceByMatchValue(const std::vector<Prefab>& gamePiecePrefabs, MatchValue matchValue) {
  if (matchValue == MatchValue::None) return Prefab();
  for (const Prefab& prefab : gamePiecePrefabs) {
    if (!prefab) continue;
    const auto* piece = prefab->GetComponent<GamePiece>();
    if (piece && piece->matchValue == matchValue) return prefab;
  }
  return Prefab();
}

bool Board::IsCornerMatch(const PieceList& gamePieces) {
  const GamePiece* reference = nullptr;
  bool vertical = false, horizontal = false;
  for (const auto& entry : gamePieces) {
    const GamePiece* piece = entry.get();
    if (!piece) continue;
    if (!reference) {
      reference = piece;
      continue;
    }
    vertical |= piece->xIndex == reference->xIndex && piece->yIndex != reference->yIndex;
    horizontal |= piece->xIndex != reference->xIndex && piece->yIndex == reference->yIndex;
  }
  return vertical && horizontal;
}

}  // namespace m3
