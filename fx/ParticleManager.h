#pragma once
#include "shared/SharedTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Effect templates for what happens on the board, cloned at board positions.
//
// The effects of a cleared piece may wear the piece's own look: every sprite
// display of the effect that has no picture of its own takes the piece's
// picture and colour (a pop that swells and fades where the piece was).
class ParticleManager : public Component {
 public:
  Prefab breakFXPrefab;
  Prefab clearFXPrefab;
  Prefab doubleBreakFXPrefab;
  Prefab bombFXPrefab;
  // The campaign's further effects; each may be absent.
  Prefab bombMadeFXPrefab;     // Where a swap leaves a bomb.
  Prefab rowBlastFXPrefab;     // Along the row of a row bomb that goes off,
  Prefab columnBlastFXPrefab;  // the column of a column bomb,
  Prefab adjacentBlastFXPrefab;  // and on the square of an adjacent bomb.
  Prefab colorBlastFXPrefab;   // Where a colour bomb goes off.
  // A shake of the camera (world units; 0: none) for a big blast: an adjacent
  // or colour bomb, or a pass that clears at least shakeFromPieces pieces.
  float blastShake = 0;
  float blastShakeTime = 0.3f;
  int shakeFromPieces = 12;
  // Where two swapped bombs go off together; may be absent.
  Prefab comboFXPrefab;
  // Where the finale turns a piece into a bomb; may be absent.
  Prefab finaleFXPrefab;
  // Where a cage breaks; may be absent.
  Prefab cageFXPrefab;

  void ClearPieceFXAt(int x, int y, int z = 0, const SpriteRenderer* look = nullptr);
  void BombFXAt(int x, int y, int z = 0, const SpriteRenderer* look = nullptr);
  void BreakTileFXAt(int breakableValue, int x, int y, int z = 0);
  void BombMadeFXAt(int x, int y);
  // A bomb of `kind` goes off at (x, y) on a board of width x height cells:
  // a line bomb's blast is stretched over its row or column.
  void BombFiredFXAt(BombType kind, int x, int y, int width, int height);
  // After a clearing pass of `cleared` pieces, with or without a big bomb.
  void ClearingPassDone(int cleared, bool bigBlast);
  void ComboFXAt(int x, int y, int z = 0);
  void FinaleFXAt(int x, int y, int z = 0);
  void CageFXAt(int x, int y, int z = 0);
};

}  // namespace m3
