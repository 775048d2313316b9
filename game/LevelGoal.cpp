/*
 * Decides when a level ends and whether it is won, from the score, the moves or time left and the
 * collection goals. The base class keeps the counters, the star count and the clock, while the
 * variants combine them into their win and end tests. The score is not stored here but read from
 * ScoreManager at each test. Changes to the clock and to collection counts go out as events.
 */
#include "game/LevelGoal.h"

#include "shared/GameEvents.h"
#include "hud/ScoreManager.h"
#include "hud/UIManager.h"

namespace m3 {

namespace {
void ReportTime(Engine& engine, int timeLeft) { engine.events().Publish(TimeChanged{timeLeft}); }
}  // namespace

// --- LevelGoal ----------------------------------------------------------------

void LevelGoal::OnActivate() {
  Init();
  // Needs levelCounter settled beforehand. In a level counted in moves maxTime stays 0, so AddTime
  // would bring timeLeft down to 0.
  if (levelCounter == LevelCounter::Timer) maxTime = timeLeft;
}

void LevelGoal::Init() {
  scoreStars = 0;
  for (size_t i = 0; i + 1 < scoreGoals.size(); ++i)
    if (scoreGoals[i + 1] < scoreGoals[i]) engine().log().Warning("Level goal: setup score goals in increasing order!");
}

// The count stops at the first goal above the score, even when later goals
// are lower.
int LevelGoal::UpdateScore(int score) const {
  // With goals 1000, 2000 and 3000, a score of 2000 gives 2: a goal counts once it is equalled.
  for (size_t i = 0; i < scoreGoals.size(); ++i)
    if (scoreGoals[i] > score) return static_cast<int>(i);
  return static_cast<int>(scoreGoals.size());
}

void LevelGoal::UpdateScoreStars(int score) { scoreStars = UpdateScore(score); }

void LevelGoal::StartCountdown() { StartRoutine(*this, CountdownRoutine()); }

Routine LevelGoal::CountdownRoutine() {
  // Bonus time added during a wait prolongs the loop, but once it has ended, AddTime alone does
  // not restart it.
  while (timeLeft > 0) {
    co_await WaitSeconds(1.0f);
    --timeLeft;
    ReportTime(engine(), timeLeft);
  }
}

// Bonus time never lifts the clock above the level's starting time.
void LevelGoal::AddTime(int timeValue) {
  // The wider type keeps a large bonus from overflowing before the clamp. With a ceiling of 60, 55
  // plus 10 gives 60.
  const long long sum = static_cast<long long>(timeLeft) + timeValue;
  timeLeft = static_cast<int>(sum < 0 ? 0 : (sum > maxTime ? maxTime : sum));
  ReportTime(engine(), timeLeft);
}

int LevelGoal::Score() {
  ScoreManager* score = ScoreManager::Instance();
  return score ? score->CurrentScore() : 0;
}

// --- Variants -----------------------------------------------------------------

void LevelGoalScored::OnActivate() {
  levelCounter = LevelCounter::Moves;
  LevelGoal::OnActivate();
}

bool LevelGoalScored::IsWinner() { return ScoreManager::Instance() && ReachedFirstGoal(Score()); }

// The top goal must be exceeded: with 3000 on top, a score of 3000 plays on and 3001 ends the
// game.
bool LevelGoalScored::IsGameOver() { return PassedTopGoal(Score()) || movesLeft == 0; }

void LevelGoalTimed::OnActivate() {
  levelCounter = LevelCounter::Timer;
  LevelGoal::OnActivate();
  if (UIManager* ui = UIManager::Instance(); ui && ui->timer) ui->timer->InitTimer(timeLeft);
}

bool LevelGoalTimed::IsWinner() { return ScoreManager::Instance() && ReachedFirstGoal(Score()); }

bool LevelGoalTimed::IsGameOver() { return PassedTopGoal(Score()) || timeLeft <= 0; }

bool LevelGoalCollected::IsWinner() {
  return ScoreManager::Instance() && ReachedFirstGoal(Score()) && AreGoalsComplete(collectionGoals);
}

bool LevelGoalCollected::IsGameOver() {
  // Unlike the other variants, equalling the top goal is enough here, but only with the collection
  // complete; otherwise play goes on until the moves or the time run out.
  if (AreGoalsComplete(collectionGoals) && ScoreManager::Instance() && ReachedTopGoal(Score())) return true;
  return levelCounter == LevelCounter::Timer ? timeLeft <= 0 : movesLeft <= 0;
}

// An empty entry keeps the level from ever being complete.
bool LevelGoalCollected::AreGoalsComplete(const std::vector<Ref<CollectionGoal>>& goals) {
  for (const Ref<CollectionGoal>& goal : goals)
    if (!goal || goal->numberToCollect != 0) return false;
  return true;
}

void LevelGoalCollected::UpdateGoals(GamePiece* pieceToCheck) {
  if (pieceToCheck)
    for (size_t i = 0; i < collectionGoals.size(); ++i) {
      CollectionGoal* goal = collectionGoals[i].get();
      if (!goal) continue;
      // Comparing the count before and after publishes an event only for goals this piece changed.
      const int before = goal->numberToCollect;
      goal->CollectPiece(pieceToCheck);
      if (goal->numberToCollect != before)
        engine().events().Publish(PieceCollected{static_cast<int>(i), goal->numberToCollect});
    }
  UpdateUI();
}

void LevelGoalCollected::CountBroken(CollectKind kind) {
  bool counted = false;
  for (size_t i = 0; i < collectionGoals.size(); ++i)
    if (CollectionGoal* goal = collectionGoals[i].get(); goal && goal->CountBroken(kind)) {
      counted = true;
      engine().events().Publish(PieceCollected{static_cast<int>(i), goal->numberToCollect});
    }
  // One refresh serves all the goals that counted.
  if (counted) UpdateUI();
}

void LevelGoalCollected::UpdateUI() {
  if (UIManager* ui = UIManager::Instance()) ui->UpdateCollectionGoalLayout();
}

}  // namespace m3
