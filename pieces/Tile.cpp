/*
 * Shows one board cell and passes its pointer events to the board. Each hit on a breakable tile
 * lowers its count first and updates the sprite after a short wait, so several hits may be waiting
 * together.
 */
#include "pieces/Tile.h"


namespace m3 {

namespace {
constexpr float kBreakLookDelay = 0.25f;
}

void Tile::OnCreate() { spriteRenderer = GetComponent<SpriteRenderer>(); }

void Tile::Init(int x, int y, PieceHost* owner) {
  xIndex = x;
  yIndex = y;
  board = owner;
  // Needs tileType, breakableValue and the renderer that OnCreate finds to be set before Init;
  // without a renderer no sprite is shown.
  if (tileType == TileType::Breakable) ShowBreakableSprite();
  if (cellRenderer && !cellSprites.empty())
    if (const SpriteRef& cell = cellSprites[static_cast<size_t>(x + y) % cellSprites.size()]) cellRenderer->sprite = cell;
}

void Tile::ShowBreakableSprite() {
  // A missing or empty entry keeps the sprite shown now.
  if (breakableValue < 0 || breakableValue >= static_cast<int>(breakableSprites.size())) return;
  const SpriteRef& sprite = breakableSprites[static_cast<size_t>(breakableValue)];
  if (sprite && spriteRenderer) spriteRenderer->sprite = sprite;
}

void Tile::BreakTile() {
  if (tileType != TileType::Breakable) return;
  StartRoutine(*this, BreakTileRoutine());
}

Routine Tile::BreakTileRoutine() {
  // The type stays Breakable until the wait ends, so a further hit still gets in; the floor at 0
  // absorbs it.
  breakableValue = breakableValue > 0 ? breakableValue - 1 : 0;
  if (breakableValue == 0) broken_ = true;
  co_await WaitSeconds(kBreakLookDelay);
  // Read after the wait: two quick hits each show the value as it is now.
  ShowBreakableSprite();
  if (breakableValue == 0) {
    tileType = TileType::Normal;
    if (spriteRenderer) spriteRenderer->color = normalColor;
  }
}

void Tile::OnPointerDown() {
  if (board) board->ClickTile(this);
}

void Tile::OnPointerEnter() {
  if (board) board->DragToTile(this);
}

void Tile::OnPointerUp() {
  if (board) board->ReleaseTile();
}

}  // namespace m3
