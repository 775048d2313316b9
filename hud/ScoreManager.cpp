/*
 * Adds points to the score at once and lets the label catch up over later frames.
 */
#include "hud/ScoreManager.h"

#include <algorithm>
#include <string>

namespace m3 {

void ScoreManager::OnActivate() { UpdateScoreText(currentScore); }

int ScoreManager::Saturated(int64_t sum) {
  return static_cast<int>(std::clamp<int64_t>(sum, kMinScore, kMaxScore));
}

void ScoreManager::AddScore(int value) {
  // Summed in 64 bits, as an int sum could overflow before the clamp sees it.
  currentScore = Saturated(int64_t{currentScore} + value);
  StartRoutine(*this, CountScoreRoutine());
}

void ScoreManager::UpdateScoreText(int scoreValue) {
  if (scoreText) scoreText->SetText(std::to_string(scoreValue));
}

Routine ScoreManager::CountScoreRoutine() {
  int iterations = 0;
  while (counterValue < currentScore && iterations < 1000000) {
    // It may overshoot the score for a frame, never the score's range.
    counterValue = Saturated(int64_t{counterValue} + increment);
    UpdateScoreText(counterValue);
    ++iterations;
    co_await NextFrame();
  }
  // Trims the overshoot: towards 12 in steps of 5 the label reads 5, 10, 15, then 12.
  counterValue = currentScore;
  UpdateScoreText(currentScore);
}

}  // namespace m3
