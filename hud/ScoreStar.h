#pragma once
#include "fx/ParticlePlayer.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// One star marker on the score meter. It lights once: effect and sound at
// once, the star picture after a short delay. Nothing switches it off again.
class ScoreStar : public Component {
 public:
  Ref<Image> star;
  Ref<ParticlePlayer> starFX;
  float delay = 0.5f;
  AudioClipRef starSound;
  bool activated = false;

  void OnActivate() override;
  void SetActive(bool state);
  void Activate();

 private:
  Routine ActivateRoutine();
};

}  // namespace m3
