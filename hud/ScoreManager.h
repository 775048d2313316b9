#pragma once
// The level's score, and the label that counts up towards it.
//
// Every AddScore starts its own count-up routine, and all of them step the one
// shared counterValue: with n of them running the label climbs n increments a
// frame. Each ends by itself on the first frame that finds the label caught up.
//
// The score stops at kMaxScore (and at kMinScore going down) instead of
// wrapping: a cascade that goes on long enough at a rising multiplier would
// otherwise turn the best score of a level negative.
#include <cstdint>

#include "shared/Singleton.h"
#include "platform/core/Widgets.h"

namespace m3 {

class ScoreManager : public Singleton<ScoreManager> {
 public:
  static constexpr int kMaxScore = INT32_MAX;
  static constexpr int kMinScore = INT32_MIN;
  // A sum of points, held to the score's range.
  static int Saturated(int64_t sum);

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
