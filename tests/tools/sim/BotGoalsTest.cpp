#include <gtest/gtest.h>

#include <string>

#include "pieces/CollectionGoal.h"
#include "game/LevelGoal.h"
#include "tests/board/BoardFixture.h"
#include "tools/sim/Bot.h"

using namespace m3;
using namespace m3::test;

namespace {

// The best swap as the greedy bot weighs it.
sim::SwapChoice Best(Board& board, const LevelGoalCollected* goals) {
  const auto swaps = sim::FindSwaps(board, goals);
  EXPECT_FALSE(swaps.empty());
  sim::SwapChoice best = swaps.front();
  for (const sim::SwapChoice& s : swaps)
    if (s.firstClearScore + s.goalValue > best.firstClearScore + best.goalValue) best = s;
  return best;
}

struct GoalBoard : BoardScene {
  LevelGoalCollected* goals = nullptr;
  GoalBoard() : BoardScene(5, 4) { goals = engine.world().CreateObject("gm")->AddComponent<LevelGoalCollected>(); }
  void Want(const std::string& key, int n) {
    auto* goal = engine.world().CreateObject("goal")->AddComponent<CollectionGoal>();
    goal->prefabToCollect = templates.at(key)->GetComponent<GamePiece>();
    // As the game's collectible templates say; the clones take it when they wake.
    if (key[0] == '@') goal->prefabToCollect->matchValue = MatchValue::None;
    goal->numberToCollect = n;
    goals->collectionGoals.emplace_back(goal);
  }
};

}  // namespace

// Two swaps: four reds in a row on the top, or three greens on the bottom
// row, one under a coin. For the points the reds win; a player after the
// greens or the coin (which the greens' clear brings out) takes the greens,
// and once the goals are met plays for points again.
TEST(BotGoals, GreedyAimsAtTheGoalsStillOpenAndAtPointsWithout) {
  const char* layout =
      "R R B R Y\n"
      "B Y R P Y\n"
      "P B @ Y P\n"
      "G G Y G B\n";
  struct Case {
    const char* what;
    std::string key;  // The goal's template, or none.
    int wanted;
    int x1, y1;       // The swap's first cell.
  };
  for (const Case& c : {Case{"no goals", "", 0, 2, 2}, Case{"greens wanted", "G", 3, 2, 0},
                        Case{"the coin wanted", "@", 1, 2, 0}, Case{"greens all collected", "G", 0, 2, 2}}) {
    GoalBoard scene;
    scene.Layout(layout);
    if (!c.key.empty()) scene.Want(c.key, c.wanted);
    const sim::SwapChoice best = Best(*scene.board, c.key.empty() ? nullptr : scene.goals);
    EXPECT_EQ(std::to_string(best.x1) + "," + std::to_string(best.y1), std::to_string(c.x1) + "," + std::to_string(c.y1))
        << c.what;
  }
}
