// Taking pieces off the board, and what bombs add to a clear.
//
// A cleared piece leaves the grid at once but its destruction takes effect
// only at the end of the frame, so the scoring and the effects that follow
// the clear in the same call still read it.
#include "board/Board.h"

#include "fx/ParticleManager.h"
#include "shared/GameEvents.h"

namespace m3 {

namespace {
constexpr int kBonusListLength = 4;
constexpr int kClearBonus = 20;
}  // namespace

void Board::ClearPieceAt(const PieceList& gamePieces, const PieceList& bombedPieces) {
  // Absent entries count towards the length, and so towards the bonus.
  const int bonus = static_cast<int>(gamePieces.size()) >= kBonusListLength ? kClearBonus : 0;
  bool cleared = false;
  for (const auto& entry : gamePieces) {
    GamePiece* piece = entry.get();
    if (!piece) continue;
    cleared = true;
    ClearPieceAt(piece->xIndex, piece->yIndex);
    engine().events().Publish(PieceCleared{*piece, scoreMultiplier, bonus});
    if (particleManager) {
      const auto* look = piece->GetComponent<SpriteRenderer>();
      if (ListContains(bombedPieces, entry))
        particleManager->BombFXAt(piece->xIndex, piece->yIndex, 0, look);
      else
        particleManager->ClearPieceFXAt(piece->xIndex, piece->yIndex, 0, look);
    }
  }
  if (cleared) engine().services().Vibrate(ListIntersection(bombedPieces, gamePieces).empty() ? clearVibration : bombVibration);
}

void Board::BreakTileAt(int x, int y) {
  if (!IsWithinBounds(x, y)) return;
  Tile* tile = allTiles.at(x, y).get();
  if (!tile || tile->tileType != TileType::Breakable) return;
  // The effect shows the value before the hit.
  if (particleManager) particleManager->BreakTileFXAt(tile->breakableValue, x, y, 0);
  const bool wasWhole = !tile->isBroken();
  tile->BreakTile();
  if (wasWhole && tile->isBroken()) engine().events().Publish(TileBroken{x, y});
}

void Board::BreakTileAt(const PieceList& gamePieces) {
  for (const auto& piece : gamePieces)
    if (piece) BreakTileAt(piece->xIndex, piece->yIndex);
}

PieceList Board::GetRowPieces(int row) const {
  PieceList pieces;
  if (row < 0 || row >= height) return pieces;
  for (int x = 0; x < width; ++x)
    if (const auto& piece = allGamePieces.at(x, row)) pieces.push_back(piece);
  return pieces;
}

PieceList Board::GetColumnPieces(int column) const {
  PieceList pieces;
  if (column < 0 || column >= width) return pieces;
  for (int y = 0; y < height; ++y)
    if (const auto& piece = allGamePieces.at(column, y)) pieces.push_back(piece);
  return pieces;
}

PieceList Board::GetAdjacentPieces(int x, int y, int offset) const {
  // Empty cells add their (absent) entry: the union keeps one, and it counts
  // towards the length of the clear.
  PieceList pieces;
  for (int c = x - offset; c <= x + offset; ++c)
    for (int r = y - offset; r <= y + offset; ++r)
      if (IsWithinBounds(c, r)) pieces.push_back(allGamePieces.at(c, r));
  return pieces;
}

PieceList Board::GetBombedPieces(const PieceList& gamePieces) const {
  // One level of blasts: a bomb inside another's area is taken, but its own
  // area is not added here.
  // The collectibles are spared once, from the areas' union: taking them out
  // of each step's union leaves the same list in the same order, but walked
  // the whole board once per bomb, and a colour bomb (no area) adds nothing.
  PieceList bombed;
  for (const auto& entry : gamePieces) {
    const auto* bomb = ComponentCast<const Bomb>(entry.get());
    if (!bomb || (!spentBombs_.empty() && IsSpentBomb(bomb)) || IsCagedAt(bomb->xIndex, bomb->yIndex)) continue;
    const PieceList area = BombArea(*bomb);
    if (!area.empty()) bombed = ListUnion(bombed, area);
  }
  return bombed.empty() ? bombed : RemoveCollectibles(bombed);
}

PieceList Board::BombArea(const Bomb& bomb) const {
  switch (bomb.bombType) {
    case BombType::Column: return GetColumnPieces(bomb.xIndex);
    case BombType::Row: return GetRowPieces(bomb.yIndex);
    case BombType::Adjacent: return GetAdjacentPieces(bomb.xIndex, bomb.yIndex, 1);
    // The colour bomb's area is the colour it is swapped with, found by the swap.
    case BombType::Color:
    case BombType::None: break;
  }
  return {};
}

Prefab Board::BombTemplate(BombType type, MatchValue colour) const {
  const BombKind* kind = FindBombKind(type);
  if (!kind) return {};
  return kind->coloured() ? FindGamePieceByMatchValue(this->*kind->prefabs, colour) : this->*kind->prefab;
}

PieceList Board::RemoveCollectibles(const PieceList& bombedPieces) const {
  PieceList protectedPieces;
  for (const auto& entry : FindAllCollectibles()) {
    const auto* collectible = ComponentCast<const Collectible>(entry.get());
    if (collectible && !collectible->clearedByBomb) protectedPieces.push_back(entry);
  }
  return ListDifference(bombedPieces, protectedPieces);
}

GameObject* Board::DropBomb(int x, int y, Vec2 swapDirection, const PieceList& gamePieces) {
  const MatchValue colour = FindMatchValue(gamePieces);
  if (colour == MatchValue::None) return nullptr;
  const size_t n = gamePieces.size();
  Prefab prefab;
  if (n >= 5) {
    prefab = BombTemplate(IsCornerMatch(gamePieces) ? BombType::Adjacent : BombType::Color, colour);
  } else if (n == 4) {
    // The direction of the swap decides, not the direction of the line.
    prefab = BombTemplate(swapDirection.x != 0 ? BombType::Row : BombType::Column, colour);
  }
  return prefab ? MakeBomb(prefab, x, y) : nullptr;
}

GameObject* Board::MakeBomb(const Prefab& prefab, int x, int y) {
  if (!prefab || !IsWithinBounds(x, y)) return nullptr;
  GameObject* bomb = engine().world().Instantiate(*prefab, {static_cast<float>(x), static_cast<float>(y), 0});
  if (auto* piece = bomb->GetComponent<Bomb>()) {
    piece->Init(this);
    piece->SetCoordinates(x, y);
  }
  bomb->SetParent(&gameObject());
  return bomb;
}

void Board::ActivateBomb(GameObject* bomb) {
  if (!bomb) return;
  const Vec3 p = bomb->position();
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  if (IsWithinBounds(x, y)) allGamePieces.at(x, y) = bomb->GetComponent<GamePiece>();
}

bool Board::IsColorBomb(const GamePiece* gamePiece) {
  const auto* bomb = ComponentCast<const Bomb>(gamePiece);
  return bomb && bomb->bombType == BombType::Color;
}

}  // namespace m3
