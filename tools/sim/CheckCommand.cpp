#include <optional>

#include "game/Types.h"
#include "platform/core/Engine.h"
#include "platform/headless/Headless.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

const char* kHelp =
    "Usage: match3-sim check [--levels DIR] LEVEL...\n\n"
    "Loads each level file as the game would, without a window, and runs its\n"
    "first frame. Prints \"ok LEVEL\" for each level that loads; for one that does\n"
    "not, prints its first error, on one line:\n"
    "  LEVEL: json.path: what was expected, found what was found\n"
    "Warnings that the game logs while the level starts are printed too.\n\n"
    "Includes and assets are found in the levels folder: the nearest folder named\n"
    "\"levels\" that holds the level file, or DIR when given.\n\n"
    "Exit status: 0 when every level loads, 2 otherwise.\n";

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  std::optional<std::filesystem::path> levelsDir;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--levels") {
      if (i + 1 >= args.size()) {
        err << "match3-sim check: --levels needs a folder\n";
        return kExitBadInput;
      }
      levelsDir = args[++i];
    } else if (a.rfind("--levels=", 0) == 0) {
      levelsDir = a.substr(9);
    } else if (a.size() > 1 && a[0] == '-') {
      err << "match3-sim check: unknown option \"" << a << "\" (see match3-sim check --help)\n";
      return kExitBadInput;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    err << "match3-sim check: give at least one level file (see match3-sim check --help)\n";
    return kExitBadInput;
  }

  LevelFiles levels(GameTypes());
  int failed = 0;
  for (const std::string& typed : files) {
    LevelFile level;
    std::string error;
    if (!levels.Find(typed, levelsDir, level, error)) {
      err << error << "\n";
      ++failed;
      continue;
    }
    // Each level in an engine of its own: nothing carries over between them.
    Engine engine;
    engine.SetTypes(&GameTypes());
    HeadlessRunner runner(engine);
    if (const Result<> loaded = level.library->Load(engine, level.relative, typed); !loaded) {
      err << loaded.error() << "\n";
      ++failed;
      continue;
    }
    runner.Frame();
    for (const LogLine& line : engine.log().Lines())
      if (line.level != LogLevel::Message) err << typed << ": " << ToString(line.level) << ": " << line.text << "\n";
    out << "ok " << typed << "\n";
  }
  return failed ? kExitBadInput : kExitOk;
}

}  // namespace

Command CheckCommand() { return {"check", "Load level files and report the first error in each.", kHelp, Run}; }

}  // namespace m3::sim
