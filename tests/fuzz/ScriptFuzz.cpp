// The play script: a bad line gives one line naming it; a good script keeps
// its commands in order, each with its own line number.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "play/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace m3;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto script = play::ParseScript(text);
  if (!script) {
    fuzz::ExpectOneLine(script.error() + "\n", "script");
    fuzz::Expect(script.error().rfind("script line ", 0) == 0, "a script error names no line", script.error());
    return 0;
  }
  int line = 0;
  for (const play::ScriptCommand& c : *script) {
    fuzz::Expect(c.line > line, "script lines out of order");
    line = c.line;
    fuzz::Expect(c.frames >= 0 && c.seconds >= 0, "a negative count or time is accepted");
  }
  return 0;
}
