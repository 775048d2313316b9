// The finale's shots: the game manager spends the moves left of a won level
// one at a time on these two steps. A shot is one clearing pass, a collapse
// and a refill, each taking effect in the grid at once, with no cascade: so
// the whole finale depends only on the board and the random draws, never on
// how long its waits last, and a tap that plays the rest at once ends it the
// same way. Lines that a collapse makes are left where they fall.
#include "board/Board.h"
#include "fx/ParticleManager.h"
#include "shared/GameEvents.h"

namespace m3 {

GamePiece* Board::FinaleTurnPiece() {
  PieceList candidates;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const Ref<GamePiece>& piece = allGamePieces.at(x, y);
      if (piece && !ComponentCast<Bomb>(piece.get()) && !ComponentCast<Collectible>(piece.get()) && !IsCagedAt(x, y))
        candidates.push_back(piece);
    }
  if (candidates.empty()) return nullptr;
  GamePiece* piece = candidates[static_cast<size_t>(engine().random().Range(0, static_cast<int>(candidates.size())))].get();
  const BombType type = engine().random().Range(0, 2) == 0 ? BombType::Row : BombType::Column;
  const Prefab prefab = BombTemplate(type, piece->matchValue);
  if (!prefab) return nullptr;
  const int x = piece->xIndex, y = piece->yIndex;
  ClearPieceAt(x, y);
  GameObject* made = MakeBomb(prefab, x, y);
  if (!made) return nullptr;
  ActivateBomb(made);
  engine().events().Publish(FinalePiece{x, y, type});
  if (particleManager) particleManager->FinaleFXAt(x, y, 0);
  return made->GetComponent<GamePiece>();
}

void Board::FinaleFire(GamePiece* bomb) {
  scoreMultiplier = 1;
  PieceList shot{bomb};
  CollapseColumn(ClearingPass(shot));
  FillBoard(fillYOffset, fillMoveTime);
}

}  // namespace m3
