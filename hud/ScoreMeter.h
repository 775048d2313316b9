#pragma once
#include <vector>

#include "hud/ScoreStar.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// A slider that fills towards the level's top score goal, with a star marker
// placed along it at each goal.
class ScoreMeter : public Component {
 public:
  Ref<Slider> slider;
  std::vector<Ref<ScoreStar>> scoreStars{3};
  // The least distance between two stars, as a share of the bar; closer
  // goals have their stars moved apart (towards the start), and the bar
  // fills at each goal's own pace between them, so that it still reaches a
  // star exactly when its goal is scored. 0: every star where its goal is.
  float minStarGap = 0;
  int maxScore = 0;

  void OnCreate() override;
  // The level's score goals, in increasing order; null for a level without
  // a goal, whose bar then stays empty.
  void SetupStars(const std::vector<int>* goals);
  void UpdateScoreMeter(int score, int starCount);
  // How full the bar is at a score (past 1 beyond the top goal).
  float FillAt(int score) const;

 private:
  bool hasGoals_ = false;
  // The goals and where along the bar (0 to 1) their stars stand.
  std::vector<int> goals_;
  std::vector<float> marks_;
};

}  // namespace m3
