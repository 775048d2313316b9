/*
 * Shows board effects by cloning a template at a cell's coordinates and starting its player.
 * Clear, bomb, combo, finale, cage and tile-break effects go through PlayAt, which publishes an
 * event before spawning. The effects for a bomb being made or going off call Spawn directly, and
 * only when the engine is not headless. Camera shake is separate and is decided once per reported
 * clearing pass.
 */
#include "fx/ParticleManager.h"

#include "fx/ParticlePlayer.h"
#include "shared/GameEvents.h"

namespace m3 {

namespace {
// The clone is played before its own activation step, so Play restarts the
// emitters listed in the template (re-pointed into the clone).
GameObject* Spawn(Engine& engine, const Prefab& prefab, Vec3 at, const SpriteRenderer* look) {
  GameObject* original = prefab.get();
  // An absent template yields null and no clone, so callers that go on to use the result have to
  // test it.
  if (!original) return nullptr;
  GameObject* effect = engine.world().Instantiate(*original, at);
  // Only active displays are looked at, and those that already have a sprite keep their own
  // picture and colour.
  if (look && look->sprite)
    for (SpriteRenderer* s : effect->GetActiveComponentsInChildren<SpriteRenderer>())
      if (!s->sprite) {
        s->sprite = look->sprite;
        s->color = look->color;
      }
  if (auto* player = effect->GetComponent<ParticlePlayer>()) player->Play();
  return effect;
}

void PlayAt(Engine& engine, const char* kind, const Prefab& prefab, int x, int y, int z,
            const SpriteRenderer* look = nullptr) {
  // Published before the template is looked at and without a headless test, so subscribers hear of
  // the effect whether or not anything is spawned.
  engine.events().Publish(EffectPlayed{kind, x, y});
  Spawn(engine, prefab, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, look);
}
}  // namespace

void ParticleManager::ClearPieceFXAt(int x, int y, int z, const SpriteRenderer* look) {
  PlayAt(engine(), "clear", clearFXPrefab, x, y, z, look);
}

void ParticleManager::BombFXAt(int x, int y, int z, const SpriteRenderer* look) {
  PlayAt(engine(), "bomb", bombFXPrefab, x, y, z, look);
}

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

// The further effects are only ever seen: a headless engine makes none, and
// the rules' trace names none of them.
void ParticleManager::BombMadeFXAt(int x, int y) {
  if (engine().headless()) return;
  Spawn(engine(), bombMadeFXPrefab, {static_cast<float>(x), static_cast<float>(y), 0}, nullptr);
}

void ParticleManager::BombFiredFXAt(BombType kind, int x, int y, int width, int height) {
  if (engine().headless()) return;
  // Cells sit at whole coordinates, so a board 8 wide runs from 0 to 7 and its middle is 3.5.
  const float midX = static_cast<float>(width - 1) * 0.5f, midY = static_cast<float>(height - 1) * 0.5f;
  GameObject* blast = nullptr;
  switch (kind) {
    case BombType::Row:
      // Stretched along the whole row before its tweens take their measure.
      if ((blast = Spawn(engine(), rowBlastFXPrefab, {midX, static_cast<float>(y), 0}, nullptr)))
        for (SpriteRenderer* s : blast->GetActiveComponentsInChildren<SpriteRenderer>())
          s->scale.x *= static_cast<float>(width);
      break;
    case BombType::Column:
      // Only y is stretched, and the template's own scale stays as a factor: 0.5 on a board 8 high
      // becomes 4.
      if ((blast = Spawn(engine(), columnBlastFXPrefab, {static_cast<float>(x), midY, 0}, nullptr)))
        for (SpriteRenderer* s : blast->GetActiveComponentsInChildren<SpriteRenderer>())
          s->scale.y *= static_cast<float>(height);
      break;
    case BombType::Adjacent:
      Spawn(engine(), adjacentBlastFXPrefab, {static_cast<float>(x), static_cast<float>(y), 0}, nullptr);
      break;
    case BombType::Color:
      Spawn(engine(), colorBlastFXPrefab, {static_cast<float>(x), static_cast<float>(y), 0}, nullptr);
      break;
    case BombType::None: break;
  }
}

void ParticleManager::ClearingPassDone(int cleared, bool bigBlast) {
  // Either cause is enough: with shakeFromPieces at 10, a pass that clears 3 still shakes if it
  // had a big blast.
  if (blastShake <= 0 || !(bigBlast || cleared >= shakeFromPieces)) return;
  if (Camera* camera = Camera::Main(engine())) camera->Shake(blastShake, blastShakeTime);
}

}  // namespace m3
