#pragma once
#include <vector>

#include "hud/ScoreStar.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

class LevelGoal;

// A slider that fills towards the level's top score goal, with a star marker
// placed along it at each goal.
class ScoreMeter : public Component {
 public:
  Ref<Slider> slider;
  std::vector<Ref<ScoreStar>> scoreStars{3};
  Ref<LevelGoal> levelGoal;
  int maxScore = 0;

  void OnCreate() override;
  void SetupStars(LevelGoal* goal);
  void UpdateScoreMeter(int score, int starCount);
};

}  // namespace m3
