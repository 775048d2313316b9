#pragma once
// What a level asks of the player, and the two questions that end it: is the
// game over, and is it won. One of the three variants sits on the game
// manager's object.
#include <vector>

#include "pieces/CollectionGoal.h"
#include "shared/SharedTypes.h"
#include "shared/Singleton.h"

namespace m3 {

class GamePiece;

class LevelGoal : public Singleton<LevelGoal> {
 public:
  int scoreStars = 0;
  std::vector<int> scoreGoals{1000, 2000, 3000};
  int movesLeft = 30;
  int timeLeft = 60;
  LevelCounter levelCounter = LevelCounter::Moves;

  void OnActivate() override;
  // The game manager's activation step reads levelCounter, which the scored
  // and timed variants settle in their own activation steps: those must run
  // first.
  int ExecutionOrder() const override { return -1; }

  void Init();
  void UpdateScoreStars(int score);
  void StartCountdown();
  void AddTime(int timeValue);
  // The clock's ceiling for bonus time: the time the level began with.
  int MaxTime() const { return maxTime; }
  virtual bool IsWinner() = 0;
  virtual bool IsGameOver() = 0;

 protected:
  // The score goals as the win and end tests read them. A level without any
  // asks for no score: its first goal is reached at once and its top goal
  // never passed.
  static int Score();
  bool ReachedFirstGoal(int score) const { return scoreGoals.empty() || score >= scoreGoals.front(); }
  bool PassedTopGoal(int score) const { return !scoreGoals.empty() && score > scoreGoals.back(); }
  bool ReachedTopGoal(int score) const { return scoreGoals.empty() || score >= scoreGoals.back(); }

 private:
  int UpdateScore(int score) const;
  Routine CountdownRoutine();
  int maxTime = 0;
};

class LevelGoalScored : public LevelGoal {
 public:
  void OnActivate() override;
  bool IsWinner() override;
  bool IsGameOver() override;
};

class LevelGoalTimed : public LevelGoal {
 public:
  void OnActivate() override;
  bool IsWinner() override;
  bool IsGameOver() override;
};

class LevelGoalCollected : public LevelGoal {
 public:
  std::vector<Ref<CollectionGoal>> collectionGoals;

  bool IsWinner() override;
  bool IsGameOver() override;
  void UpdateGoals(GamePiece* pieceToCheck);
  // A breakable tile or a cage broke: the goals that count them count one.
  void CountBroken(CollectKind kind);
  void UpdateUI();

 private:
  static bool AreGoalsComplete(const std::vector<Ref<CollectionGoal>>& goals);
};

}  // namespace m3
