/*
 * Writes texts, sprites and visibility into the panel's widgets, skipping a widget that isn't set.
 * The time, moves and collection goals funnel through ShowGoal into the goal caption and picture.
 * ShowCollectionOpening shifts the goal row and ShowResult puts it back, sharing rowHome_ and
 * isRowMoved_. ShowResult also sets the state that CelebrateRoutine then animates from over the
 * following frames.
 */
#include "hud/MessageWindow.h"

#include <algorithm>

#include "fx/SoundManager.h"
#include "hud/RectXformMover.h"

namespace m3 {

void MessageWindow::ShowMessage(const SpriteRef& sprite, const std::string& message, const std::string& buttonMessage) {
  if (messageImage) messageImage->sprite = sprite;
  if (messageText) messageText->SetText(message);
  if (buttonText) buttonText->SetText(buttonMessage);
}

void MessageWindow::ShowScoreMessage(int scoreGoal) {
  ShowMessage(goalIcon, "score goal \n" + std::to_string(scoreGoal), "start");
}

void MessageWindow::ShowWinMessage() { ShowMessage(winIcon, winMessage, "ok"); }

void MessageWindow::ShowLoseMessage() { ShowMessage(loseIcon, loseMessage, "ok"); }

// An empty caption or null icon means "leave as it is", not "clear": ShowCollectionGoal relies on
// this to change the picture alone. To clear, ShowResult goes to the text and to ShowGoalImage
// directly.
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
  // Passing false hides only the row; the goal picture keeps its last sprite.
  if (collectionGoalLayout) collectionGoalLayout->SetActive(state);
  if (state) ShowGoal("", collectIcon);
}

void MessageWindow::ShowCollectionOpening(int scoreToWin, const SpriteRef& limitIcon) {
  ShowMessage(collectIcon, "collect", "start");
  ShowGoalImage(limitIcon);
  if (auto* row = collectionGoalLayout ? collectionGoalLayout->GetComponent<RectTransform>() : nullptr) {
    // The home position is read once. A second opening would find the row already moved and would
    // save openingGoalRowPosition as its home.
    if (!isRowMoved_) rowHome_ = row->anchoredPosition;
    isRowMoved_ = true;
    row->anchoredPosition = openingGoalRowPosition;
  }
  if (scoreToWinText) {
    scoreToWinText->gameObject().SetActive(scoreToWin > 0);
    scoreToWinText->SetText(scoreToWin > 0 ? "and score " + std::to_string(scoreToWin) : "");
  }
}

namespace {

// Two lines as even as the spaces allow, when one would be too long.
std::string BreakLine(const std::string& line, size_t longest) {
  if (line.size() <= longest) return line;
  size_t best = std::string::npos;
  // Picks the space that leaves the shorter longest half; a tie keeps the earlier one. In the
  // 48-character "Bring 2 coins down to the bottom row in 25 moves" the space at 21 leaves 21 and
  // 26, the one at 25 leaves 25 and 22, so 25 wins. There is one break at most, so a half may
  // still exceed the limit.
  for (size_t i = line.find(' '); i != std::string::npos; i = line.find(' ', i + 1))
    if (best == std::string::npos || std::max(i, line.size() - i - 1) < std::max(best, line.size() - best - 1))
      best = i;
  if (best == std::string::npos) return line;
  return line.substr(0, best) + "\n" + line.substr(best + 1);
}

}  // namespace

void MessageWindow::ShowGoalLine(const std::string& line) {
  if (!goalLineText) return;
  goalLineText->gameObject().SetActive(!line.empty());
  // The floor of 1 comes before the cast, since a negative limit would become a huge size_t and no
  // line would ever break.
  goalLineText->SetText(BreakLine(line, static_cast<size_t>(std::max(1, goalLineCharacters))));
}

void MessageWindow::ShowResult(int stars, int score, const std::string& detail, bool showGoalRow) {
  // Nobody watches a headless engine celebrate.
  const bool celebrates = (starInterval > 0 || scoreCountTime > 0) && !engine().headless();
  for (size_t i = 0; i < resultStars.size(); ++i)
    if (Image* star = resultStars[i].get()) {
      star->gameObject().SetActive(true);
      // Earned stars start unlit when the routine is going to light them one by one; otherwise
      // they are lit here at once.
      star->sprite = static_cast<int>(i) < stars && !(celebrates && starInterval > 0) ? starLit : starUnlit;
    }
  if (scoreText) {
    scoreText->gameObject().SetActive(true);
    scoreText->SetText("score " + std::to_string(celebrates && scoreCountTime > 0 ? 0 : score));
  }
  if (celebrates) StartRoutine(*this, CelebrateRoutine(stars, score));
  if (detailText) {
    detailText->gameObject().SetActive(!detail.empty());
    detailText->SetText(detail);
  }
  if (goalText) goalText->SetText("");
  ShowGoalImage(nullptr);
  if (collectionGoalLayout) collectionGoalLayout->SetActive(showGoalRow);
  // isRowMoved_ guards against a rowHome_ that was never filled, which would send the row to a
  // default position.
  if (auto* row = collectionGoalLayout ? collectionGoalLayout->GetComponent<RectTransform>() : nullptr; row && isRowMoved_)
    row->anchoredPosition = rowHome_;
  if (scoreToWinText) scoreToWinText->gameObject().SetActive(false);
}

bool MessageWindow::ShowFlowControls(bool isWinner, bool hasMap) {
  // Answers before anything is touched, so a window without these controls keeps its start button.
  if (!nextButton && !retryButton && !mapButton) return false;
  if (startButton) startButton->SetActive(false);
  if (nextButton) nextButton->SetActive(isWinner);
  if (retryButton) retryButton->SetActive(!isWinner);
  if (mapButton) mapButton->SetActive(hasMap);
  // A control alone on its row stands in the middle, not where it would
  // stand beside another.
  const Ref<GameObject> controls[] = {nextButton, retryButton, mapButton};
  // Filled on the first call only, before the loop below can centre a control and lose its place.
  // A missing control still adds a 0, so that the indices match those of controls.
  if (controlX_.empty())
    for (const Ref<GameObject>& c : controls) {
      const auto* rect = c ? c->GetComponent<RectTransform>() : nullptr;
      controlX_.push_back(rect ? rect->anchoredPosition.x : 0);
    }
  int shown = 0;
  // Counts after the SetActive calls above. A win without a map shows "next" alone, so it goes to
  // x = 0; with a map two show and both return to their saved x.
  for (const Ref<GameObject>& c : controls) shown += c && c->activeSelf();
  for (size_t i = 0; i < 3; ++i)
    if (auto* rect = controls[i] ? controls[i]->GetComponent<RectTransform>() : nullptr)
      rect->anchoredPosition.x = shown == 1 ? 0 : controlX_[i];
  return true;
}

// Runs beside the caller, one step a frame, with stars and score on a shared clock t that starts
// once the slide time has passed.
Routine MessageWindow::CelebrateRoutine(int stars, int score) {
  // The window slides in first.
  float slide = 0;
  if (auto* mover = GetComponent<RectXformMover>()) slide = mover->timeToMove;
  co_await WaitSeconds(slide);
  // Bounds the index into resultStars when more stars are earned than the panel has.
  const int lit = std::clamp(stars, 0, static_cast<int>(resultStars.size()));
  const float starsTime = starInterval > 0 ? starInterval * static_cast<float>(lit) : 0;
  const float total = std::max(starsTime, scoreCountTime);
  // With no interval ShowResult has already lit the stars, so the loop must not light them again
  // with tween and sound.
  int shownStars = starInterval > 0 ? 0 : lit;
  for (float t = 0;; t += engine().clock().deltaTime) {
    // A loop, since one long frame can pass several due times: at an interval of 0.5, a step from
    // t = 0.4 to 1.1 lights the stars due at 0.5 and 1.0.
    while (shownStars < lit && t >= starInterval * static_cast<float>(shownStars + 1)) {
      if (Image* star = resultStars[static_cast<size_t>(shownStars)].get()) {
        star->sprite = starLit;
        if (auto* tween = star->GetComponent<Tween>()) tween->Play();
      }
      if (SoundManager* sound = SoundManager::Instance(); sound && starSound)
        sound->PlayClipAtPoint(starSound, {}, sound->fxVolume, false);
      ++shownStars;
    }
    if (scoreText && scoreCountTime > 0) {
      // Halfway through scoreCountTime a score of 1000 reads 500; the cap holds the count at the
      // score while later stars are still coming in.
      const float share = std::min(1.0f, t / scoreCountTime);
      scoreText->SetText("score " + std::to_string(static_cast<int>(static_cast<float>(score) * share)));
    }
    // Tested after the drawing, so the last star, due exactly at starsTime, is lit before the loop
    // ends.
    if (t >= total) break;
    co_await NextFrame();
  }
  // Written from the int, because a large score loses its low digits on the way through float.
  if (scoreText) scoreText->SetText("score " + std::to_string(score));
}

}  // namespace m3
