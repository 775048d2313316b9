#pragma once
// The playtesting bot: plays whole games the way a quick player would, and
// the statistics of many such games.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/LevelFiles.h"

namespace m3 {
class Board;
class LevelGoalCollected;
class Random;
}  // namespace m3

namespace m3::sim {

// random: any swap that makes something; greedy: the one whose first clear
// scores most (and does most for the goals still open); search: rollouts of
// the greedy bot's best few, as a strong player weighs a move.
enum class Policy { Random, Greedy, Search };
const char* PolicyName(Policy policy);
std::optional<Policy> ParsePolicy(const std::string& name);

struct SwapChoice {
  int x1, y1, x2, y2;
  int firstClearScore = 0;  // What the first clearing pass of this swap scores.
  // What that pass does for the level's collection goals still open, in
  // points (see FindSwaps); 0 on a level without them.
  int goalValue = 0;
};

// Every swap of two neighbours that makes a line or sets off a colour bomb,
// columns left to right, each bottom to top, right neighbour before the upper.
// With the level's collection goals, each swap's goalValue counts what its
// first clearing pass would collect and how far it would bring the goals'
// collectibles down.
// Without `scores` every firstClearScore and goalValue is left 0 (a random
// pick needs neither).
std::vector<SwapChoice> FindSwaps(Board& board, const LevelGoalCollected* goals = nullptr, bool scores = true);

// A level's goal as the tuner tries it, set before the first frame; what is
// not set stays as the level has it.
struct GoalChange {
  std::optional<int> moves, time;
  // The first collection goal's count; the others keep their proportion to it.
  std::optional<int> firstToCollect;
  std::optional<std::vector<int>> scoreGoals;
  bool any() const { return moves || time || firstToCollect || scoreGoals; }
};

// Swaps a search rollout plays before it is judged by its pace. Shorter
// rollouts won more, not less (levels 5, 7, 15, 16, 19, 20, 200 games each:
// the greedy play-out's mistakes pile up over a long rollout, while the pace
// of its first few swaps tells the candidates apart), and cost far less.
constexpr int kDefaultHorizon = 6;

struct BotOptions {
  uint64_t seed = 1;  // Game i plays with seed + i.
  Policy policy = Policy::Random;
  double think = 1;   // Game seconds between input coming back and the swap.
  // The search bot plays each of the greedy bot's best `candidates` swaps out
  // `rollouts` times to the end of the game, with the greedy bot on a
  // rules-only copy of the board whose random numbers are drawn afresh, and
  // makes the swap that wins most.
  int candidates = 5;
  int rollouts = 4;
  // Swaps a rollout plays before it is judged by its pace (0: to the end).
  int horizon = kDefaultHorizon;
  GoalChange change;
  float dt = 1.0f / 60.0f;
  bool check = false;
};

struct GameResult {
  uint64_t seed = 0;
  bool winner = false;
  int score = 0, stars = 0, movesUsed = 0;
  int movesLeft = 0, timeLeft = 0;  // As the closing message found them.
  double gameTime = 0;
  std::optional<std::string> failure;  // A broken invariant, with the board.
};

// Plays one game from the first frame to the closing message.
GameResult PlayGame(const LevelFile& level, const BotOptions& options, uint64_t seed);

}  // namespace m3::sim
