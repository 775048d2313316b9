// Bot runs over neighbouring seeds, merged, sum up as the one run over all
// their games would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/tools/sim/SimFiles.h"
#include "tools/sim/Sim.h"

using namespace m3;
using m3::test::Sim;
using m3::test::SimResult;
using ::testing::HasSubstr;

namespace {

// The one fixture every run here plays, since files from different levels would be refused by
// merge.
const std::string kScored = std::string(MATCH3_SOURCE_DIR) + "/levels/test/scored.json";


// The text without its speed line, and the JSON without its wall-clock
// fields: all that two runs of the same games must agree on.
std::string WithoutSpeed(const std::string& text) {
  // A line is dropped if "speed" stands anywhere in it. The kept lines get their newline back, as
  // getline takes it off, so a text without a final newline gains one on both sides of a
  // comparison.
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.find("speed") == std::string::npos) kept += line + "\n";
  return kept;
}
// A text that is not JSON throws here and fails the test. Erasing a key that is absent does
// nothing.
nlohmann::json WithoutWallClock(const std::string& text) {
  auto j = nlohmann::json::parse(text);
  j.erase("wallSeconds");
  j.erase("gameSecondsPerWallSecond");
  return j;
}

// Plays seeds from `seed` on, writes the run's JSON and answers its file.
std::string Shard(test::SimFiles& f, const std::string& name, int seed, int plays) {
  // The file name comes back even when the run failed: an ASSERT cannot be used in a function that
  // returns a value, so a failed run is noted and the test goes on.
  const std::string file = (f.dir / name).string();
  const SimResult r = Sim({"bot", kScored, "--think", "0", "--seed", std::to_string(seed), "--plays",
                           std::to_string(plays), "--json", file});
  EXPECT_EQ(r.status, 0) << r.err;
  return file;
}

TEST(Merge, ShardsInAnyOrderSumUpAsOneRunAndMergeAgain) {
  test::SimFiles f;
  const std::string wholeJson = (f.dir / "whole.json").string();
  const SimResult whole = Sim({"bot", kScored, "--think", "0", "--plays", "6", "--json", wholeJson});
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::ifstream in(wholeJson);
  const std::string wholeText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Seeds 1 and 2, then 3 to 5, then 6: together the six games of the whole run. That run is given
  // no seed, so the comparison holds only while the bot starts from seed 1 by default.
  const std::string a = Shard(f, "a.json", 1, 2), b = Shard(f, "b.json", 3, 3), c = Shard(f, "c.json", 6, 1);

  const std::string bc = (f.dir / "bc.json").string();
  // The later shard is named first, so the merge has to sort by seed. Its output is then an input
  // itself, so a merged file must hold all that a bot run's file holds.
  ASSERT_EQ(Sim({"merge", c, b, "--json", bc}).status, 0);
  const SimResult text = Sim({"merge", bc, a});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(WithoutSpeed(text.out), WithoutSpeed(whole.out));
  EXPECT_THAT(text.out, HasSubstr("6 games"));

  // With "--json -" the JSON takes standard output and the text report moves to standard error,
  // which is why err is compared with the whole run's out.
  const SimResult json = Sim({"merge", a, bc, "--json", "-"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(WithoutWallClock(json.out), WithoutWallClock(wholeText));
  EXPECT_EQ(WithoutSpeed(json.err), WithoutSpeed(whole.out));
}

TEST(Merge, RefusesRunsThatDoNotFitTogether) {
  test::SimFiles f;
  // The first file plays seeds 1 and 2, the second 2 and 3, so they share seed 2. The third plays
  // seed 4 alone, which leaves seed 3 out after the first.
  const std::string a = Shard(f, "a.json", 1, 2), overlapping = Shard(f, "o.json", 2, 2), later = Shard(f, "l.json", 4, 1);
  std::ifstream in(a);
  const auto run = nlohmann::json::parse(in);
  // Each change is made to a fresh copy of the good run, so a file differs from a.json in one
  // thing and the message can only be about that.
  auto edited = [&](const std::string& name, auto change) {
    auto j = run;
    change(j);
    return f.Write(name, j.dump(2));
  };
  const std::string otherLevel = edited("level.json", [](auto& j) { j["level"] = "other.json"; });
  const std::string otherThink = edited("think.json", [](auto& j) { j["think"] = 0.5; });
  const std::string old = edited("old.json", [](auto& j) { j.erase("games"); });
  const std::string badGame = edited("bad.json", [](auto& j) { j["games"][1]["score"] = "many"; });
  // The run starts at seed 1, so its second game must be seed 2.
  const std::string skipped = edited("skipped.json", [](auto& j) { j["games"][1]["seed"] = 5; });
  const std::string short_ = edited("short.json", [](auto& j) { j["plays"] = 3; });
  const std::string notJson = f.Write("text.json", "wins: 3\n");

  const struct {
    sim::Args args;
    std::string message;
  } cases[] = {
      {{"merge", a, overlapping}, "both play seed 2"},
      {{"merge", later, a}, "no file plays the seeds 3 to 3 between"},
      {{"merge", a, otherLevel}, "are runs of another level (other.json, "},
      {{"merge", a, otherThink}, "are runs of another think time"},
      {{"merge", a, old}, "old.json: games: missing (write the runs again with this bot's --json)"},
      {{"merge", a, badGame}, "bad.json: games[1].score: expected a whole number"},
      {{"merge", skipped}, "skipped.json: games[1].seed: expected 2"},
      {{"merge", short_}, "short.json: games: holds 2 games where plays says 3"},
      {{"merge", notJson}, "text.json: line 1"},
      {{"merge", (f.dir / "none.json").string()}, "cannot read"},
      {{"merge"}, "give the JSON files of the bot runs"},
      {{"merge", a, "--jobs", "2"}, "unknown option \"--jobs\""},
  };
  // A refusal is a single line on standard error with nothing on standard output, so a caller that
  // reads the JSON never gets half a sum.
  for (const auto& c : cases) {
    const SimResult r = Sim(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
