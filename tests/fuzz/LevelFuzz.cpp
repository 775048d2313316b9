// The level checker on a level with its includes: `match3-sim check` either
// says "ok" (warnings on lines of their own) or gives one line and exit 2.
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
  scratch.Restore();
  fuzz::Expect(status == sim::kExitOk || status == sim::kExitBadInput, "check exits " + std::to_string(status), err.str());
  if (status == sim::kExitBadInput) {
    fuzz::ExpectOneLine(err.str(), "check");
    fuzz::Expect(out.str().empty(), "check fails but says ok", out.str());
  } else {
    fuzz::Expect(out.str() == "ok " + level + "\n", "check says", out.str());
    std::istringstream lines(err.str());
    for (std::string line; std::getline(lines, line);)
      fuzz::Expect(line.rfind(level + ": ", 0) == 0, "a warning of check is not one line", err.str());
  }
  return 0;
}
