#pragma once
// Command-line options that the simulator's commands share, defined once on
// the shared command line (app/cli) so that their names, help and messages
// are the same in every command.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "platform/core/FileSource.h"
#include "tools/sim/Bot.h"

namespace m3::sim {

// The frame steps --dt takes: a thousand frames a second to ten. Shorter
// ones turn to nothing as a frame's float time (1e-46 passed a test for
// "above 0" and then never advanced the clock), and longer ones skip through
// a swap's half second in a frame or two.
constexpr double kShortestFrameStep = 0.001;
constexpr double kLongestFrameStep = 0.1;

// What play, bot, campaign and monkey take: the level, where the levels
// folder is, the seed, the frame step and the invariant check.
struct RunOptions {
  std::vector<std::string> arguments;  // The level, if given; more is an error.
  std::optional<std::string> levelsDir;
  uint64_t seed = 1;
  float dt = 1.0f / 60.0f;
  bool check = false;

  std::optional<std::string> level() const { return arguments.empty() ? std::nullopt : std::optional(arguments[0]); }
  std::optional<std::filesystem::path> levelsFolder() const {
    return levelsDir ? std::optional<std::filesystem::path>(*levelsDir) : std::nullopt;
  }
};

void AddLevel(cli::CommandLine& cli, RunOptions& run, const std::string& name = "LEVEL");
void AddSeed(cli::CommandLine& cli, RunOptions& run, const std::string& help);
void AddFrameStep(cli::CommandLine& cli, RunOptions& run);
void AddCheck(cli::CommandLine& cli, RunOptions& run, const std::string& help);
void AddLevelsFolder(cli::CommandLine& cli, RunOptions& run,
                     const std::string& help = "where includes and assets are found (default: the\n"
                                               "nearest folder named \"levels\" above the level file)");
// After parsing: one level at most. Answers the message, or nothing.
std::optional<std::string> CheckOneLevel(const RunOptions& run, const std::string& twoGiven = "give one level file");

// What bot and campaign both take on top: how many games, on how many
// threads, the bot's wait and policy, and where the JSON summary goes.
struct BotRunOptions {
  RunOptions run;
  long plays = 100;
  long jobs = 1;
  double think = 1;
  std::string policy;
  long candidates = 5, rollouts = 4, horizon = kDefaultHorizon;  // The search bot's.
  std::optional<std::string> json;

  BotOptions Bot() const;  // Seed, frame step, check and think; the policy is the caller's.
};

// What tells the two commands' help apart.
struct BotRunHelp {
  std::vector<std::string> policies;  // The choices of --policy.
  std::string defaultPolicy, policy, plays, seed, levels;
};
// In the order of the help: --plays, --seed, --policy, --candidates,
// --rollouts, --horizon, --think, --jobs, --json, --check, --dt, --levels.
void AddBotRunOptions(cli::CommandLine& cli, BotRunOptions& options, const BotRunHelp& help);
// After parsing: what this build cannot do. Answers the message, or nothing.
std::optional<std::string> CheckJobs(const BotRunOptions& options);
// Writes a summary to the --json file ("-": one line on `out`). False when
// the file cannot be written.
bool WriteJson(const nlohmann::ordered_json& summary, const std::string& file, std::ostream& out);

// A file the user named, through the one reader (platform/files/RegularFile.h),
// or standard input for "-"; a failure answers the reason.
Result<std::string> ReadInput(const std::string& path, FileKind kind);

}  // namespace m3::sim
