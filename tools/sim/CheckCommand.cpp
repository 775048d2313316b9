/*
 * Checks that level files load, one after another, in a headless engine. For each path typed,
 * LevelFiles finds the library that serves it, the library loads the level into a fresh engine,
 * and one frame is run. Results go to standard output and errors and logged warnings to standard
 * error, so the two can be kept apart.
 */
#include <optional>

#include "game/Types.h"
#include "platform/core/Engine.h"
#include "platform/headless/Headless.h"
#include "app/cli/CommandLine.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

const char* kDescription =
    "Loads each level file as the game would, without a window, and runs its\n"
    "first frame. Prints \"ok LEVEL\" for each level that loads; for one that does\n"
    "not, prints its first error, on one line:\n"
    "  LEVEL: json.path: what was expected, found what was found\n"
    "Warnings that the game logs while the level starts are printed too.\n";
const char* kNotes =
    "Includes and assets are found in the levels folder: the nearest folder named\n"
    "\"levels\" that holds the level file, or DIR when given.\n\n"
    "Exit status: 0 when every level loads, 2 otherwise.\n";

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim check", kDescription, kNotes);
  std::vector<std::string> files;
  std::optional<std::string> levelsDirText;
  cli.Arguments("LEVEL...", files);
  cli.Text("--levels", "DIR", "the levels folder", "--levels needs a folder", levelsDirText);
  if (auto status = cli.Parse(args, out, err)) return *status;
  if (files.empty()) return cli.Fail(err, "give at least one level file (see match3-sim check --help)");
  // Left unset when the option is absent, which makes Find look for the folder above each level
  // file.
  std::optional<std::filesystem::path> levelsDir;
  if (levelsDirText) levelsDir = *levelsDirText;

  // Declared outside the loop because it owns the libraries that each found level points to, and
  // so that levels of one folder share a library.
  LevelFiles levels(GameTypes());
  int failed = 0;
  for (const std::string& typed : files) {
    const Result<LevelFile> found = levels.Find(typed, levelsDir);
    // A level that is not found counts as failed but does not stop the rest from being checked.
    if (!found) {
      err << found.error() << "\n";
      ++failed;
      continue;
    }
    const LevelFile& level = *found;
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
    // The log is read after the frame, so it covers both loading and the first frame. What it
    // prints does not count as a failure: the level still gets its "ok".
    for (const LogLine& line : engine.log().Lines())
      if (line.level != LogLevel::Message) err << typed << ": " << ToString(line.level) << ": " << line.text << "\n";
    out << "ok " << typed << "\n";
  }
  // The count is reduced to one fixed status; returned as it is, 256 failures could reach the
  // shell as 0.
  return failed ? kExitBadInput : kExitOk;
}

}  // namespace

Command CheckCommand() { return {"check", "Load level files and report the first error in each.", Run}; }

}  // namespace m3::sim
