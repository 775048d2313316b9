/*
 * Picks a sub-command by its name in the first argument, hands it the remaining ones and the two
 * streams, and returns its exit status unchanged. The help text and the lookup read the same list,
 * so a command entered there is both shown and runnable.
 */
#include "tools/sim/Sim.h"

#include <algorithm>

namespace m3::sim {

namespace {

std::vector<Command> Commands() { return {CheckCommand(), PlayCommand(), BotCommand(), MergeCommand(), CampaignCommand(), TuneCommand(), MonkeyCommand(), SchemaCommand(), ReferenceCommand()}; }

void ProgramHelp(std::ostream& out) {
  out << "match3-sim: runs the match-3 game without a window.\n\n"
         "Usage: match3-sim COMMAND [ARGUMENTS...]\n\n"
         "Commands:\n";
  for (const Command& c : Commands()) {
    std::string name = c.name;
    // Pads to a 12-column name field, or to two spaces past a longer name: "tune" grows from 4 to
    // 12, an 11-letter name to 13.
    name.resize(std::max<size_t>(name.size() + 2, 12), ' ');
    out << "  " << name << c.summary << "\n";
  }
  out << "\nRun \"match3-sim COMMAND --help\" for what a command takes.\n"
         "Exit status: 0 on success, 2 for bad arguments or a level that does not load.\n";
}

}  // namespace

int RunSim(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "match3-sim: give a command (see match3-sim --help)\n";
    return kExitBadInput;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    ProgramHelp(out);
    return kExitOk;
  }
  for (const Command& c : Commands()) {
    if (args[0] != c.name) continue;
    return c.run(Args(args.begin() + 1, args.end()), out, err);
  }
  err << "match3-sim: unknown command \"" << args[0] << "\" (see match3-sim --help)\n";
  return kExitBadInput;
}

}  // namespace m3::sim
