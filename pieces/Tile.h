#pragma once
#include <vector>

#include "shared/SharedTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Widgets.h"
#include "pieces/PieceHost.h"

namespace m3 {

// The background square of one cell. It takes the pointer for its cell and
// hands it to the board; a breakable tile counts down its hits.
class Tile : public Component, public PointerHandler {
 public:
  // Most hits a breakable tile may take, in a level file as in a board text.
  static constexpr int kMaxBreakableHits = 9;

  int xIndex = 0;
  int yIndex = 0;
  TileType tileType = TileType::Normal;
  Ref<PieceHost> board;
  Ref<SpriteRenderer> spriteRenderer;
  int breakableValue = 0;
  std::vector<SpriteRef> breakableSprites;
  Color normalColor;
  // The cell's own square, light and dark by turns as on a chess board: cell
  // (x, y) shows cellSprites[(x + y) % count] on this display (a child's, for
  // a tile whose own display shows its ice). None: the display keeps its look.
  Ref<SpriteRenderer> cellRenderer;
  std::vector<SpriteRef> cellSprites;

  void OnCreate() override;
  void Init(int x, int y, PieceHost* owner);
  void BreakTile();
  // A hit has brought the count to 0: the tile is broken for good (its look
  // follows a moment later).
  bool isBroken() const { return broken_; }

  void OnPointerDown() override;
  void OnPointerEnter() override;
  void OnPointerUp() override;

 private:
  Routine BreakTileRoutine();
  bool broken_ = false;
  void ShowBreakableSprite();
};

}  // namespace m3
