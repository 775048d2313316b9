#pragma once
// match3-sim: the headless tool. Each sub-command lives in its own file and is
// listed once in Sim.cpp; `RunSim` is main() without the process, so tests
// call it directly.
#include <ostream>
#include <string>
#include <vector>

namespace m3::sim {

// Exit status shared by every sub-command.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;   // Bad arguments, or a file that does not load (as cli::kExitBadInput).
constexpr int kExitInvariant = 3;  // A rule of the game was broken during a run.
constexpr int kExitCurve = 4;      // campaign --check-curve: a level is off its designed win rate.

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;  // One line for the program's help.
  // Parses its arguments (answering its own --help) and runs.
  int (*run)(const Args& args, std::ostream& out, std::ostream& err);
};

Command CheckCommand();
Command SchemaCommand();
Command ReferenceCommand();
Command PlayCommand();
Command BotCommand();
Command MergeCommand();
Command CampaignCommand();
Command MonkeyCommand();
Command TuneCommand();

int RunSim(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace m3::sim
