/*
 * Binds the settings that the simulator's commands share to a command line, and checks and
 * converts them after parsing. The Add functions register options that write into the caller's
 * struct, so that struct must stay in place until the parse is over. AddBotRunOptions builds on
 * the smaller Add functions; CheckOneLevel and CheckJobs then judge what a single option cannot,
 * and Bot turns the parsed values into the bot's own options. ReadInput and WriteJson both take
 * "-" for a standard stream.
 */
#include "tools/sim/Options.h"

#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/files/RegularFile.h"

namespace m3::sim {

void AddLevel(cli::CommandLine& cli, RunOptions& run, const std::string& name) { cli.Arguments(name, run.arguments); }

void AddSeed(cli::CommandLine& cli, RunOptions& run, const std::string& help) { cli.Seed(help, run.seed); }

void AddFrameStep(cli::CommandLine& cli, RunOptions& run) {
  cli.Value("--dt", "SECONDS", "game time of one frame, 0.001 to 0.1 (default 1/60)",
            "--dt takes seconds from 0.001 to 0.1", [&run](const std::string& v) {
              double dt = 0;
              // The range is tested on the double, before the narrowing to float, and run.dt is
              // written only once the value passes, so a refused one leaves the default. Both ends
              // are accepted: 0.001 passes, 0.0009 does not.
              if (!cli::ParseSeconds(v, dt) || dt < kShortestFrameStep || dt > kLongestFrameStep) return false;
              run.dt = static_cast<float>(dt);
              return true;
            });
}

void AddCheck(cli::CommandLine& cli, RunOptions& run, const std::string& help) { cli.Flag("--check", help, run.check); }

void AddLevelsFolder(cli::CommandLine& cli, RunOptions& run, const std::string& help) {
  cli.Text("--levels", "DIR", help, "--levels needs a folder", run.levelsDir);
}

std::optional<std::string> CheckOneLevel(const RunOptions& run, const std::string& twoGiven) {
  // No argument at all passes here, because a command may get its level another way, as play does
  // with --campaign.
  if (run.arguments.size() > 1) return twoGiven;
  return std::nullopt;
}

BotOptions BotRunOptions::Bot() const {
  BotOptions o;
  o.seed = run.seed;
  o.dt = run.dt;
  o.check = run.check;
  o.think = think;
  // The narrowing from long loses nothing on parsed values: AddBotRunOptions caps these three at
  // 100, 1000 and 500.
  o.candidates = static_cast<int>(candidates);
  o.rollouts = static_cast<int>(rollouts);
  o.horizon = static_cast<int>(horizon);
  return o;
}

void AddBotRunOptions(cli::CommandLine& cli, BotRunOptions& options, const BotRunHelp& help) {
  const std::vector<std::string>& policies = help.policies;
  // Set before the parse, so that --policy overwrites it and a run without the option keeps the
  // command's default.
  options.policy = help.defaultPolicy;
  cli.Whole("--plays", "N", help.plays, "--plays takes a count of 1 or more", 1, std::numeric_limits<long>::max(),
            options.plays);
  AddSeed(cli, options.run, help.seed);
  // Joins the names for the error message: a, b and c give "a, b or c", two give "a or b". The
  // first name is tested for first, so a single one gets no "or".
  std::string choices;
  for (size_t i = 0; i < policies.size(); ++i)
    choices += (i == 0 ? "" : i + 1 == policies.size() ? " or " : ", ") + policies[i];
  cli.Choice("--policy", policies, help.policy, "--policy is " + choices, options.policy);
  cli.Whole("--candidates", "N", "the search bot's swaps to weigh: the greedy bot's best N (default 5)",
            "--candidates takes 1 to 100", 1, 100, options.candidates);
  cli.Whole("--rollouts", "N", "the search bot's games played out per candidate (default 4)",
            "--rollouts takes 1 to 1000", 1, 1000, options.rollouts);
  cli.Whole("--horizon", "N",
            "the search bot's swaps per rollout before it is judged by its pace (default " +
                std::to_string(kDefaultHorizon) + "; 0: to the end of the game)",
            "--horizon takes 0 to 500", 0, 500, options.horizon);
  cli.Value("--think", "SECONDS",
            "the bot's wait before each swap (default 1; 0 swaps in the first frame that input is back)",
            "--think takes seconds of 0 or more", [&options](const std::string& v) { return cli::ParseSeconds(v, options.think); });
  cli.Whole("--jobs", "J", "games on J threads at once (default 1)", "--jobs takes 1 to 256", 1, 256, options.jobs);
  cli.Text("--json", "FILE", "also write the summary as one JSON object (- for standard output)",
           "--json needs a file or -", options.json);
  AddCheck(cli, options.run, "check the board after every resolution, as play --check does");
  AddFrameStep(cli, options.run);
  AddLevelsFolder(cli, options.run, help.levels);
}

std::optional<std::string> CheckJobs(const BotRunOptions& options) {
#ifdef __EMSCRIPTEN__
  // The browser and node builds have neither processes nor threads to share the games out.
  if (options.jobs > 1) return "--jobs above 1 is not available in this build; use --jobs 1";
#else
  (void)options;
#endif
  return std::nullopt;
}

bool WriteJson(const nlohmann::ordered_json& summary, const std::string& file, std::ostream& out) {
  if (file == "-") {
    // Without an indent the object stays on one line; the file below gets an indent of two.
    out << summary.dump() << "\n";
    return true;
  }
  std::ofstream j(file);
  if (!j) return false;
  j << summary.dump(2) << "\n";
  return static_cast<bool>(j);
}

Result<std::string> ReadInput(const std::string& path, FileKind kind) {
  if (path != "-") return ReadRegularFile(path, kind);
  // Standard input may be a pipe that never ends: read no further than the
  // cap, as for a file.
  std::string text;
  char buffer[16384];
  // The last read usually comes up short and fails, yet its bytes count. For 20000 bytes the first
  // read fills 16384, the second fails with 3616 that are still appended, and the third gets none
  // and ends the loop.
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(std::cin.gcount()));
    // Tested after each chunk, so at most one buffer is held beyond the cap; input of exactly the
    // cap passes.
    if (text.size() > MaxBytes(kind)) return Error{TooLarge(kind)};
  }
  // Reaching the end also sets the fail bit, so only the bad bit tells a read error. Empty input
  // answers an empty text.
  if (std::cin.bad()) return Error{"it cannot be read"};
  return text;
}

}  // namespace m3::sim
