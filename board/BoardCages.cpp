// Cages: a piece locked in its cell. It matches as any piece, but it cannot
// be swapped, does not fall (the pieces above fall past it, as past an
// obstacle) and is never cleared: a clear that would take it, in a line or
// a blast, breaks its cage instead, and from then on it is a free piece. A
// caged bomb does not go off.
#include "board/Board.h"
#include "fx/ParticleManager.h"
#include "shared/GameEvents.h"

namespace m3 {

void Board::SetupCages() {
  for (const Cell& cell : startingCages) MakeCage(cell.x, cell.y);
}

void Board::MakeCage(int x, int y) {
  if (!cagePrefab || !IsWithinBounds(x, y) || allCages.empty() || allCages.at(x, y) || IsObstacleAt(x, y)) return;
  GameObject* clone = engine().world().Instantiate(*cagePrefab, {static_cast<float>(x), static_cast<float>(y), 0});
  clone->SetParent(&gameObject());
  Cage* cage = clone->GetComponent<Cage>();
  if (!cage) {
    engine().world().Destroy(clone);
    return;
  }
  cage->xIndex = x;
  cage->yIndex = y;
  allCages.at(x, y) = cage;
  ++cages_;
}

void Board::BreakCageAt(int x, int y) {
  if (!IsCagedAt(x, y)) return;
  Cage* cage = allCages.at(x, y).get();
  allCages.at(x, y) = nullptr;
  --cages_;
  engine().world().Destroy(&cage->gameObject());
  engine().events().Publish(CageBroken{x, y});
  if (particleManager) particleManager->CageFXAt(x, y, 0);
}

namespace {
// The tile a cell gets at setup: the last starting tile of the cell, else the
// normal tile.
const Tile* StartingTileAt(const Board& board, int x, int y) {
  for (size_t i = board.startingTiles.size(); i-- > 0;) {
    const Board::StartingObject& s = board.startingTiles[i];
    if (s.x == x && s.y == y && s.prefab) return s.prefab->GetComponent<Tile>();
  }
  return board.tileNormalPrefab ? board.tileNormalPrefab->GetComponent<Tile>() : nullptr;
}
}  // namespace

int Board::StartingBreakableTiles() const {
  int n = 0;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (const Tile* t = StartingTileAt(*this, x, y); t && t->tileType == TileType::Breakable) ++n;
  return n;
}

int Board::StartingCages() const {
  int n = 0;
  for (size_t i = 0; i < startingCages.size(); ++i) {
    const Cell& c = startingCages[i];
    bool repeated = false;
    for (size_t j = 0; j < i; ++j) repeated |= startingCages[j].x == c.x && startingCages[j].y == c.y;
    const Tile* t = IsWithinBounds(c.x, c.y) ? StartingTileAt(*this, c.x, c.y) : nullptr;
    if (!repeated && IsWithinBounds(c.x, c.y) && !(t && t->tileType == TileType::Obstacle)) ++n;
  }
  return n;
}

SpriteRef Board::BreakableTileSprite() const {
  for (const StartingObject& s : startingTiles) {
    const Tile* t = s.prefab ? s.prefab->GetComponent<Tile>() : nullptr;
    if (!t || t->tileType != TileType::Breakable) continue;
    const int v = t->breakableValue;
    if (v >= 0 && v < static_cast<int>(t->breakableSprites.size()) && t->breakableSprites[static_cast<size_t>(v)])
      return t->breakableSprites[static_cast<size_t>(v)];
    if (const auto* sprite = s.prefab->GetComponent<SpriteRenderer>()) return sprite->sprite;
  }
  return {};
}

SpriteRef Board::CageSprite() const {
  const auto* sprite = cagePrefab ? cagePrefab->GetComponent<SpriteRenderer>() : nullptr;
  return sprite ? sprite->sprite : SpriteRef();
}

}  // namespace m3
