// The search bot: the same games for a seed, however many threads play them
// and however often, and stronger than the greedy bot it rolls out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/sim/SimFiles.h"

using namespace m3;
using m3::test::Sim;
using m3::test::SimResult;

namespace {
const std::string kRoot = std::string(MATCH3_SOURCE_DIR) + "/";
}

TEST(SearchBot, PlaysTheSameGamesOnOneThreadOrEightAndRunAfterRun) {
  // A timed collection level: the clock, time bonuses and collectibles all
  // feed the rollouts.
  const std::string level = kRoot + "levels/campaign/level16.json";
  auto run = [&](const char* jobs) {
    const SimResult r = Sim({"bot", level, "--policy", "search", "--plays", "4", "--candidates", "2", "--rollouts",
                             "2", "--jobs", jobs, "--json", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.Json();
  };
  const auto one = run("1"), again = run("1"), eight = run("8");
  ASSERT_EQ(one["games"].size(), 4u);
  EXPECT_EQ(one["games"], again["games"]);
  EXPECT_EQ(one["games"], eight["games"]);
  EXPECT_EQ(one["policy"], "search");
  EXPECT_EQ(one["candidates"], 2);
  EXPECT_EQ(one["counter"], "time");
}

TEST(SearchBot, WinsMoreThanTheGreedyBotItPlaysOut) {
  const std::string level = kRoot + "levels/campaign/level15.json";
  auto wins = [&](const char* policy) {
    const SimResult r = Sim({"bot", level, "--policy", policy, "--plays", "30", "--jobs", "4", "--json", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.Json()["wins"].get<int>();
  };
  EXPECT_GT(wins("search"), wins("greedy") + 3);
}
