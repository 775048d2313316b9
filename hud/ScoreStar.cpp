/*
 * Hides the star picture on activation; Activate then starts a routine that sets the activated
 * flag before its wait, so a call during the delay starts nothing more.
 */
#include "hud/ScoreStar.h"

#include "fx/SoundManager.h"

namespace m3 {

void ScoreStar::OnActivate() { SetActive(false); }

void ScoreStar::SetActive(bool state) {
  if (star) star->gameObject().SetActive(state);
}

void ScoreStar::Activate() {
  if (!activated) StartRoutine(*this, ActivateRoutine());
}

Routine ScoreStar::ActivateRoutine() {
  activated = true;
  if (starFX) starFX->Play();
  if (SoundManager* sound = SoundManager::Instance(); sound && starSound)
    sound->PlayClipAtPoint(starSound, {}, sound->fxVolume, true);
  co_await WaitSeconds(delay);
  SetActive(true);
}

}  // namespace m3
