#include "pieces/TimeBonus.h"

#include <algorithm>

#include "shared/GameEvents.h"
#include "platform/core/Widgets.h"

namespace m3 {

void TimeBonus::OnActivate() {
  if (engine().random().Value() > chanceForBonus) bonusValue = 0;
  engine().events().Publish(TimeBonusDealt{*this});
  SetActive(bonusValue != 0);
  if (bonusValue != 0) SetupMaterial(bonusValue - 1, bonusGlow.get());
}

void TimeBonus::SetActive(bool state) {
  if (bonusGlow) bonusGlow->SetActive(state);
  if (ringGlow) ringGlow->SetActive(state);
  if (badge) badge->gameObject().SetActive(state);
}

// Entry i is the look of a bonus of i + 1 seconds; larger bonuses take the
// last entry. With no entries the glow keeps the look it was given.
void TimeBonus::SetupMaterial(int value, GameObject* glow) {
  if (badge && !badgeSprites.empty()) {
    const SpriteRef& sprite = badgeSprites[static_cast<size_t>(std::clamp(value, 0, static_cast<int>(badgeSprites.size()) - 1))];
    if (sprite) badge->sprite = sprite;
  }
  if (bonusMaterials.empty()) return;
  value = std::clamp(value, 0, static_cast<int>(bonusMaterials.size()) - 1);
  const MaterialRef& material = bonusMaterials[static_cast<size_t>(value)];
  if (!material || !glow) return;
  if (auto* emitter = glow->GetComponent<ParticleEmitter>()) emitter->material = material;
}

}  // namespace m3
