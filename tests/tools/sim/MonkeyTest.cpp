/*
 * Runs the simulator's monkey command in process and checks that its random steps keep the rules
 * of the board, that its script brings the same run about again under play, and that bad arguments
 * are refused. The script is the link between the two commands: its first line is a comment giving
 * the play command with level, seed and check flag, and the tests run that same command with the
 * script's file put in. Exit status 0 stands for a clean run, 2 for bad input and 3 for a broken
 * rule.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/tools/sim/SimFiles.h"
#include "tools/sim/Sim.h"

using namespace m3;
using m3::test::ReadAll;
using m3::test::Sim;
using m3::test::SimResult;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels/test/";



}  // namespace

TEST(Monkey, StormsEveryFixtureWithoutBreakingARule) {
  // The status alone would not show that the storm ran its full length, so the report must also
  // name all 400 steps.
  for (const char* level : {"scored.json", "timed.json", "collected.json", "flow.json"}) {
    const SimResult r = Sim({"monkey", kLevels + level, "--steps", "400", "--seed", "5", "--check"});
    EXPECT_EQ(r.status, 0) << level << ": " << r.err;
    EXPECT_THAT(r.out, HasSubstr("400 steps, seed 5")) << level;
    EXPECT_THAT(r.out, HasSubstr(": ok\n")) << level;
  }
}

TEST(Monkey, ItsScriptReplaysTheRunInPlayEventForEvent) {
  test::SimFiles f;
  const std::string script = (f.dir / "replay.txt").string();
  const std::string monkeyTrace = (f.dir / "monkey.trace").string(), playTrace = (f.dir / "play.trace").string();
  const SimResult r = Sim({"monkey", kLevels + "collected.json", "--steps", "600", "--seed", "11", "--check",
                           "--replay", script, "--trace", monkeyTrace});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadAll(script);
  EXPECT_THAT(text, StartsWith("# match3-sim play " + kLevels + "collected.json --seed 11 --check --script FILE\n"));
  // The heading is one line, so more than 600 newlines leave at least one line of script for each
  // of the 600 steps.
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 600);
  const SimResult replay =
      Sim({"play", kLevels + "collected.json", "--seed", "11", "--check", "--script", script, "--trace", playTrace});
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::string trace = ReadAll(monkeyTrace);
  // Two empty traces would be equal too, so the run must first prove to have traced something.
  EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 100);
  EXPECT_EQ(trace, ReadAll(playTrace));
}

TEST(Monkey, AFailureGivesTheRuleTheSeedAndAScriptThatReplaysItInPlay) {
  // A scene object that carries a piece of its own, off the board, is a stray
  // piece to the checker from the first board at rest.
  test::SimFiles f;
  // The edited level goes into a copy of the whole levels folder, at the same depth as the
  // fixture, so that files looked up relative to it can still be found.
  std::filesystem::copy(std::string(MATCH3_SOURCE_DIR) + "/levels", f.dir / "levels",
                        std::filesystem::copy_options::recursive);
  std::string level = ReadAll(kLevels + "scored.json");
  const std::string objects = R"("objects": [)";
  ASSERT_NE(level.find(objects), std::string::npos);
  // The new object goes in just behind the opening bracket and ends in a comma, which is valid
  // JSON only because the fixture's list already holds an object.
  level.insert(level.find(objects) + objects.size(), R"({"name": "Stray", "position": [20, 20, 0], "components": [{"type": "GamePiece"}]},)");
  const std::string file = (f.dir / "levels/test/stray.json").string();
  std::ofstream(file) << level;

  const SimResult r = Sim({"monkey", file, "--steps", "500", "--seed", "3", "--check"});
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("is in no cell of the grid (seed 3)"));
  // Without --replay the failing run prints its script on standard output, so r.out can be saved
  // as it is and played.
  EXPECT_THAT(r.out, StartsWith("# match3-sim play " + file + " --seed 3 --check --script FILE\n"));
  const std::string script = f.Write("replay.txt", r.out);
  // The level, seed and check flag must match the monkey's run: the seed settles the fill, and
  // without --check the rule would not be looked at.
  const SimResult replay = Sim({"play", file, "--seed", "3", "--check", "--script", script});
  EXPECT_EQ(replay.status, 3);
  EXPECT_THAT(replay.err, HasSubstr("is in no cell of the grid"));
}

TEST(Monkey, BadArgumentsGiveOneLineAndExitTwo) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"monkey"}, "give a level file"},
      {{"monkey", kLevels + "scored.json", "--steps", "many"}, "--steps takes a count"},
      {{"monkey", kLevels + "scored.json", "--steps", "-1"}, "--steps takes a count"},
      {{"monkey", kLevels + "scored.json", "--replay"}, "--replay needs a file"},
      {{"monkey", kLevels + "scored.json", "--jump"}, "unknown option \"--jump\""},
      {{"monkey", kLevels + "missing.json"}, "missing.json"},
  };
  // One newline means the message is the whole output, with no usage text after it.
  for (const auto& c : cases) {
    const SimResult r = Sim(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}
