#include "board/BoardShuffler.h"

#include <utility>

namespace m3 {

PieceList BoardShuffler::RemoveNormalPieces(PieceGrid& allPieces) {
  PieceList normal;
  // A caged piece stays in its cell.
  const Board* board = GetComponent<Board>();
  for (int x = 0; x < allPieces.width(); ++x)
    for (int y = 0; y < allPieces.height(); ++y) {
      Ref<GamePiece>& entry = allPieces.at(x, y);
      if (!entry || ComponentCast<Bomb>(entry.get()) || ComponentCast<Collectible>(entry.get()) ||
          (board && board->IsCagedAt(x, y)))
        continue;
      normal.push_back(entry);
      entry = nullptr;
    }
  return normal;
}

void BoardShuffler::ShuffleList(PieceList& piecesToShuffle) {
  const int n = static_cast<int>(piecesToShuffle.size());
  for (int i = 0; i < n - 1; ++i) {
    const int r = engine().random().Range(i, n);
    if (r != i) std::swap(piecesToShuffle[static_cast<size_t>(i)], piecesToShuffle[static_cast<size_t>(r)]);
  }
}

void BoardShuffler::MovePieces(const PieceGrid& allPieces, float swapTime) {
  for (int x = 0; x < allPieces.width(); ++x)
    for (int y = 0; y < allPieces.height(); ++y)
      if (GamePiece* piece = allPieces.at(x, y).get()) piece->Move(x, y, swapTime);
}

}  // namespace m3

// --- The board's side of the shuffle -------------------------------------------

namespace m3 {

void Board::ShuffleBoard() {
  // A swap under way owns its two pieces until its resolution has ended.
  if (!playerInputEnabled || isSwapping || isShuffling) return;
  StartRoutine(*this, ShuffleBoardRoutine());
}

Routine Board::ShuffleBoardRoutine(bool testsDeadlock) {
  shuffleResolution = {};
  isShuffling = true;
  PieceList allPieces;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) allPieces.push_back(allGamePieces.at(x, y));
  // A piece that has visibly landed may still be one pass short of entering
  // its cell; it would ignore the shuffle's move order.
  while (!IsCollapsed(allPieces) || AnyMoving(allPieces)) co_await NextFrame();
  if (!boardShuffler || !IsSetUp()) {
    isShuffling = false;
    co_return;
  }
  PieceList normalPieces = boardShuffler->RemoveNormalPieces(allGamePieces);
  boardShuffler->ShuffleList(normalPieces);
  FillBoardFromList(normalPieces);
  boardShuffler->MovePieces(allGamePieces, swapTime);
  // The pieces record their new cells only as they arrive, and the clear of a
  // match goes by the recorded cells: so the matches are cleared once every
  // piece has landed.
  PieceList moved;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) moved.push_back(allGamePieces.at(x, y));
  while (AnyMoving(moved)) co_await NextFrame();
  isShuffling = false;
  shuffleResolution = ClearAndRefillBoard(FindAllMatches(), testsDeadlock);
}

}  // namespace m3
