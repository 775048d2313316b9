#include "hud/ScoreManager.h"

#include <string>

namespace m3 {

void ScoreManager::OnActivate() { UpdateScoreText(currentScore); }

void ScoreManager::AddScore(int value) {
  currentScore += value;
  StartRoutine(*this, CountScoreRoutine());
}

void ScoreManager::UpdateScoreText(int scoreValue) {
  if (scoreText) scoreText->SetText(std::to_string(scoreValue));
}

Routine ScoreManager::CountScoreRoutine() {
  int iterations = 0;
  while (counterValue < currentScore && iterations < 1000000) {
    counterValue += increment;
    UpdateScoreText(counterValue);
    ++iterations;
    co_await NextFrame();
  }
  counterValue = currentScore;
  UpdateScoreText(currentScore);
}

}  // namespace m3
