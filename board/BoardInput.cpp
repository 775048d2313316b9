// The player's swap: press on a tile, drag onto a neighbour, release.
//
// One swap at a time: from its release until its resolution has ended, a
// further release only resets the selection, and a swap of a piece that is
// still moving is refused: its match test would look at a cell the piece has
// not reached, and a second swap would redirect pieces the first one owns.
#include "board/Board.h"
#include "shared/GameEvents.h"
#include "fx/ParticleManager.h"
#include "fx/SoundManager.h"

namespace m3 {

void Board::ClickTile(Tile* tile) {
  // A press on a neighbour of a tile tapped before completes a tap-then-tap
  // swap; a press anywhere else starts over from the pressed tile, so a stray
  // tap cannot hold the selection and swallow later drags.
  if (clickedTile && IsNextTo(tile, clickedTile.get())) return;
  clickedTile = tile;
  targetTile = nullptr;
}

void Board::DragToTile(Tile* tile) {
  if (clickedTile && IsNextTo(tile, clickedTile.get())) targetTile = tile;
}

void Board::ReleaseTile() {
  if (!clickedTile || !targetTile) return;
  if (!isSwapping)
    SwitchTiles(clickedTile.get(), targetTile.get());
  else
    PlaySwapBackSound();
  clickedTile = nullptr;
  targetTile = nullptr;
}

// A refused drag is told, not kept for later: by the time the board is free
// its pieces have moved, and a swap made then could be one the player never
// aimed at.
void Board::PlaySwapBackSound() {
  SoundManager* sound = SoundManager::Instance();
  if (swapBackSound && sound) sound->PlayClipAtPoint(swapBackSound, {}, sound->fxVolume, false);
}

void Board::OnPauseChanged(bool paused) {
  if (!paused) return;
  clickedTile = nullptr;
  targetTile = nullptr;
}

bool Board::IsNextTo(const Tile* start, const Tile* end) {
  if (!start || !end) return false;
  const int dx = start->xIndex - end->xIndex, dy = start->yIndex - end->yIndex;
  return ((dx == 1 || dx == -1) && dy == 0) || ((dy == 1 || dy == -1) && dx == 0);
}

void Board::SwitchTiles(Tile* clicked, Tile* target) {
  isSwapping = true;
  StartRoutine(*this, SwitchTilesRoutine(clicked, target));
}

Routine Board::SwitchTilesRoutine(Ref<Tile> clicked, Ref<Tile> target) {
  if (!playerInputEnabled || isShuffling || gameOver_ || !clicked || !target) {
    if (!gameOver_ && clicked && target) PlaySwapBackSound();
    isSwapping = false;
    co_return;
  }
  const int cx = clicked->xIndex, cy = clicked->yIndex, tx = target->xIndex, ty = target->yIndex;
  Ref<GamePiece> clickedPiece = allGamePieces.at(cx, cy);
  Ref<GamePiece> targetPiece = allGamePieces.at(tx, ty);
  if (!clickedPiece || !targetPiece || clickedPiece->isMoving() || targetPiece->isMoving()) {
    isSwapping = false;
    co_return;
  }
  if (IsCagedAt(cx, cy) || IsCagedAt(tx, ty)) {
    PlaySwapBackSound();
    isSwapping = false;
    co_return;
  }
  clickedPiece->Move(tx, ty, swapTime);
  targetPiece->Move(cx, cy, swapTime);
  co_await WaitSeconds(swapTime);
  if (!clickedPiece || !targetPiece) {
    isSwapping = false;
    co_return;
  }

  // Two bombs need no line: they go off together, as one move.
  if (const ComboKind combo = ComboOf(clickedPiece.get(), targetPiece.get()); combo != ComboKind::None) {
    engine().events().Publish(SwapMade{});
    const PieceList cleared = StartCombo(combo, tx, ty, clickedPiece.get(), targetPiece.get());
    co_await WaitSeconds(swapTime);
    co_await ClearAndRefillBoardRoutine(cleared);
    engine().events().Publish(MoveFinished{});
    isSwapping = false;
    co_return;
  }

  // The pieces stand in their new cells: the clicked cell's match is the one
  // the target piece made there, and the other way round.
  const PieceList clickedPieceMatches = FindMatchesAt(cx, cy, 3);
  const PieceList targetPieceMatches = FindMatchesAt(tx, ty, 3);
  PieceList colorMatches;
  const bool clickedIsColorBomb = IsColorBomb(clickedPiece.get());
  const bool targetIsColorBomb = IsColorBomb(targetPiece.get());
  if (clickedIsColorBomb && !targetIsColorBomb) {
    clickedPiece->matchValue = targetPiece->matchValue;
    colorMatches = FindAllMatchValue(clickedPiece->matchValue);
  } else if (!clickedIsColorBomb && targetIsColorBomb) {
    targetPiece->matchValue = clickedPiece->matchValue;
    colorMatches = FindAllMatchValue(targetPiece->matchValue);
  } else if (clickedIsColorBomb && targetIsColorBomb) {
    // The whole board; empty cells together make one absent entry.
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) colorMatches = ListUnion(colorMatches, {allGamePieces.at(x, y)});
  }

  if (clickedPieceMatches.empty() && targetPieceMatches.empty() && colorMatches.empty()) {
    clickedPiece->Move(cx, cy, swapTime);
    targetPiece->Move(tx, ty, swapTime);
    PlaySwapBackSound();
    isSwapping = false;
    co_return;
  }

  engine().events().Publish(SwapMade{});
  co_await WaitSeconds(swapSettleTime < 0 ? swapTime : swapSettleTime);
  const Vec2 swapDirection{static_cast<float>(tx - cx), static_cast<float>(ty - cy)};
  clickedTileBomb = DropBomb(cx, cy, swapDirection, clickedPieceMatches);
  targetTileBomb = DropBomb(tx, ty, swapDirection, targetPieceMatches);
  // Each bomb takes the colour of the piece whose match earned it.
  if (GamePiece* bomb = clickedTileBomb ? clickedTileBomb->GetComponent<GamePiece>() : nullptr;
      bomb && targetPiece && !IsColorBomb(bomb))
    bomb->ChangeColor(targetPiece.get());
  if (GamePiece* bomb = targetTileBomb ? targetTileBomb->GetComponent<GamePiece>() : nullptr;
      bomb && clickedPiece && !IsColorBomb(bomb))
    bomb->ChangeColor(clickedPiece.get());
  for (const Ref<GameObject>& made : {clickedTileBomb, targetTileBomb})
    if (const Bomb* bomb = made ? made->GetComponent<Bomb>() : nullptr) {
      if (particleManager) particleManager->BombMadeFXAt(bomb->xIndex, bomb->yIndex);
      if (engine().events().Heard<BombMade>()) engine().events().Publish(BombMade{*bomb});
    }

  co_await ClearAndRefillBoardRoutine(ListUnion(ListUnion(clickedPieceMatches, targetPieceMatches), colorMatches));
  engine().events().Publish(MoveFinished{});
  isSwapping = false;
}

}  // namespace m3
