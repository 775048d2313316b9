// Goals of breakable tiles and cages, on the collection fixture with its
// goals replaced, through match3-sim and a board text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/tools/sim/SimFiles.h"

using namespace m3;

namespace {

const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels";

struct BreakGoal : ::testing::Test {
  test::SimFiles files;

  // The fixture's collection goals become these (their JSON objects).
  std::string Level(const std::vector<std::string>& goals) {
    std::string level = test::ReadAll(kLevels + "/test/collected.json");
    const std::string list = "\"collectionGoals\": [\"#GoalRed\", \"#GoalCollectible\"]";
    const size_t at = level.find(list);
    EXPECT_NE(at, std::string::npos);
    std::string ids, children;
    for (size_t i = 0; i < goals.size(); ++i) {
      ids += std::string(i ? ", " : "") + "\"#Goal" + std::to_string(i) + "\"";
      children += ", {\"id\": \"Goal" + std::to_string(i) + "\", \"components\": [" + goals[i] + "]}";
    }
    level.replace(at, list.size(), "\"collectionGoals\": [" + ids + "]");
    const std::string lastChild = "\"numberToCollect\": 1}]\n        }";
    EXPECT_NE(level.find(lastChild), std::string::npos);
    level.insert(level.find(lastChild) + lastChild.size(), children);
    const std::string board = "\"type\": \"Board\",";
    level.insert(level.find(board) + board.size(), " \"cagePrefab\": \"@Cage\",");
    return files.Write("goals.json", level);
  }

  test::SimResult Play(const std::string& level, const std::string& board, const std::string& script) {
    return test::Sim({"play", level, "--levels", kLevels, "--board", files.Write("board.txt", board), "--script",
                      files.Write("s.txt", script), "--check"});
  }
};

// Three reds come together on the bottom row over two one-hit breakable
// tiles and a cage: both tiles break, the cage breaks and its red stays.
const std::string kRedsOverTilesAndACage = test::kQuietRows +
                                          "O P R G O P B G\n"
                                          "R:1 R:1 Y [R] O P B G\n";

TEST_F(BreakGoal, TilesAndCagesCountDownTheirGoals) {
  const std::string level = Level({R"({"type": "CollectionGoal", "collects": "BreakableTiles", "everyOne": true})",
                                   R"({"type": "CollectionGoal", "collects": "Cages", "numberToCollect": 1})"});
  const test::SimResult run = Play(level, kRedsOverTilesAndACage, "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\ndump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::pair<int, int>> counted;
  for (const auto& e : run.Events("collected")) counted.emplace_back(e["goal"], e["left"]);
  EXPECT_EQ(counted, (std::vector<std::pair<int, int>>{{0, 1}, {0, 0}, {1, 0}}))
      << "the tile goal starts at the board's two tiles";
  const auto cages = run.Events("cage");
  ASSERT_EQ(cages.size(), 1u);
  EXPECT_EQ(cages[0]["x"], 3);
  EXPECT_EQ(cages[0]["y"], 0);
  // The freed red stays in its cell; the tiles under the line are plain now.
  std::istringstream bottom(run.Events("board").at(0)["rows"].back().get<std::string>());
  std::vector<std::string> cells{std::istream_iterator<std::string>(bottom), std::istream_iterator<std::string>()};
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[3], "R");
  EXPECT_EQ(cells[0].find(':'), std::string::npos);
  EXPECT_EQ(cells[1].find(':'), std::string::npos);
}

TEST_F(BreakGoal, AGoalOfMoreThanTheBoardHasIsCutDownWithAWarning) {
  const std::string level = Level({R"({"type": "CollectionGoal", "collects": "Cages", "numberToCollect": 3})"});
  const test::SimResult run = Play(level, kRedsOverTilesAndACage, "wait 0.1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto logs = run.Events("log");
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs[0]["text"], "Collection goal 0 asks for 3 cages, and the board starts with 1!");
}

}  // namespace
