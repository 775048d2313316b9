#pragma once
// The level's score, and the label that counts up towards it.
//
// Every AddScore starts its own count-up routine, and all of them step the one
// shared counterValue: with n of them running the label climbs n increments a
// frame. Each ends by itself on the first frame that finds the label caught up.
#include "shared/Singleton.h"
#include "platform/core/Widgets.h"

namespace m3 {

class ScoreManager : public Singleton<ScoreManager> {
 public:
  int currentScore = 0;
  int counterValue = 0;
  int increment = 5;
  Ref<Text> scoreText;

  void OnActivate() override;

  int CurrentScore() const { return currentScore; }
  void AddScore(int value);
  void UpdateScoreText(int scoreValue);

 private:
  Routine CountScoreRoutine();
};

}  // namespace m3
