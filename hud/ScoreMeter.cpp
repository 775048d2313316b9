#include "hud/ScoreMeter.h"

namespace m3 {

void ScoreMeter::OnCreate() { slider = GetComponent<Slider>(); }

void ScoreMeter::SetupStars(const std::vector<int>* scoreGoals) {
  if (!scoreGoals) {
    engine().log().Warning("Scoremeter: invalid level goal!");
    return;
  }
  hasGoals_ = true;
  const std::vector<int>& goals = *scoreGoals;
  maxScore = goals.empty() ? 0 : goals.back();
  RectTransform* bar = slider ? slider->GetComponent<RectTransform>() : nullptr;
  if (!bar || maxScore <= 0) return;
  const float width = bar->width();
  // Goals beyond the star slots have no star to place.
  for (size_t i = 0; i < goals.size() && i < scoreStars.size(); ++i) {
    if (!scoreStars[i]) continue;
    auto* rect = scoreStars[i]->GetComponent<RectTransform>();
    if (!rect) continue;
    rect->anchoredPosition.x =
        width * static_cast<float>(goals[i]) / static_cast<float>(maxScore) - width * 0.5f;
  }
}

void ScoreMeter::UpdateScoreMeter(int score, int starCount) {
  // Past the top goal the value exceeds 1; the slider draws it clamped. A top
  // goal of 0 or less is reached at once, so the bar shows full.
  if (hasGoals_ && slider)
    slider->SetValue(maxScore > 0 ? static_cast<float>(score) / static_cast<float>(maxScore) : 1.0f);
  for (int i = 0; i < starCount && i < static_cast<int>(scoreStars.size()); ++i)
    if (scoreStars[static_cast<size_t>(i)]) scoreStars[static_cast<size_t>(i)]->Activate();
}

}  // namespace m3
