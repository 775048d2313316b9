#pragma once
// The play script of match3-sim: one command a line, '#' starts a comment.
#include <string>
#include <vector>

namespace m3::script {

enum class ScriptKind {
  Begin, Reload, Shuffle, Deadlock, Next, Retry, Map, Level, Press, Enter, Release, Swap, Wait, Frames, Settle, End, Dump
};

struct ScriptCommand {
  ScriptKind kind;
  int line = 0;           // 1-based line of the script, for messages.
  int x1 = 0, y1 = 0;     // press, enter, swap; x1 is the number of level N
  int x2 = 0, y2 = 0;     // swap
  double seconds = 0;     // wait
  long frames = 0;        // frames
};

// Parses a whole script. On a bad line answers false and sets `error` to one
// line: "script line N: ...".
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

const char* ToString(ScriptKind kind);

}  // namespace m3::script
