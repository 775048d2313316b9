#pragma once
// The game loop of one level runs as four routines in a row: the opening
// stage waits for the begin control, the play stage polls the level goal once
// a frame, the settling stage lets a running swap or cascade finish, and the
// closing stage shows the result and waits for the reload control. A level is
// never restarted in place: the reload loads the active scene anew. In a
// campaign the closing message offers the next level, a retry and the map
// instead, and the result goes into the player's progress.
#include "shared/SharedTypes.h"
#include "shared/Singleton.h"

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
  // A level counted in moves and won with moves left ends in a finale: each
  // move left turns a random piece into a line bomb that goes off, before
  // the result; a tap plays the rest at once.
  bool finale = false;
  float finaleStepTime = 0.3f;  // Seconds before and after each bomb goes off.

  void OnCreate() override;
  void OnActivate() override;

  bool IsGameOver() const { return isGameOver; }
  void SetIsGameOver(bool value);
  LevelGoal* GetLevelGoal() const;

  void BeginGame();
  void ReloadScene();
  // The campaign's controls of the closing message. Played alone (no
  // campaign), a level reloads for each of them.
  void NextLevel();
  void RetryLevel();
  void OpenMap();
  void UpdateMoves();
  void ScorePoints(GamePiece* piece, int multiplier, int bonus);
  void AddTime(int timeValue);
  void UpdateCollectionGoals(GamePiece* pieceToCheck);
  // The board has given up shuffling a board without a move: the game ends
  // as lost, whatever the level goal says.
  void BoardOutOfMoves() { isBoardOutOfMoves = true; }
  // A cleared piece: its points, its time bonus, the collection goals.
  void CountClearedPiece(GamePiece& piece, int multiplier, int bonus);

 private:
  Routine ExecuteGameLoop();
  Routine StartGameRoutine();
  Routine PlayGameRoutine();
  Routine WaitForBoardRoutine(float delay);
  Routine FinaleRoutine();
  void SetUpBreakGoals();
  Routine EndGameRoutine();
  void ShowWinScreen();
  void ShowLoseScreen();

  Ref<Board> board;
  bool isReadyToBegin = false;
  bool isReadyToReload = false;
  enum class Exit { Reload, Next, Retry, Map };
  Exit exit_ = Exit::Reload;
  bool isWinner = false;
  bool isGameOver = false;
  bool isBoardOutOfMoves = false;
  // The moves left when the game was won, for the result: the finale spends
  // them on the board, but the level was won with them left.
  int movesLeftAtWin_ = -1;
  Ref<LevelGoal> levelGoal;
  Ref<LevelGoalCollected> levelGoalCollected;
  // What the board and the pieces report.
  Subscriptions heard_;
};

}  // namespace m3
