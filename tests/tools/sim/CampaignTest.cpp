/*
 * Runs the simulator's campaign command on small lists and checks what comes back: the exit
 * status, the text report, the JSON figures and the error line. Each test writes its own lists
 * through SimFiles, while the levels they name come from the source tree by way of --levels.
 * Status 0 means the run went through, 2 that the arguments or a list were refused, and 4 that a
 * level missed its target win rate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/tools/sim/SimFiles.h"
#include "tools/sim/Sim.h"

using namespace m3;
using m3::test::Sim;
using m3::test::SimResult;
using ::testing::HasSubstr;

namespace {

// The lists name their levels relative to this folder, so "test/scored.json" is found under
// levels/test whatever folder the list itself was written to.
const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels";


// A campaign of two fixture levels, one by moves and one by time.
const char* kTwoLevels = R"({"title": "T", "map": "campaign/map.json", "levels": [
  {"file": "test/scored.json", "goal": "Score 1000 points in 30 moves"},
  {"file": "test/timed.json"}]})";

}  // namespace

TEST(Campaign, PlaysEveryLevelWithBothBotsAndSaysWhatEachLevelIs) {
  test::SimFiles f;
  const std::string list = f.Write("campaign.json", kTwoLevels);
  // No --policy is given, and the loop below relies on that run covering all three bots. "--json
  // -" puts the JSON on the same stream as the text report, so r.out holds both.
  const SimResult r = Sim({"campaign", list, "--levels", kLevels, "--plays", "3", "--check", "--rollouts", "1", "--json", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("2 levels, 3 games per level and bot"));
  const auto j = r.Json();
  // Fatal on a mismatch, because j is const and the const index operator of nlohmann::json does
  // not check that an entry exists before it is read.
  ASSERT_EQ(j["levels"].size(), 2u);
  const auto& scored = j["levels"][0];
  EXPECT_EQ(scored["number"], 1);
  EXPECT_EQ(scored["kind"], "scored");
  EXPECT_EQ(scored["counter"], "moves");
  EXPECT_EQ(scored["limit"], 30) << "the stored moves, not the game manager's extra one";
  EXPECT_EQ(scored["width"], 8);
  EXPECT_EQ(scored["height"], 9);
  EXPECT_EQ(scored["goalLine"], "Score 1000 points in 30 moves");
  const auto& timed = j["levels"][1];
  EXPECT_EQ(timed["kind"], "timed");
  EXPECT_EQ(timed["counter"], "time");
  EXPECT_EQ(timed["limit"], 60);
  EXPECT_TRUE(scored["search"].contains("bestFivePercentLeft"));
  EXPECT_FALSE(scored.contains("searchByThink")) << "only a timed level is played at other thinking times";
  ASSERT_EQ(timed["searchByThink"].size(), 3u);
  EXPECT_EQ(timed["searchByThink"][0]["think"], 0.5);
  EXPECT_EQ(timed["searchByThink"][2]["think"], 2.0);
  for (const auto& level : j["levels"])
    for (const char* bot : {"random", "greedy", "search"}) {
      const auto& b = level[bot];
      // Both bounds may touch the rate: three wins in three games give 1.0, and the interval's
      // upper end may then be 1.0 as well.
      const double rate = b["winRate"].get<double>();
      EXPECT_LE(b["winRate95"][0].get<double>(), rate);
      EXPECT_GE(b["winRate95"][1].get<double>(), rate);
      EXPECT_GE(b["meanStars"].get<double>(), 0);
      EXPECT_LE(b["meanStars"].get<double>(), 3);
      // The mean is taken over won games, so a bot that lost all three has none to check.
      if (b["wins"] > 0) {
        EXPECT_GT(b["meanLeftWhenWon"].get<double>(), 0) << level["name"] << " " << bot;
      }
    }
}

// The designed curve: a target per level for the search bot, within 5 points,
// and the campaign's own bounds (its first levels easy, a chapter's last hard).
TEST(Campaign, CheckCurveFailsOnALevelOffItsTargetAndNamesIt) {
  test::SimFiles f;
  // The target goes in as bare JSON text, so "0.3" is read as a number. It is also part of the
  // file name, which keeps the second list from overwriting the first: both are written before
  // either is run.
  auto list = [&](const char* target) {
    return f.Write(std::string("curve-") + target + ".json", std::string(R"({"title": "T", "map": "campaign/map.json", "levels": [
      {"file": "test/scored.json", "target": )") + target + "}]}");
  };
  // Twelve games with few candidates and one rollout keep the search quick, yet one loss would
  // show: 11 wins of 12 are 91.7 %, more than 5 points below a target of 100 %.
  const sim::Args run = {"--levels", kLevels, "--plays", "12", "--policy", "search", "--candidates", "2",
                         "--rollouts", "1", "--check-curve", "--json", "-"};
  // The two runs differ in nothing but the target. A win rate of 100 % is 0 points from 1.0 and 70
  // points from 0.3.
  sim::Args on = {"campaign", list("1.0")}, off = {"campaign", list("0.3")};
  on.insert(on.end(), run.begin(), run.end());
  const SimResult hit = Sim(on);
  ASSERT_EQ(hit.status, 0) << hit.out << hit.err;
  EXPECT_EQ(hit.Json()["levels"][0]["search"]["winRate"], 1.0);
  off.insert(off.end(), run.begin(), run.end());
  const SimResult miss = Sim(off);
  EXPECT_EQ(miss.status, 4) << miss.out << miss.err;
  EXPECT_THAT(miss.out, HasSubstr("curve: level 1: search wins 100.0 %, more than 5 points from its target 30.0 %"));
}

TEST(Campaign, WorkerProcessesGiveTheSameFiguresAsOneProcess) {
  test::SimFiles f;
  const std::string list = f.Write("campaign.json", kTwoLevels);
  const SimResult one = Sim({"campaign", list, "--levels", kLevels, "--plays", "4", "--only", "2", "--json", "-"});
  // Four games cannot be shared evenly among three processes, so the merged figures must also hold
  // for unequal shares.
  const SimResult three =
      Sim({"campaign", list, "--levels", kLevels, "--plays", "4", "--only", "2", "--jobs", "3", "--json", "-"});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  auto a = one.Json(), b = three.Json();
  ASSERT_EQ(a["levels"].size(), 1u) << "--only 2 plays the second level alone";
  EXPECT_EQ(a["levels"][0]["number"], 2);
  EXPECT_EQ(a["levels"], b["levels"]);
}

TEST(Campaign, BadArgumentsAndListsGiveOneLineNamingTheProblem) {
  test::SimFiles f;
  // A sound list, so that the cases using it can fail on their options alone.
  const std::string good = f.Write("good.json", kTwoLevels);
  const std::string noLevels = f.Write("none.json", R"({"title": "T", "map": "m.json", "levels": []})");
  // The second entry has no file. The message counts entries from 0 and calls it levels[1],
  // whereas the report and --only number levels from 1.
  const std::string badEntry = f.Write("entry.json", R"({"map": "m.json", "levels": [{"file": "test/scored.json"}, {"goal": "g"}]})");
  const std::string missing = f.Write("missing.json", R"({"map": "m.json", "levels": [{"file": "test/nowhere.json"}]})");
  const std::string notJson = f.Write("broken.json", "{\"levels\": [");
  // A terminal escape and a line break in a level's path, and a path too long to read.
  const std::string control =
      f.Write("control.json", R"({"map": "campaign/map.json", "levels": [{"file": "test/a\n\u001b[31mb.json"}]})");
  const std::string longName = f.Write(
      "long.json", R"({"map": "campaign/map.json", "levels": [{"file": ")" + std::string(100000, 'y') + R"(.json"}]})");
  struct Case {
    sim::Args args;
    std::string message;
  };
  // Each message is a part of the error line. The doubled backslashes stand for visible text: a
  // line break in a path must be printed as a backslash and an n. The "-gone" path is that of a
  // file never written, and "2-1" is a range that runs backwards.
  const std::vector<Case> cases = {
      {{"campaign", noLevels, "--levels", kLevels}, "levels: expected a list of at least one level"},
      {{"campaign", badEntry, "--levels", kLevels}, "levels[1].file: expected the level's file"},
      {{"campaign", missing, "--levels", kLevels}, "levels[0]: "},
      {{"campaign", notJson, "--levels", kLevels}, "broken.json: "},
      {{"campaign", control, "--levels", kLevels}, "levels[0]: " + std::string(kLevels) + "/test/a\\n\\x1b[31mb.json: cannot find"},
      {{"play", "--campaign", control, "--levels", kLevels}, "test/a\\n\\x1b[31mb.json: the path \"test/a\\n\\x1b[31mb.json\" holds"},
      {{"campaign", longName, "--levels", kLevels}, "yyy...yyy"},
      {{"play", "--campaign", longName, "--levels", kLevels}, "yyy...yyy"},
      {{"campaign", f.Write("x", "{}").append("-gone"), "--levels", kLevels}, "cannot read the file"},
      {{"campaign", good, "--levels", kLevels, "--only", "3"}, "the campaign has 2 levels, not 3"},
      {{"campaign", good, "--levels", kLevels, "--only", "2-1"}, "--only takes level numbers"},
      {{"campaign", good, "--levels", kLevels, "--policy", "smart"}, "--policy is random, greedy, search, both or all"},
      {{"campaign", good, "--levels", kLevels, "--check-curve"}, "the list sets no level's \"target\""},
      {{"campaign", good, "--levels", kLevels, "--check-curve", "--policy", "both"}, "--check-curve measures the search bot"},
      {{"campaign", good, good}, "give one campaign list"},
      {{"campaign", good, "--plays", "0"}, "--plays takes a count of 1 or more"},
      {{"campaign", good, "--frobnicate"}, "unknown option \"--frobnicate\""},
  };
  for (const auto& c : cases) {
    const SimResult r = Sim(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // A line break printed raw from the control list's path would make a second line here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    // The long path alone has 100000 letters, so this holds only if the message shortens it.
    EXPECT_LT(r.err.size(), 400u) << c.message;
  }
}
