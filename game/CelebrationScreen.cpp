/*
 * Fills the celebration scene from the campaign as it activates, reports it to listeners, and
 * passes the two controls on as campaign calls. With no campaign the labels keep their scene text
 * and the controls do nothing.
 */
#include "game/CelebrationScreen.h"

#include <string>

#include "fx/SoundManager.h"
#include "game/Campaign.h"
#include "shared/GameEvents.h"

namespace m3 {

void CelebrationScreen::OnActivate() {
  const Campaign* campaign = Campaign::Of(engine());
  if (!campaign) return;
  const Campaign::CelebrationText text = campaign->Celebrated();
  if (titleText) titleText->SetText(text.title);
  if (detailText) detailText->SetText(text.detail);
  if (starsText) starsText->SetText(std::to_string(text.stars) + " of " + std::to_string(text.maxStars) + " stars");
  // Once the whole campaign is being celebrated the control is hidden, leaving the map as the way
  // on.
  if (continueButton) continueButton->SetActive(!campaign->celebratesCampaign());
  engine().events().Publish(
      CelebrationShown{campaign->celebratesCampaign(), campaign->celebratedChapter(), text.stars, text.maxStars});
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayWinSound();
}

void CelebrationScreen::Continue() {
  if (Campaign* campaign = Campaign::Of(engine())) campaign->ContinueAfterCelebration();
}

void CelebrationScreen::OpenMap() {
  if (Campaign* campaign = Campaign::Of(engine())) campaign->OpenMap();
}

}  // namespace m3
