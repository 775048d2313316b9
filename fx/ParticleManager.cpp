#include "fx/ParticleManager.h"

#include "fx/ParticlePlayer.h"
#include "shared/GameEvents.h"

namespace m3 {

namespace {
// The clone is played before its own activation step, so Play restarts the
// emitters listed in the template (re-pointed into the clone).
void PlayAt(Engine& engine, const char* kind, const Prefab& prefab, int x, int y, int z) {
  engine.events().Publish(EffectPlayed{kind, x, y});
  GameObject* original = prefab.get();
  if (!original) return;
  GameObject* effect = engine.world().Instantiate(
      *original, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  if (auto* player = effect->GetComponent<ParticlePlayer>()) player->Play();
}
}  // namespace

void ParticleManager::ClearPieceFXAt(int x, int y, int z) { PlayAt(engine(), "clear", clearFXPrefab, x, y, z); }

void ParticleManager::BombFXAt(int x, int y, int z) { PlayAt(engine(), "bomb", bombFXPrefab, x, y, z); }

void ParticleManager::ComboFXAt(int x, int y, int z) { PlayAt(engine(), "combo", comboFXPrefab, x, y, z); }

void ParticleManager::FinaleFXAt(int x, int y, int z) { PlayAt(engine(), "finale", finaleFXPrefab, x, y, z); }

void ParticleManager::CageFXAt(int x, int y, int z) { PlayAt(engine(), "cage", cageFXPrefab, x, y, z); }

// breakableValue is the tile's count before this hit.
void ParticleManager::BreakTileFXAt(int breakableValue, int x, int y, int z) {
  if (breakableValue >= 2)
    PlayAt(engine(), "doubleBreak", doubleBreakFXPrefab, x, y, z);
  else
    PlayAt(engine(), "break", breakFXPrefab, x, y, z);
}

}  // namespace m3
