#pragma once
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Seconds that a piece adds to the clock when it is cleared, decided at random
// when the piece is made.
class TimeBonus : public Component {
 public:
  int bonusValue = 5;
  float chanceForBonus = 0.1f;
  Ref<GameObject> bonusGlow;
  Ref<GameObject> ringGlow;
  std::vector<MaterialRef> bonusMaterials;
  // A badge that says what the bonus is worth ("+5"), shown with the glows;
  // entry i of badgeSprites is the picture of a bonus of i + 1 seconds.
  Ref<SpriteRenderer> badge;
  std::vector<SpriteRef> badgeSprites;

  void OnActivate() override;

 private:
  void SetActive(bool state);
  void SetupMaterial(int value, GameObject* glow);
};

}  // namespace m3
