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
  int maxScore = 0;

  void OnCreate() override;
  // The level's score goals, in increasing order; null for a level without
  // a goal, whose bar then stays empty.
  void SetupStars(const std::vector<int>* goals);
  void UpdateScoreMeter(int score, int starCount);

 private:
  bool hasGoals_ = false;
};

}  // namespace m3
