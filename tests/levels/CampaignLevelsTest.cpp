// Every level of the campaign, played a few times by the bots: it loads, it
// keeps the board's invariants, and the greedy bot can win it. The table of
// win rates in levels/campaign/README.md is where the difficulty is measured;
// this only keeps a level from becoming broken or unwinnable unnoticed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/Types.h"
#include "tests/tools/sim/SimFiles.h"
#include "tools/sim/Bot.h"
#include "tools/sim/CampaignList.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

using namespace m3;

namespace {

const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels";

sim::CampaignFile ReadList() {
  Result<sim::CampaignFile> list = sim::ReadCampaignList(kLevels + "/campaign/campaign.json", kLevels);
  if (!list) ADD_FAILURE() << list.error();
  return list.value_or(sim::CampaignFile{});
}

int LevelCount() { return static_cast<int>(ReadList().levels.size()); }

class CampaignLevel : public ::testing::TestWithParam<int> {};

}  // namespace

TEST(CampaignList, HoldsAtLeastTwentyLevelsEachWithAGoalLine) {
  const sim::CampaignFile list = ReadList();
  EXPECT_GE(list.levels.size(), 20u);
  for (const auto& level : list.levels) EXPECT_FALSE(level.goal.empty()) << level.file;
}

// The opening levels teach cascades: the first swap of their starting layout
// clears a line, and the pieces that fall make a second one, whatever the
// random fill around them.
TEST(CampaignList, OpeningLevelsSetUpACascadeForTheFirstSwap) {
  test::SimFiles f;
  struct Case {
    std::string level, swap;
  };
  for (const Case& c : {Case{"campaign/level01.json", "swap 2 0 3 0"}, Case{"campaign/level03.json", "swap 5 0 6 0"}}) {
    const std::string script = f.Write("cascade.txt", "begin\nwait 2\nsettle\n" + c.swap + "\nsettle\n");
    for (const char* seed : {"1", "2", "3"}) {
      std::ostringstream out, err;
      ASSERT_EQ(sim::RunSim({"play", kLevels + "/" + c.level, "--seed", seed, "--script", script, "--check"}, out, err), 0)
          << err.str();
      int highest = 0;
      std::istringstream lines(out.str());
      for (std::string line; std::getline(lines, line);)
        if (auto j = nlohmann::json::parse(line); j["event"] == "score") highest = std::max(highest, j["multiplier"].get<int>());
      EXPECT_GE(highest, 2) << c.level << ", seed " << seed << ": no cascade after " << c.swap;
    }
  }
}

TEST_P(CampaignLevel, LoadsKeepsItsInvariantsAndCanBeWonByTheGreedyBot) {
  const sim::CampaignFile list = ReadList();
  ASSERT_LT(static_cast<size_t>(GetParam()), list.levels.size());
  const CampaignEntry& entry = list.levels[static_cast<size_t>(GetParam())];
  sim::LevelFiles files(GameTypes());
  sim::LevelFile file;
  std::string error;
  auto found = files.Find(kLevels + "/" + entry.file, kLevels);
  ASSERT_TRUE(found) << found.error();
  file = found.value_or(sim::LevelFile{});
  {
    sim::Session probe(file, sim::SessionOptions{});
    ASSERT_EQ(probe.Start().error(), "");
  }

  sim::BotOptions options;
  options.check = true;
  options.policy = sim::Policy::Random;
  for (uint64_t seed = 1; seed <= 2; ++seed) {
    const sim::GameResult r = sim::PlayGame(file, options, seed);
    ASSERT_FALSE(r.failure) << entry.file << ", random bot, seed " << seed << ": " << *r.failure;
  }
  // Greedy until its first win: a level that it wins 5 % of the time is won
  // within 200 games all but once in 28,000.
  options.policy = sim::Policy::Greedy;
  bool won = false;
  for (uint64_t seed = 1; seed <= 200 && !won; ++seed) {
    const sim::GameResult r = sim::PlayGame(file, options, seed);
    ASSERT_FALSE(r.failure) << entry.file << ", greedy bot, seed " << seed << ": " << *r.failure;
    won = r.winner;
  }
  EXPECT_TRUE(won) << entry.file << ": the greedy bot lost 200 games in a row";
}

INSTANTIATE_TEST_SUITE_P(Levels, CampaignLevel, ::testing::Range(0, LevelCount()),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Level" + std::to_string(param.param + 1);
                         });
