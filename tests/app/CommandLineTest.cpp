/*
 * Runs argument lists through one sample command and compares the exit status, the two output
 * texts and the values that reached the caller's variables. A helper defines the command afresh
 * for each list and returns everything in a plain record, so no case sees values left by another.
 * Accepted input comes first, then the wording of errors, then the help text.
 */
#include "app/cli/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace m3;

namespace {

// A command with one option of each kind, as the programs define them.
struct Parsed {
  // Empty when parsing succeeded and the program should go on; otherwise the status to exit with,
  // 0 after help and 2 after an error.
  std::optional<int> status;
  std::string out, err;
  std::vector<std::string> files;
  std::optional<std::string> trace;
  // This and the values below are defaults that stand when their option is absent: an empty
  // argument list leaves steps at 10.
  long steps = 10;
  std::string policy = "random";
  uint64_t seed = 1;
  bool seedGiven = false, check = false;
};

// The definitions bind to fields of p, so parsing writes straight into the record that is
// returned. Their order here is also the order in which the help lists the options.
Parsed Parse(const std::vector<std::string>& args) {
  Parsed p;
  cli::CommandLine cli("tool run", "Runs things.\n", "Exit status: 0 done.\n");
  cli.Arguments("LEVEL", p.files);
  cli.Text("--trace", "FILE|-", "where the trace goes", "--trace needs a file or -", p.trace);
  // The range belongs to the definition: -1 and 1001 are refused with the same words as text that
  // is no number.
  cli.Whole("--steps", "N", "how many steps", "--steps takes a count of 0 or more", 0, 1000, p.steps);
  cli.Choice("--policy", {"random", "greedy"}, "which bot", "--policy is random or greedy", p.policy);
  cli.Seed("seed of the game", p.seed, &p.seedGiven);
  cli.Flag("--check", "check the board", p.check);
  std::ostringstream out, err;
  p.status = cli.Parse(args, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

}  // namespace

TEST(CommandLine, ReadsValuesFlagsAndArgumentsInAnyOrder) {
  // The seed is the largest value a uint64_t holds, joined to its option by an equals sign where
  // the other options take the next argument.
  const Parsed p = Parse({"--steps", "5", "a.json", "--check", "--trace", "-", "--seed=18446744073709551615", "-",
                          "--steps", "7", "--policy", "greedy"});
  ASSERT_EQ(p.status, std::nullopt) << p.err;
  EXPECT_EQ(p.files, (std::vector<std::string>{"a.json", "-"})) << "\"-\" is an argument, standard input";
  EXPECT_EQ(p.trace, "-");
  EXPECT_EQ(p.steps, 7) << "the last value given counts";
  EXPECT_EQ(p.policy, "greedy");
  EXPECT_EQ(p.seed, 18446744073709551615u);
  EXPECT_TRUE(p.seedGiven);
  EXPECT_TRUE(p.check);
  const Parsed none = Parse({});
  EXPECT_EQ(none.status, std::nullopt);
  EXPECT_FALSE(none.seedGiven);
  EXPECT_EQ(none.steps, 10);
}

// Each option's own words, whether its value is bad or missing; the first
// bad argument is the one reported; always one line and exit 2.
TEST(CommandLine, ErrorsAreOneLineInTheOptionsOwnWords) {
  // The seed one above the largest must fail rather than wrap round to 0.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--steps", "-1"}, "tool run: --steps takes a count of 0 or more\n"},
      {{"--steps", "1001"}, "tool run: --steps takes a count of 0 or more\n"},
      {{"--steps", "3x"}, "tool run: --steps takes a count of 0 or more\n"},
      {{"a.json", "--steps"}, "tool run: --steps takes a count of 0 or more\n"},
      {{"--trace"}, "tool run: --trace needs a file or -\n"},
      {{"--policy", "smart"}, "tool run: --policy is random or greedy\n"},
      {{"--seed", "-1"}, "tool run: --seed takes a whole number of 0 or more\n"},
      {{"--seed", "+1"}, "tool run: --seed takes a whole number of 0 or more\n"},
      {{"--seed", " 1"}, "tool run: --seed takes a whole number of 0 or more\n"},
      {{"--seed", "18446744073709551616"}, "tool run: --seed takes a whole number of 0 or more\n"},
      {{"--steps", "x", "--policy", "smart"}, "tool run: --steps takes a count of 0 or more\n"},
      {{"--frobnicate", "3"}, "tool run: unknown option \"--frobnicate\" (see tool run --help)\n"},
      {{"-x"}, "tool run: unknown option \"-x\" (see tool run --help)\n"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.status, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(p.err, c.err) << ::testing::PrintToString(c.args);
    EXPECT_EQ(p.out, "");
  }
  // A value that looks like an option is still the value, as it always was.
  const Parsed p = Parse({"--trace", "--check"});
  EXPECT_EQ(p.status, std::nullopt) << p.err;
  EXPECT_EQ(p.trace, "--check");
}

TEST(CommandLine, HelpComesFromTheDefinitionsAndWinsOverErrors) {
  // The bad count comes before -h, yet its error is dropped: help ends with status 0 and leaves
  // the error text empty.
  const Parsed p = Parse({"--steps", "x", "-h"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(p.out,
            "Usage: tool run LEVEL [--trace FILE|-] [--steps N] [--policy random|greedy]\n"
            "                [--seed N] [--check]\n\n"
            "Runs things.\n\n"
            "  --trace FILE|-          where the trace goes\n"
            "  --steps N               how many steps\n"
            "  --policy random|greedy  which bot\n"
            "  --seed N                seed of the game\n"
            "  --check                 check the board\n"
            "  -h, --help              show this text\n\n"
            "Exit status: 0 done.\n");
}
