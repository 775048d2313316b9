#include "hud/ScoreMeter.h"

#include <algorithm>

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
  goals_.clear();
  marks_.clear();
  if (maxScore > 0) {
    goals_ = goals;
    for (int goal : goals) marks_.push_back(static_cast<float>(goal) / static_cast<float>(maxScore));
    // From the top star down, each at least the gap before the next.
    for (size_t i = marks_.size() - 1; i-- > 0;)
      marks_[i] = std::max(0.0f, std::min(marks_[i], marks_[i + 1] - minStarGap));
  }
  RectTransform* bar = slider ? slider->GetComponent<RectTransform>() : nullptr;
  if (!bar || maxScore <= 0) return;
  const float width = bar->width();
  // Goals beyond the star slots have no star to place.
  for (size_t i = 0; i < goals.size() && i < scoreStars.size(); ++i) {
    if (!scoreStars[i]) continue;
    auto* rect = scoreStars[i]->GetComponent<RectTransform>();
    if (!rect) continue;
    rect->anchoredPosition.x = width * marks_[i] - width * 0.5f;
  }
}

float ScoreMeter::FillAt(int score) const {
  // A top goal of 0 or less is reached at once, so the bar shows full.
  if (maxScore <= 0) return 1.0f;
  const float share = static_cast<float>(score) / static_cast<float>(maxScore);
  if (minStarGap <= 0 || score >= maxScore) return share;
  // Between two goals the bar runs from one star to the next.
  int fromScore = 0;
  float fromMark = 0;
  for (size_t i = 0; i < goals_.size(); ++i) {
    if (score < goals_[i]) {
      if (goals_[i] <= fromScore) return marks_[i];
      const float part = static_cast<float>(score - fromScore) / static_cast<float>(goals_[i] - fromScore);
      return fromMark + (marks_[i] - fromMark) * part;
    }
    fromScore = goals_[i];
    fromMark = marks_[i];
  }
  return share;
}

void ScoreMeter::UpdateScoreMeter(int score, int starCount) {
  // Past the top goal the value exceeds 1; the slider draws it clamped.
  if (hasGoals_ && slider) slider->SetValue(FillAt(score));
  for (int i = 0; i < starCount && i < static_cast<int>(scoreStars.size()); ++i)
    if (scoreStars[static_cast<size_t>(i)]) scoreStars[static_cast<size_t>(i)]->Activate();
}

}  // namespace m3
