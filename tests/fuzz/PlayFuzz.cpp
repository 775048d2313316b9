// A whole `match3-sim check`, then a short `play --check` of the same level
// in the same process, with the bundle's script and board text when it has
// them. A level that check passes must play without breaking a rule; every
// refusal is one line.
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "play/BoardText.h"
#include "play/Script.h"
#include "tools/sim/Sim.h"

namespace {

constexpr const char* kDefaultScript =
    "begin\npress 1 1\nrelease\nswap 3 3 4 3\nswap 3 3 3 4\nswap 2 5 2 4\nwait 2\ndump\n";
constexpr double kMostGameSeconds = 20;  // Keeps one run well under the fuzzer's time limit.

// The bundle's script, unless it could run for long: settle and end wait up
// to 600 game seconds, which the play tests cover.
std::string ShortScript(const std::string& text) {
  const auto script = m3::play::ParseScript(text);
  if (!script) return text;  // Refused by play, with one line.
  double seconds = 0;
  for (const auto& c : *script) {
    if (c.kind == m3::play::ScriptKind::Settle || c.kind == m3::play::ScriptKind::End) return kDefaultScript;
    seconds += c.kind == m3::play::ScriptKind::Wait ? c.seconds
               : c.kind == m3::play::ScriptKind::Frames ? static_cast<double>(c.frames) / 60
                                                        : 3.0 / 60;
    if (seconds > kMostGameSeconds) return kDefaultScript;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace m3;
  const fuzz::Bundle bundle = fuzz::ParseBundle({reinterpret_cast<const char*>(data), size});
  fuzz::ScratchLevels& scratch = fuzz::Scratch();
  const std::string level = scratch.Write(bundle).string();
  const std::string root = scratch.root().string();

  std::ostringstream out, err;
  int status = sim::RunSim({"check", "--levels", root, level}, out, err);
  fuzz::Expect(status == sim::kExitOk || status == sim::kExitBadInput, "check exits " + std::to_string(status), err.str());
  if (status != sim::kExitOk) {
    fuzz::ExpectOneLine(err.str(), "check");
    scratch.Restore();
    return 0;
  }

  const std::string scratchDir = scratch.root().parent_path().string();
  const std::string scriptFile = scratchDir + "/script.txt";
  {
    std::ofstream s(scriptFile, std::ios::binary | std::ios::trunc);
    const auto found = bundle.extras.find("script");
    s << ShortScript(found == bundle.extras.end() ? kDefaultScript : found->second);
  }
  sim::Args play = {"play", "--levels", root, level, "--seed", "1", "--check", "--script", scriptFile};
  if (const auto found = bundle.extras.find("board"); found != bundle.extras.end()) {
    const std::string boardFile = scratchDir + "/board.txt";
    std::ofstream b(boardFile, std::ios::binary | std::ios::trunc);
    b << found->second;
    play.push_back("--board");
    play.push_back(boardFile);
  }
  std::ostringstream trace, playErr;
  status = sim::RunSim(play, trace, playErr);
  scratch.Restore();
  fuzz::Expect(status == sim::kExitOk || status == sim::kExitBadInput, "play exits " + std::to_string(status),
               playErr.str());
  if (status == sim::kExitBadInput) fuzz::ExpectOneLine(playErr.str(), "play");
  return 0;
}
