#pragma once
// The play script of match3-sim: one command a line, '#' starts a comment.
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace m3::play {

enum class ScriptKind {
  Begin, Reload, Shuffle, Deadlock, Next, Retry, Map, Level, Press, Enter, Release, Swap, Wait, Frames, Settle, End, Dump,
  Pause, Resume
};

struct ScriptCommand {
  ScriptKind kind;
  int line = 0;           // 1-based line of the script, for messages.
  int x1 = 0, y1 = 0;     // press, enter, swap; x1 is the number of level N
  int x2 = 0, y2 = 0;     // swap
  double seconds = 0;     // wait
  long frames = 0;        // frames
};

// The longest wait a script may ask for: a day of game time, for a wait as
// for a frame count at the run's frame step.
constexpr double kLongestScriptWait = 24 * 60 * 60;

// Parses a whole script; a bad line answers one line, "script line N: ...".
// Coordinates must fit an int; `frameStep` is the game time of one frame,
// which bounds a frame count.
Result<std::vector<ScriptCommand>> ParseScript(const std::string& text, double frameStep = 1.0 / 60.0);

const char* ToString(ScriptKind kind);

// The lines of a text, whichever line ends it was written with: "\n",
// "\r\n", or a lone "\r" (old Mac editors, some pastes).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace m3::play
