#include "hud/MessageWindow.h"

namespace m3 {

void MessageWindow::ShowMessage(const SpriteRef& sprite, const std::string& message, const std::string& buttonMessage) {
  if (messageImage) messageImage->sprite = sprite;
  if (messageText) messageText->SetText(message);
  if (buttonText) buttonText->SetText(buttonMessage);
}

void MessageWindow::ShowScoreMessage(int scoreGoal) {
  ShowMessage(goalIcon, "score goal \n" + std::to_string(scoreGoal), "start");
}

void MessageWindow::ShowWinMessage() { ShowMessage(winIcon, "level\ncomplete", "ok"); }

void MessageWindow::ShowLoseMessage() { ShowMessage(loseIcon, "level\nfailed", "ok"); }

void MessageWindow::ShowGoal(const std::string& caption, const SpriteRef& icon) {
  if (!caption.empty()) ShowGoalCaption(caption, 0, 0);
  if (icon) ShowGoalImage(icon);
}

// The shift is relative: shifts add up for as long as the scene lives.
void MessageWindow::ShowGoalCaption(const std::string& caption, int offsetX, int offsetY) {
  if (!goalText) return;
  goalText->SetText(caption);
  if (auto* rect = goalText->GetComponent<RectTransform>()) {
    rect->anchoredPosition.x += static_cast<float>(offsetX);
    rect->anchoredPosition.y += static_cast<float>(offsetY);
  }
}

void MessageWindow::ShowGoalImage(const SpriteRef& icon) {
  if (!goalImage) return;
  goalImage->gameObject().SetActive(true);
  goalImage->sprite = icon;
  if (!icon) goalImage->gameObject().SetActive(false);
}

void MessageWindow::ShowTimedGoal(int time) { ShowGoal(std::to_string(time) + " seconds", timerIcon); }

void MessageWindow::ShowMovesGoal(int moves) { ShowGoal(std::to_string(moves) + " moves", movesIcon); }

void MessageWindow::ShowCollectionGoal(bool state) {
  if (collectionGoalLayout) collectionGoalLayout->SetActive(state);
  if (state) ShowGoal("", collectIcon);
}

void MessageWindow::ShowResult(int stars, int score, const std::string& detail, bool showGoalRow) {
  for (size_t i = 0; i < resultStars.size(); ++i)
    if (Image* star = resultStars[i].get()) {
      star->gameObject().SetActive(true);
      star->sprite = static_cast<int>(i) < stars ? starLit : starUnlit;
    }
  if (scoreText) {
    scoreText->gameObject().SetActive(true);
    scoreText->SetText("score " + std::to_string(score));
  }
  if (detailText) {
    detailText->gameObject().SetActive(!detail.empty());
    detailText->SetText(detail);
  }
  if (goalText) goalText->SetText("");
  ShowGoalImage(nullptr);
  if (collectionGoalLayout) collectionGoalLayout->SetActive(showGoalRow);
}

bool MessageWindow::ShowFlowControls(bool isWinner, bool hasMap) {
  if (!nextButton && !retryButton && !mapButton) return false;
  if (startButton) startButton->SetActive(false);
  if (nextButton) nextButton->SetActive(isWinner);
  if (retryButton) retryButton->SetActive(!isWinner);
  if (mapButton) mapButton->SetActive(hasMap);
  return true;
}

}  // namespace m3
