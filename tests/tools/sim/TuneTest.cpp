// match3-sim tune: a limit found for a target win rate, written into the
// level file and nowhere else, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/sim/SimFiles.h"

using namespace m3;
using m3::test::ReadAll;
using m3::test::Sim;
using m3::test::SimResult;
using ::testing::HasSubstr;

namespace {
const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels";
}

TEST(Tune, FindsTheMovesForATargetAndWritesThemIntoTheLevel) {
  // The scored fixture: 1000 points in 30 moves, which the greedy bot nearly
  // always makes; fewer moves bring it down.
  test::SimFiles f;
  const std::string original = ReadAll(kLevels + "/test/scored.json");
  const std::string level = f.Write("scored.json", original);
  const SimResult r = Sim({"tune", level, "--levels", kLevels, "--target", "50%", "--policy", "greedy", "--think", "0",
                           "--plays", "200", "--write", "--json", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = r.Json();
  EXPECT_EQ(j["knob"], "moves");
  EXPECT_EQ(j["from"], 30);
  const int to = j["to"];
  EXPECT_LT(to, 30);
  EXPECT_NEAR(j["winRate"].get<double>(), 0.5, 0.2);
  // Each probe played only until it was decided, and the chosen value is one of them.
  bool found = false;
  for (const auto& p : j["probes"]) {
    EXPECT_LE(p["games"].get<int>(), 200);
    found |= p["value"] == to;
  }
  EXPECT_TRUE(found);
  std::string expected = original;
  const std::string was = "\"movesLeft\": 30";
  ASSERT_NE(expected.find(was), std::string::npos);
  expected.replace(expected.find(was), was.size(), "\"movesLeft\": " + std::to_string(to));
  EXPECT_EQ(ReadAll(level), expected) << "only the moves change";
}

TEST(Tune, RefusesWhatItCannotTune) {
  test::SimFiles f;
  const std::string scored = kLevels + "/test/scored.json", timed = kLevels + "/test/timed.json";
  struct Case {
    sim::Args args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"tune", scored}, "give --target P, or --stars"},
      {{"tune", scored, "--target", "1.5"}, "--target takes a win rate between 0 and 1"},
      {{"tune", scored, "--target", "0.5", "--knob", "time"}, "the level is limited by moves, not time"},
      {{"tune", timed, "--target", "0.5", "--knob", "moves"}, "the level is limited by time, not moves"},
      {{"tune", "--target", "0.5"}, "give a level file"},
  };
  for (const auto& c : cases) {
    const SimResult r = Sim(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
  }
}

TEST(Tune, StopsAtTheMostALevelFileTakes) {
  // The collected fixture with moves to spare: even 50 reds (the loader's
  // limit) stay easy, so the search would go past it, and a file with more
  // would no longer load.
  test::SimFiles f;
  std::string text = ReadAll(kLevels + "/test/collected.json");
  const std::string was = "\"movesLeft\": 30";
  ASSERT_NE(text.find(was), std::string::npos);
  text.replace(text.find(was), was.size(), "\"movesLeft\": 150");
  const std::string level = f.Write("collected.json", text);
  const SimResult r = Sim({"tune", level, "--levels", kLevels, "--knob", "goals", "--target", "1%", "--policy", "greedy",
                           "--think", "0", "--plays", "10", "--write"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("goals: 10 -> 50"));
  EXPECT_THAT(r.out, HasSubstr("no further than 50 (the most a level file takes), and the level is still too easy"));
  const SimResult check = Sim({"check", level, "--levels", kLevels});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}
