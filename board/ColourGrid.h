#pragma once
// A flat copy of the board's colours, for searches that look at many cells:
// the line search over the whole board, the deadlock test and the bot's look
// at every swap. Reading a colour here is one byte; reading it through the
// piece grid is a liveness test and a jump to the piece.
//
// The searches answer the same lists, in the same order, as the walks over
// piece references that they stand in for, because a piece is known by its
// cell: the copy is only taken as `exact` when every piece on the grid sits in
// the cell that it names as its own, so no piece appears in two cells. Where
// that does not hold (a shuffle puts pieces down before it renumbers them), or
// the board is too large for the fixed buffers, callers take the slow walk.
#include <cstdint>

#include "board/Board.h"

namespace m3 {

class ColourGrid {
 public:
  static constexpr int kMaxCells = 4096;
  static constexpr uint8_t kEmpty = 0xff;  // No live piece in the cell.

  // Copies the colours of the grid's live pieces.
  explicit ColourGrid(const Grid<Ref<GamePiece>>& pieces) : width_(pieces.width()), height_(pieces.height()) {
    if (width_ * height_ > kMaxCells || width_ <= 0 || height_ <= 0) {
      exact_ = false;
      return;
    }
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y) {
        const GamePiece* p = pieces.at(x, y).get();
        if (!p) {
          colour_[Index(x, y)] = kEmpty;
          continue;
        }
        if (p->xIndex != x || p->yIndex != y) exact_ = false;
        colour_[Index(x, y)] = static_cast<uint8_t>(p->matchValue);
      }
  }

  // Every cell empty, for a caller that keeps colours of its own (the search
  // bot's rules-only board) and fills them in.
  ColourGrid(int width, int height) : width_(width), height_(height) {
    if (width_ * height_ > kMaxCells || width_ <= 0 || height_ <= 0) {
      exact_ = false;
      return;
    }
    for (int i = 0; i < width_ * height_; ++i) colour_[i] = kEmpty;
  }

  bool exact() const { return exact_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  int Index(int x, int y) const { return x * height_ + y; }
  uint8_t at(int x, int y) const { return colour_[Index(x, y)]; }
  uint8_t& at(int x, int y) { return colour_[Index(x, y)]; }

  // The length of the one-colour run from a cell, start included, as the fill's
  // run scan counts it: at most `limit - 1` cells beyond the start, and a
  // piece without a colour runs alone. 0 for an empty cell.
  int Run(int x, int y, int dx, int dy, int limit) const {
    const uint8_t start = at(x, y);
    if (start == kEmpty) return 0;
    if (start == static_cast<uint8_t>(MatchValue::None)) return 1;
    int n = 1;
    for (int i = 1; i < limit; ++i) {
      const int cx = x + i * dx, cy = y + i * dy;
      if (!Inside(cx, cy) || at(cx, cy) != start) break;
      ++n;
    }
    return n;
  }

  // The cells of the line through (x, y) that the cell's line search finds
  // with minLength, in its order: the horizontal line (right half, then left)
  // and then the vertical (up, then down), the shared start cell once.
  // Answers the count written to `cells` (room for 4 * limit is enough).
  int LineCells(int x, int y, int minLength, int limit, int* cells) const {
    int n = 0;
    const int right = Half(x, y, 1, 0, limit), left = Half(x, y, -1, 0, limit);
    if (LineLength(right, left) >= minLength) n = Append(cells, n, x, y, right, left, 1, 0);
    const int up = Half(x, y, 0, 1, limit), down = Half(x, y, 0, -1, limit);
    if (LineLength(up, down) >= minLength) {
      if (n == 0)
        n = Append(cells, n, x, y, up, down, 0, 1);
      else
        n = Append(cells, n, x, y, up, down, 0, 1, true);
    }
    return n;
  }

  // Whether three cells in a row or column share a colour (None is no
  // colour). Without such a run no cell's line search can find a line of
  // three or more, whatever its limit; with one, the search from its second
  // cell does (halves of two fit any limit of two or more).
  bool HasRunOfThree() const {
    constexpr auto kNone = static_cast<uint8_t>(MatchValue::None);
    auto same3 = [&](int a, int b, int c) {
      return colour_[a] != kEmpty && colour_[a] != kNone && colour_[a] == colour_[b] && colour_[a] == colour_[c];
    };
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y + 2 < height_; ++y)
        if (same3(Index(x, y), Index(x, y + 1), Index(x, y + 2))) return true;
    for (int x = 0; x + 2 < width_; ++x)
      for (int y = 0; y < height_; ++y)
        if (same3(Index(x, y), Index(x + 1, y), Index(x + 2, y))) return true;
    return false;
  }

  // Whether the cell's line search with minLength finds anything.
  bool HasLine(int x, int y, int minLength, int limit) const {
    return LineLength(Half(x, y, 1, 0, limit), Half(x, y, -1, 0, limit)) >= minLength ||
           LineLength(Half(x, y, 0, 1, limit), Half(x, y, 0, -1, limit)) >= minLength;
  }

 private:
  // A half line counts when it is at least two long.
  int Half(int x, int y, int dx, int dy, int limit) const {
    const int n = Run(x, y, dx, dy, limit);
    return n >= 2 ? n : 0;
  }
  static int LineLength(int a, int b) { return a && b ? a + b - 1 : a + b; }
  int Append(int* cells, int n, int x, int y, int a, int b, int dx, int dy, bool skipStart = false) const {
    if (a || b)
      if (!skipStart) cells[n++] = Index(x, y);
    for (int i = 1; i < a; ++i) cells[n++] = Index(x + i * dx, y + i * dy);
    for (int i = 1; i < b; ++i) cells[n++] = Index(x - i * dx, y - i * dy);
    return n;
  }

  int width_, height_;
  bool exact_ = true;
  uint8_t colour_[kMaxCells];
};

}  // namespace m3
