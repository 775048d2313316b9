// The campaign's save file: a save that reads is written back the same, and a
// save that is refused leaves the progress as it was, with a problem of one
// line, and the campaign's warning about it goes into a trace as one line of
// JSON. The check sum would stop nearly every mutation at the door, so each
// input is also tried signed anew, the way a hand edit that knows the format
// would be.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/Campaign.h"
#include "game/Progress.h"
#include "platform/core/Engine.h"
#include "platform/core/SaveStore.h"
#include "play/Trace.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The save's own check sum, as the format defines it.
std::string Signed(const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {};
  doc.erase("check");
  doc["check"] = m3::Progress::CheckSum(doc);
  return doc.dump(2);
}

void Try(const std::string& text) {
  using namespace m3;
  Progress progress;
  progress.Record("campaign/level01.json", true, 2, 1450);
  const std::string before = progress.ToText();
  std::string problem;
  switch (progress.FromText(text, problem)) {
    case Progress::ReadResult::Ok: {
      const std::string written = progress.ToText();
      Progress again;
      fuzz::Expect(again.FromText(written, problem) == Progress::ReadResult::Ok, "a save written back does not read: " + problem,
                   written);
      fuzz::Expect(again.ToText() == written, "a save reads back differently", written);
      for (const auto& [level, r] : progress.levels())
        fuzz::Expect(r.stars >= 0 && r.stars <= Progress::kMaxStars && r.score >= 0, "a record out of range: " + level);
      break;
    }
    case Progress::ReadResult::Damaged:
    case Progress::ReadResult::Newer:
      fuzz::Expect(progress.ToText() == before, "a refused save changed the progress", text);
      fuzz::ExpectOneLine(problem + "\n", "save");
      break;
  }
}

// The save as a launch finds it, with the trace of the simulator listening:
// whatever the save holds, each warning is one line of valid JSON.
void Launch(const std::string& text) {
  using namespace m3;
  Engine engine;
  std::ostringstream trace;
  play::TraceWriter writer(engine, trace);
  MemorySaveStore store;
  store.text = text;
  store.has = true;
  Campaign campaign(engine, {"Fuzz", "campaign/map.json", {{"campaign/level01.json", ""}}}, 1);
  campaign.UseStore(&store);
  std::istringstream lines(trace.str());
  for (std::string line; std::getline(lines, line);)
    fuzz::Expect(nlohmann::json::accept(line), "a trace line is not JSON", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Try(text);
  Launch(text);
  if (const std::string resigned = Signed(text); !resigned.empty()) Try(resigned);
  return 0;
}
