#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Fades its graphic to solid or to clear after an optional delay. The fade
// itself runs in real time on the graphic; the routine only waits the delay.
class ScreenFader : public Component {
 public:
  float solidAlpha = 1.0f;
  float clearAlpha = 0.0f;
  float delay = 0.0f;
  float timeToFade = 1.0f;
  Ref<Graphic> graphic;

  void OnActivate() override;
  void FadeOn();
  void FadeOff();

 private:
  Routine FadeRoutine(float alpha);
};

}  // namespace m3
