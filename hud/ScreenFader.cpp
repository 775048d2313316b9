/*
 * Both fades share one routine, which waits the delay and then hands its target alpha to the
 * graphic found on activation.
 */
#include "hud/ScreenFader.h"

namespace m3 {

void ScreenFader::OnActivate() { graphic = GetComponent<Graphic>(); }

void ScreenFader::FadeOn() { StartRoutine(*this, FadeRoutine(solidAlpha)); }

void ScreenFader::FadeOff() { StartRoutine(*this, FadeRoutine(clearAlpha)); }

Routine ScreenFader::FadeRoutine(float alpha) {
  co_await WaitSeconds(delay);
  if (graphic) graphic->CrossFadeAlpha(alpha, timeToFade, true);
}

}  // namespace m3
