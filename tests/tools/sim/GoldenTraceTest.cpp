// The fixture levels played under fixed seeds and scripts must give exactly
// the traces recorded in tests/golden/: restructuring and speed-ups may not
// change a single byte of what the game does.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/sim/Sim.h"

using namespace m3;

namespace {

const std::string kRoot = std::string(MATCH3_SOURCE_DIR) + "/";
const std::string kGolden = kRoot + "tests/golden/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GoldenCase {
  const char* level;
  const char* seed;
  const char* script;
  const char* trace;
  bool check;
};

class GoldenTrace : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTrace, IsByteIdentical) {
  const GoldenCase& c = GetParam();
  sim::Args args{"play", kRoot + "levels/test/" + c.level + ".json", "--seed", c.seed, "--script",
                 kGolden + c.script};
  if (c.check) args.push_back("--check");
  std::ostringstream out, err;
  ASSERT_EQ(sim::RunSim(args, out, err), 0) << err.str();
  EXPECT_TRUE(out.str() == ReadFile(kGolden + c.trace))
      << c.trace << " differs; if play is meant to change, run tests/golden/regenerate.sh and say why";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTrace,
                         ::testing::Values(GoldenCase{"scored", "1", "swaps.script", "scored-1.trace", true},
                                           GoldenCase{"scored", "7", "swaps.script", "scored-7.trace", true},
                                           GoldenCase{"timed", "1", "swaps.script", "timed-1.trace", true},
                                           GoldenCase{"timed", "7", "swaps.script", "timed-7.trace", true},
                                           GoldenCase{"collected", "1", "swaps.script", "collected-1.trace", true},
                                           GoldenCase{"collected", "7", "swaps.script", "collected-7.trace", true},
                                           GoldenCase{"timed", "3", "end.script", "timed-end.trace", true},
                                           GoldenCase{"flow", "1", "end.script", "flow-end.trace", false}),
                         [](const ::testing::TestParamInfo<GoldenCase>& p) {
                           std::string name = p.param.trace;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(GoldenBot, FiftyGameSummaryIsUnchangedForAnyNumberOfJobs) {
  // The frame step and the games came into the JSON after the summary was
  // recorded (for merges); the summary is what must not change.
  const auto compared = [](nlohmann::json j) {
    for (auto key : {"level", "gameSecondsPerWallSecond", "wallSeconds", "dt", "games"}) j.erase(key);
    return j.dump(2);
  };
  const std::string want = compared(nlohmann::json::parse(ReadFile(kGolden + "bot-scored-50.json")));
  for (const char* jobs : {"1", "4"}) {
    std::ostringstream out, err;
    ASSERT_EQ(sim::RunSim({"bot", kRoot + "levels/test/scored.json", "--plays", "50", "--seed", "1", "--jobs", jobs,
                           "--json", "-"},
                          out, err),
              0)
        << err.str();
    // The summary may be preceded by the text report on the same stream.
    const std::string text = out.str();
    EXPECT_EQ(compared(nlohmann::json::parse(text.substr(text.find('{')))), want) << "--jobs " << jobs;
  }
}

}  // namespace
