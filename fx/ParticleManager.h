#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace m3 {

// Effect templates for what happens on the board, cloned at board positions.
class ParticleManager : public Component {
 public:
  Prefab breakFXPrefab;
  Prefab clearFXPrefab;
  Prefab doubleBreakFXPrefab;
  Prefab bombFXPrefab;
  // Where two swapped bombs go off together; may be absent.
  Prefab comboFXPrefab;
  // Where the finale turns a piece into a bomb; may be absent.
  Prefab finaleFXPrefab;
  // Where a cage breaks; may be absent.
  Prefab cageFXPrefab;

  void ClearPieceFXAt(int x, int y, int z = 0);
  void BombFXAt(int x, int y, int z = 0);
  void BreakTileFXAt(int breakableValue, int x, int y, int z = 0);
  void ComboFXAt(int x, int y, int z = 0);
  void FinaleFXAt(int x, int y, int z = 0);
  void CageFXAt(int x, int y, int z = 0);
};

}  // namespace m3
