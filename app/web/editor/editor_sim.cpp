// The level editor's way into the game's own code: match3-sim itself, run in
// the editor page's Web Workers on the level package, so that the editor's
// check, its bot games and its summaries are the very ones of the native
// program (check, bot, merge) and never a copy that could drift from them.
// The worker writes the level being edited into the package's folder and
// passes the command line as a JSON array of strings; the answer is JSON:
// {"status": exit status, "out": standard output, "err": standard error}.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/Sim.h"

namespace {
std::string g_answer;  // Kept for the caller to read.
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* match3_editor_sim(const char* argsJson) {
  const nlohmann::json args = nlohmann::json::parse(argsJson ? argsJson : "", nullptr, false);
  std::ostringstream out, err;
  int status = m3::sim::kExitBadInput;
  if (!args.is_array()) {
    err << "match3-sim: the editor passed no command line\n";
  } else {
    m3::sim::Args list;
    for (const nlohmann::json& a : args) list.push_back(a.is_string() ? a.get<std::string>() : a.dump());
    status = m3::sim::RunSim(list, out, err);
  }
  // Replaced, not thrown: a level's text is the designer's, bytes and all.
  g_answer = nlohmann::json({{"status", status}, {"out", out.str()}, {"err", err.str()}})
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return g_answer.c_str();
}
