// The resolution: what the board does between a successful swap and the
// moment the player may move again.
//
// Clearing passes nest: a cascade found after a collapse is cleared by a
// nested routine, at one more multiplier, and the outer one goes on only when
// that has finished all its own cascades. A deadlock shuffle starts a
// resolution of its own; the two overlap, so input comes back only when the
// last running resolution ends, and the one that shuffled waits for the other
// before its own final refill, so two of them never move pieces at once. The
// shuffle's resolution never shuffles itself: the one that waits for it tests
// again, and gives the board up after three shuffles in a row without a move.
#include <algorithm>
#include <string>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "fx/ParticleManager.h"
#include "fx/SoundManager.h"
#include "shared/GameEvents.h"

namespace m3 {

namespace {
constexpr float kShuffleDelay = 1.0f;
constexpr float kArrivedTolerance = 0.001f;
constexpr int kMaxFruitlessShuffles = 3;
}  // namespace

PieceList Board::CollapseColumn(int column, float collapseTime) {
  PieceList moved;
  if (column < 0 || column >= width) return moved;
  for (int y = 0; y < height - 1; ++y) {
    if (allGamePieces.at(column, y) || IsObstacleAt(column, y)) continue;
    for (int above = y + 1; above < height; ++above) {
      GamePiece* piece = allGamePieces.at(column, above).get();
      // A caged piece stays put; the pieces above fall past it.
      if (!piece || IsCagedAt(column, above)) continue;
      // The grid and the piece's cell change now; the piece follows.
      allGamePieces.at(column, y) = piece;
      allGamePieces.at(column, above) = nullptr;
      piece->SetCoordinates(column, y);
      piece->Move(column, y, collapseTime * static_cast<float>(above - y));
      if (!ListContains(moved, piece)) moved.emplace_back(piece);
      break;
    }
  }
  return moved;
}

PieceList Board::CollapseColumn(const std::vector<int>& columnsToCollapse) {
  PieceList moved;
  for (int column : columnsToCollapse) moved = ListUnion(moved, CollapseColumn(column, rowFallTime));
  return moved;
}

std::vector<int> Board::GetColumns(const PieceList& gamePieces) const {
  std::vector<int> columns;
  for (const auto& piece : gamePieces)
    if (piece && std::find(columns.begin(), columns.end(), piece->xIndex) == columns.end())
      columns.push_back(piece->xIndex);
  return columns;
}

bool Board::IsCollapsed(const PieceList& gamePieces) const {
  // One-sided: pieces only ever fall down or slide in from the right.
  for (const auto& piece : gamePieces) {
    if (!piece) continue;
    const Vec3 p = piece->gameObject().position();
    if (p.x - static_cast<float>(piece->xIndex) > kArrivedTolerance ||
        p.y - static_cast<float>(piece->yIndex) > kArrivedTolerance)
      return false;
  }
  return true;
}

std::vector<int> Board::ClearingPass(PieceList& gamePieces) {
  // A bomb reached by a matched bomb's blast fires too; one reached only by
  // that second blast is cleared without firing.
  gamePieces = ListUnion(gamePieces, GetBombedPieces(gamePieces));
  PieceList bombedPieces = GetBombedPieces(gamePieces);
  // The bombs that go off: those of the list so far, whose areas are in (a
  // caged bomb never fires).
  bool bigBlast = false;
  if (particleManager)
    for (const auto& entry : gamePieces)
      if (const auto* bomb = ComponentCast<const Bomb>(entry.get()); bomb && bomb->bombType != BombType::None &&
          !IsCagedAt(bomb->xIndex, bomb->yIndex)) {
        particleManager->BombFiredFXAt(bomb->bombType, bomb->xIndex, bomb->yIndex, width, height);
        bigBlast = bigBlast || bomb->bombType == BombType::Adjacent || bomb->bombType == BombType::Color;
      }
  gamePieces = ListUnion(gamePieces, bombedPieces);

  PieceList collected =
      ListUnion(FindCollectiblesAt(0, true), ListIntersection(gamePieces, FindAllCollectibles()));
  // A caged piece stays, and its cage breaks instead.
  PieceList caged;
  if (HasCages()) {
    for (const auto& entry : ListUnion(gamePieces, collected))
      if (entry && IsCagedAt(entry->xIndex, entry->yIndex)) caged.push_back(entry);
    if (!caged.empty()) {
      gamePieces = ListDifference(gamePieces, caged);
      collected = ListDifference(collected, caged);
    }
  }
  collectibleCount -= static_cast<int>(collected.size());
  gamePieces = ListUnion(gamePieces, collected);

  const std::vector<int> columnsToCollapse = GetColumns(gamePieces);
  FireCombo(bombedPieces);
  ClearPieceAt(gamePieces, bombedPieces);
  if (particleManager) particleManager->ClearingPassDone(static_cast<int>(gamePieces.size()), bigBlast);
  BreakTileAt(gamePieces);
  if (clickedTileBomb) {
    ActivateBomb(clickedTileBomb.get());
    clickedTileBomb = nullptr;
  }
  if (targetTileBomb) {
    ActivateBomb(targetTileBomb.get());
    targetTileBomb = nullptr;
  }
  spentBombs_.clear();
  for (const auto& piece : caged) BreakCageAt(piece->xIndex, piece->yIndex);
  return columnsToCollapse;
}

Routine Board::RefillRoutine() {
  FillBoard(fillYOffset, fillMoveTime);
  co_await NextFrame();
}

Routine Board::ClearAndCollapseRoutine(PieceList gamePieces) {
  PieceList movingPieces;
  co_await WaitSeconds(clearDelay);
  bool isFinished = false;
  while (!isFinished) {
    const std::vector<int> columnsToCollapse = ClearingPass(gamePieces);
    co_await WaitSeconds(collapseDelay);
    movingPieces = CollapseColumn(columnsToCollapse);
    while (!IsCollapsed(movingPieces)) co_await NextFrame();
    co_await WaitSeconds(landedDelay);
    const PieceList matches = ListUnion(FindMatchesAt(movingPieces, 3), FindCollectiblesAt(0, true));
    if (matches.empty()) {
      isFinished = true;
    } else {
      ++scoreMultiplier;
      if (SoundManager* sound = SoundManager::Instance()) sound->PlayBonusSound();
      co_await ClearAndCollapseRoutine(matches);
      // The loop turns once more on the same, now cleared, list: only waits.
    }
  }
  co_await NextFrame();
}

// Every pass scores at one more multiplier and looks at the whole board, the
// new pieces included, once everything has landed.
Routine Board::ClearFallAndRefillRoutine(PieceList gamePieces) {
  PieceList matches = std::move(gamePieces);
  co_await WaitSeconds(clearDelay);
  while (!matches.empty()) {
    ++scoreMultiplier;
    const std::vector<int> columnsToCollapse = ClearingPass(matches);
    co_await WaitSeconds(collapseDelay);
    CollapseColumn(columnsToCollapse);
    FillBoardFromAbove();
    while (AnyPieceMoving()) co_await NextFrame();
    co_await WaitSeconds(landedDelay);
    matches = ListUnion(FindAllMatches(), FindCollectiblesAt(0, true));
    if (!matches.empty())
      if (SoundManager* sound = SoundManager::Instance()) sound->PlayBonusSound();
  }
}

Routine Board::ClearAndRefillBoardRoutine(PieceList gamePieces, bool testsDeadlock) {
  ++runningResolutions;
  isRefilling = true;
  playerInputEnabled = false;
  PieceList matches = gamePieces;
  scoreMultiplier = 0;
  if (refillWithCollapse) {
    co_await ClearFallAndRefillRoutine(std::move(matches));
  } else {
    do {
      ++scoreMultiplier;
      co_await ClearAndCollapseRoutine(matches);
      co_await NextFrame();
      co_await RefillRoutine();
      // Taken while the new pieces still fall; they are registered already.
      matches = FindAllMatches();
      co_await WaitSeconds(refillDelay);
    } while (!matches.empty());
  }

  if (testsDeadlock && boardDeadlock && boardDeadlock->IsDeadlocked(allGamePieces, 3))
    co_await ShuffleDeadlockedBoardRoutine();
  if (--runningResolutions == 0) {
    playerInputEnabled = true;
    isRefilling = false;
  }
}

Routine Board::ShuffleDeadlockedBoardRoutine() {
  // The resolution that each shuffle starts leaves the deadlock test to this
  // loop, so a board that no shuffle can help is given up after a few tries
  // instead of stacking resolutions that each wait on the next.
  for (int shuffles = 1;; ++shuffles) {
    co_await WaitSeconds(kShuffleDelay);
    co_await ShuffleBoardRoutine(false);
    const RoutineHandle shuffled = shuffleResolution;
    co_await WaitSeconds(kShuffleDelay);
    while (engine().scheduler().IsRunning(shuffled)) co_await NextFrame();
    co_await RefillRoutine();
    if (!boardDeadlock || !boardDeadlock->IsDeadlocked(allGamePieces, 3)) co_return;
    if (shuffles == kMaxFruitlessShuffles) {
      engine().log().Warning("Board is still deadlocked after " + std::to_string(kMaxFruitlessShuffles) +
                             " shuffles!");
      engine().events().Publish(BoardGaveUp{});
      co_return;
    }
  }
}

Routine Board::DealtDeadlockRoutine() {
  ++runningResolutions;
  isRefilling = true;
  playerInputEnabled = false;
  co_await ShuffleDeadlockedBoardRoutine();
  if (--runningResolutions == 0) {
    playerInputEnabled = true;
    isRefilling = false;
  }
}

RoutineHandle Board::ClearAndRefillBoard(PieceList gamePieces, bool testsDeadlock) {
  return StartRoutine(*this, ClearAndRefillBoardRoutine(std::move(gamePieces), testsDeadlock));
}

}  // namespace m3
