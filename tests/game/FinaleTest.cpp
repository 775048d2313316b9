// The finale of a level won with moves left, through match3-sim on the scored
// fixture with its GameManager's finale turned on: two swaps pass the top
// score goal with 28 moves left (the board of the end-to-end tests), and
// those moves go off as line bombs before the result.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/sim/SimFiles.h"

using namespace m3;

namespace {

const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels";

using test::kFiveRedsThenBoardClear;

const char* kTwoSwaps = "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\nswap 6 8 7 8\n";

struct Finale : ::testing::Test {
  test::SimFiles files;

  test::SimResult Play(const std::string& script, bool on = true) {
    std::string level = test::ReadAll(kLevels + "/test/scored.json");
    const std::string manager = "{\"type\": \"GameManager\"}";
    EXPECT_NE(level.find(manager), std::string::npos);
    if (on) level.replace(level.find(manager), manager.size(), "{\"type\": \"GameManager\", \"finale\": true}");
    return test::Sim({"play", files.Write("finale.json", level), "--levels", kLevels, "--board",
                      files.Write("board.txt", kFiveRedsThenBoardClear), "--script", files.Write("s.txt", script),
                      "--check"});
  }
};

TEST_F(Finale, EachMoveLeftGoesOffAsALineBombAndItsPointsCountInTheResult) {
  const test::SimResult run = Play(std::string(kTwoSwaps) + "end\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto stages = run.Events("stage");
  std::vector<std::string> names;
  for (const auto& s : stages) names.push_back(s["stage"]);
  EXPECT_EQ(names, (std::vector<std::string>{"opening", "play", "settling", "finale", "closing"}));

  const auto shots = run.Events("finale");
  ASSERT_EQ(shots.size(), 28u) << "one bomb for each move left";
  for (const auto& s : shots) EXPECT_TRUE(s["kind"] == "row" || s["kind"] == "column") << s;
  const auto moves = run.Events("moves");
  EXPECT_EQ(moves.back()["movesLeft"], 0) << "the counter spends the moves";

  // The points scored after the finale began are in the result, and the
  // result keeps the moves the level was won with.
  int atFinale = 0, finalePoints = 0;
  for (const auto& s : run.Events("score")) {
    if (s["frame"] < shots.front()["frame"]) atFinale = s["total"];
    else finalePoints += s["points"].get<int>();
  }
  const auto result = run.Events("result").at(0);
  EXPECT_GT(finalePoints, 0);
  EXPECT_EQ(result["score"], atFinale + finalePoints);
  EXPECT_EQ(result["stars"], 3);
  EXPECT_EQ(result["movesLeft"], 28);
}

// A shot waits only for its look, so a tap that plays the rest at once ends
// on the same board with the same score, sooner.
TEST_F(Finale, ATapPlaysTheRestAtOnceToTheSameEnd) {
  const test::SimResult full = Play(std::string(kTwoSwaps) + "end\ndump\n");
  const test::SimResult tapped = Play(std::string(kTwoSwaps) + "settle\nwait 2\npress 0 0\nrelease\nend\ndump\n");
  ASSERT_EQ(full.status, 0) << full.err;
  ASSERT_EQ(tapped.status, 0) << tapped.err;
  ASSERT_FALSE(tapped.Events("finale").empty()) << "the tap came during the finale";
  EXPECT_LT(tapped.Events("result").at(0)["frame"].get<int>(),
            full.Events("result").at(0)["frame"].get<int>());
  EXPECT_EQ(tapped.Events("finale").size(), 28u);
  EXPECT_EQ(tapped.Events("result").at(0)["score"], full.Events("result").at(0)["score"]);
  EXPECT_EQ(tapped.Events("board").at(0)["rows"], full.Events("board").at(0)["rows"]);
}

TEST_F(Finale, OffByDefault) {
  const test::SimResult run = Play(std::string(kTwoSwaps) + "end\n", false);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Events("finale").empty());
  EXPECT_EQ(run.Events("result").at(0)["movesLeft"], 28);
}

}  // namespace
