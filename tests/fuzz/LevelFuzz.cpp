// The level checker on a level with its includes: `match3-sim check` either
// says "ok" (warnings on lines of their own) or gives one line and exit 2. A
// level it passes is then played for a few seconds with the board's rules
// checked: a crash, a broken rule or a refusal of more than one line is a
// finding. (A level whose start control a mutation hid is refused by the
// script, in one line; the map and other scenes that are not levels too.)
#include <fstream>
#include <sstream>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/sim/Sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace m3;
  const fuzz::Bundle bundle = fuzz::ParseBundle({reinterpret_cast<const char*>(data), size});
  fuzz::ScratchLevels& scratch = fuzz::Scratch();
  const std::string level = scratch.Write(bundle).string();
  std::ostringstream out, err;
  const int status = sim::RunSim({"check", "--levels", scratch.root().string(), level}, out, err);
  fuzz::Expect(status == sim::kExitOk || status == sim::kExitBadInput, "check exits " + std::to_string(status), err.str());
  if (status == sim::kExitBadInput) {
    scratch.Restore();
    fuzz::ExpectOneLine(err.str(), "check");
    fuzz::Expect(out.str().empty(), "check fails but says ok", out.str());
    return 0;
  }
  fuzz::Expect(out.str() == "ok " + level + "\n", "check says", out.str());
  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);)
    fuzz::Expect(line.rfind(level + ": ", 0) == 0, "a warning of check is not one line", err.str());

  const std::string script = (scratch.root().parent_path() / "level-script.txt").string();
  std::ofstream(script, std::ios::binary | std::ios::trunc) << "begin\nwait 3\n";
  std::ostringstream trace, playErr;
  const int played =
      sim::RunSim({"play", "--levels", scratch.root().string(), level, "--check", "--script", script}, trace, playErr);
  scratch.Restore();
  fuzz::Expect(played == sim::kExitOk || played == sim::kExitBadInput,
               "a level that checks ok plays with exit " + std::to_string(played), playErr.str());
  if (played == sim::kExitBadInput) fuzz::ExpectOneLine(playErr.str(), "play");
  return 0;
}
