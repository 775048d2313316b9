/*
 * Turns the text of a play script into a list of commands, without running any. ParseScript takes
 * the text line by line from SplitLines, finds the first word in kCommands, and lets that entry's
 * Shape decide how many arguments must follow and how they are read. Each command keeps its line
 * number, and the first fault ends the parse with a message naming the line and, where it helps,
 * the expected form from Usage.
 */
#include "play/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/core/ShownText.h"

namespace m3::play {

namespace {

// What one command word takes after it. ParseScript reads the whole numbers into an array of four,
// so ints may not exceed 4, and it reads the real number from the first argument, so a command
// with real set must have ints at 0.
struct Shape {
  const char* name;
  ScriptKind kind;
  int ints;  // Integer arguments.
  bool real; // One real argument.
};

// The words are matched exactly, in lower case. ToString uses the same table to get from a kind
// back to its word, so each kind needs one entry.
constexpr Shape kCommands[] = {
    {"begin", ScriptKind::Begin, 0, false},       {"reload", ScriptKind::Reload, 0, false},
    {"shuffle", ScriptKind::Shuffle, 0, false},   {"deadlock", ScriptKind::Deadlock, 0, false},
    {"next", ScriptKind::Next, 0, false},         {"retry", ScriptKind::Retry, 0, false},
    {"map", ScriptKind::Map, 0, false},           {"level", ScriptKind::Level, 1, false},
    {"press", ScriptKind::Press, 2, false},       {"enter", ScriptKind::Enter, 2, false},
    {"release", ScriptKind::Release, 0, false},   {"swap", ScriptKind::Swap, 4, false},
    {"wait", ScriptKind::Wait, 0, true},          {"frames", ScriptKind::Frames, 1, false},
    {"settle", ScriptKind::Settle, 0, false},     {"end", ScriptKind::End, 0, false},
    {"dump", ScriptKind::Dump, 0, false},         {"pause", ScriptKind::Pause, 0, false},
    {"resume", ScriptKind::Resume, 0, false},
};

// The whole word must be the number: "12x" is refused because strtol stops before the x.
bool ParseInt(const std::string& word, long& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(word.c_str(), &end, 10);
  // Too large even for a long: kept as the largest, which every range refuses.
  if (errno == ERANGE) out = out < 0 ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
  return (errno == 0 || errno == ERANGE) && end != word.c_str() && *end == '\0';
}

bool ParseReal(const std::string& word, double& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(word.c_str(), &end);
  // Too small for a double (1e-310) is still a number: as good as nothing.
  const bool underflow = errno == ERANGE && std::fabs(out) <= std::numeric_limits<double>::min();
  // A value too large for a double also sets ERANGE but is no underflow, so it is refused. The
  // last test refuses the words "inf" and "nan", which strtod accepts.
  return (errno == 0 || underflow) && end && *end == '\0' && std::isfinite(out);
}

// A word of the script as a message shows it: one line, whatever bytes it holds.
std::string Shown(const std::string& word) { return "\"" + ShownName(word) + "\""; }

}  // namespace

// "\n", "\r" and "\r\n" each end one line, so "a\r\n\nb" gives "a", "" and "b". Empty lines are
// kept because callers count lines for their messages; a newline at the very end adds none.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

// A day of frames at the run's step. The step is a float (1/60 is
// 0.016666668), so the quotient falls a hair short of the whole number the
// user means (5183999.8 for 5184000): one within a millionth of it counts.
long MostFrames(double frameStep) {
  // The step must be above 0, as it divides the day. A quotient that is truly broken is rounded
  // down: a step of 0.7 gives 123428.57, too far from 123429 to count as whole, so 123428.
  const double frames = kLongestScriptWait / frameStep;
  const double whole = std::round(frames);
  return static_cast<long>(std::fabs(frames - whole) <= whole * 1e-6 ? whole : std::floor(frames));
}

// The default suits commands without arguments. A new one that takes any needs its own case, or
// the messages would show only its name.
std::string Usage(const Shape& s) {
  switch (s.kind) {
    case ScriptKind::Press:
    case ScriptKind::Enter: return std::string(s.name) + " X Y";
    case ScriptKind::Swap: return "swap X1 Y1 X2 Y2";
    case ScriptKind::Wait: return "wait SECONDS";
    case ScriptKind::Frames: return "frames N";
    case ScriptKind::Level: return "level N";
    default: return s.name;
  }
}

}  // namespace

const char* ToString(ScriptKind kind) {
  for (const Shape& s : kCommands)
    if (s.kind == kind) return s.name;
  return "?";
}

// frameStep is the length of one frame in seconds and serves only to limit the "frames" command.
Result<std::vector<ScriptCommand>> ParseScript(const std::string& text, double frameStep) {
  std::vector<ScriptCommand> out;
  int number = 0;
  for (std::string line : SplitLines(text)) {
    ++number;
    // A '#' starts a comment anywhere in the line. Lines left empty are skipped below but already
    // counted, so messages and commands carry the text's own line numbers.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const Shape* shape = nullptr;
    for (const Shape& s : kCommands)
      if (w[0] == s.name) shape = &s;
    const std::string where = "script line " + std::to_string(number) + ": ";
    if (!shape)
      return Error{where + "unknown command " + Shown(w[0])};
    const size_t wanted = static_cast<size_t>(shape->ints) + (shape->real ? 1 : 0);
    // The count must match exactly: "swap 1 2 3" has three arguments where four are wanted, and a
    // word too many is refused as well. Past this test the indexes into w below are within its
    // size.
    if (w.size() - 1 != wanted)
      return Error{where + "expected \"" + Usage(*shape) + "\""};
    ScriptCommand c{shape->kind, number};
    long ints[4] = {0, 0, 0, 0};
    for (int i = 0; i < shape->ints; ++i) {
      const std::string& word = w[static_cast<size_t>(i) + 1];
      if (!ParseInt(word, ints[i]))
        return Error{where + "expected a whole number, found " + Shown(word) + " in \"" + Usage(*shape) + "\""};
      // A coordinate that wrapped would press a cell the script never named.
      if (shape->kind == ScriptKind::Level && ints[i] < 1) return Error{where + "levels are numbered from 1"};
      if (shape->kind == ScriptKind::Level && ints[i] > std::numeric_limits<int>::max())
        return Error{where + "the level number " + Shown(word) + " is out of range (1 to " +
                     std::to_string(std::numeric_limits<int>::max()) + ")"};
      // Only the range of an int is checked, so "press -1 0" passes here. "frames" is left out
      // because its count is limited by MostFrames further down.
      if (shape->kind != ScriptKind::Frames && (ints[i] < std::numeric_limits<int>::min() ||
                                                ints[i] > std::numeric_limits<int>::max()))
        return Error{where + "the coordinate " + Shown(word) + " is out of range (" +
                std::to_string(std::numeric_limits<int>::min()) + " to " +
                std::to_string(std::numeric_limits<int>::max()) + ")"};
    }
    // Arguments a command does not take stay 0. A level's number travels in x1; the count of
    // "frames" is taken from ints[0] below, not through these casts.
    c.x1 = static_cast<int>(ints[0]);
    c.y1 = static_cast<int>(ints[1]);
    c.x2 = static_cast<int>(ints[2]);
    c.y2 = static_cast<int>(ints[3]);
    if (shape->kind == ScriptKind::Frames) {
      c.frames = ints[0];
      if (c.frames < 0)
        return Error{where + "frames takes a count of 0 or more"};
      if (c.frames > MostFrames(frameStep))
        return Error{where + "frames takes at most " + std::to_string(MostFrames(frameStep)) +
                     " (a day of game time), found " + w[1]};
    }
    if (shape->real) {
      // ParseReal runs first, so the sign is tested on a number that was really read.
      if (!ParseReal(w[1], c.seconds) || c.seconds < 0)
        return Error{where + "expected seconds (0 or more), found " + Shown(w[1])};
      if (c.seconds > kLongestScriptWait)
        return Error{where + "wait takes at most 86400 seconds (a day of game time), found " + w[1]};
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace m3::play
