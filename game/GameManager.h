#pragma once
#include "game/Singleton.h"
#include "game/SharedTypes.h"

namespace m3 {

class Board;
class GamePiece;
class LevelGoal;
class LevelGoalCollected;

// Runs one level from the opening message to the reload, and turns what the
// board reports (scored pieces, finished moves) into score, stars, time,
// collection progress and the moves count.
class GameManager : public Singleton<GameManager> {
 public:
  void OnCreate() override;
  void OnActivate() override;

  bool IsGameOver() const { return isGameOver; }
  void SetIsGameOver(bool value) { isGameOver = value; }
  LevelGoal* GetLevelGoal() const;

  void BeginGame();
  void ReloadScene();
  void UpdateMoves();
  void ScorePoints(GamePiece* piece, int multiplier, int bonus);
  void AddTime(int timeValue);
  void UpdateCollectionGoals(GamePiece* pieceToCheck);

 private:
  Ref<Board> board;
  bool isReadyToBegin = false;
  bool isReadyToReload = false;
  bool isWinner = false;
  bool isGameOver = false;
  Ref<LevelGoal> levelGoal;
  Ref<LevelGoalCollected> levelGoalCollected;
};

}  // namespace m3
