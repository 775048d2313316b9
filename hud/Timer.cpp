#include "hud/Timer.h"

#include <string>

#include "fx/SoundManager.h"
#include "hud/ScreenFader.h"

namespace m3 {

void Timer::InitTimer(int maxTimeValue) {
  maxTime = maxTimeValue;
  if (clockImage) {
    clockImage->type = ImageType::Filled;
    clockImage->fillMethod = FillMethod::Radial360;
    clockImage->fillOrigin = FillOrigin::Top;
  }
  if (timeLeftText) timeLeftText->SetText(std::to_string(maxTime));
}

void Timer::UpdateTimer(int currentTime) {
  if (paused) return;
  if (clockImage) {
    // A clock without a maximum shows full while any time is left.
    clockImage->SetFillAmount(maxTime > 0 ? static_cast<float>(currentTime) / static_cast<float>(maxTime)
                                          : (currentTime > 0 ? 1.0f : 0.0f));
    if (currentTime <= flashTimeLimit) {
      flashRoutine = StartRoutine(*this, FlashRoutine(clockImage, flashColor, flashInterval));
      if (SoundManager* sound = SoundManager::Instance(); sound && flashBeep)
        sound->PlayClipAtPoint(flashBeep, {}, sound->fxVolume, false);
    }
  }
  if (timeLeftText) timeLeftText->SetText(std::to_string(currentTime));
}

// The flash tints the clock over its own colour and then takes the tint away
// again, so flashes that overlap (a time bonus between two ticks) still leave
// the clock in its own colour.
Routine Timer::FlashRoutine(Ref<Image> image, Color targetColor, float interval) {
  if (!image) co_return;
  const Color untinted{1, 1, 1, 1};
  image->CrossFadeColor(targetColor, interval * 0.3f, true, true);
  co_await WaitSeconds(interval * 0.5f);
  if (image) image->CrossFadeColor(untinted, interval * 0.3f, true, true);
  co_await WaitSeconds(interval * 0.5f);
}

void Timer::FadeOff() {
  if (flashRoutine) engine().StopRoutine(flashRoutine);
  for (ScreenFader* fader : gameObject().GetActiveComponentsInChildren<ScreenFader>()) fader->FadeOff();
}

}  // namespace m3
