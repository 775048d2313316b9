#pragma once
// A play script fed into a running engine one frame at a time: the one
// script runner. A program that owns its frame loop (the windowed game taking
// a scripted screenshot) asks it before each frame; the simulator drives it in
// a loop of its own frames. Every event goes where a player's finger would:
// on the screen point of a cell, or on the middle of a control once it has
// stopped sliding. A swap takes three frames (press, enter, release).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "play/Script.h"

namespace m3 {
class Button;
class Engine;
}  // namespace m3

namespace m3::play {

// The action a control command presses ("GameManager.BeginGame"), or none.
const char* ControlAction(ScriptKind kind);
// The active control bound to `action`, or none.
Button* FindControl(Engine& engine, const std::string& action);
// The map's button of level `number` (1 the first), or none.
Button* FindLevelControl(Engine& engine, int number);
// What a control command presses, for messages: "GameManager.NextLevel", "level 3".
std::string ControlName(const ScriptCommand& command);
// The control a command presses: begin, reload, shuffle, deadlock, next,
// retry, map and level N. Null when there is none on the screen.
Button* FindControlFor(Engine& engine, const ScriptCommand& command);
bool IsControlCommand(ScriptKind kind);
// The window that carries the control is sliding.
bool IsSliding(const Button& control);
// The middle of the control in screen pixels, or one line when the control
// is not on the screen.
Result<Vec2> ControlPoint(Engine& engine, const Button* control, const std::string& action);
// Where a control command presses: the middle of its control once that is
// on the screen and has stopped sliding. Until then nothing (wait a frame
// and ask again) while `patienceOver` is false; after it, the point if the
// control has one at all, or why it cannot be pressed. The simulator and
// the frame-by-frame player press the same way through this.
Result<std::optional<Vec2>> WhereToPress(Engine& engine, const ScriptCommand& command, bool patienceOver);
// The screen point of the centre of cell (x, y), through the main camera.
Vec2 CellPoint(const Engine& engine, int x, int y);

class ScriptPlayer {
 public:
  ScriptPlayer(Engine& engine, std::vector<ScriptCommand> script);

  // Queues the input of the coming frame. "script line N: ..." when a
  // command cannot be played here. The level's first frame runs before the
  // script.
  Result<> BeforeFrame();
  // Every command has been played, its last frame included.
  bool Finished();

  // For a caller that steps its own frames: one more command to play after
  // those given, and the input of the coming frame, its error without the
  // line (settle, end and dump are the caller's).
  void Append(ScriptCommand command);
  Result<> Step();

 private:
  // Steps over commands that need no further frame.
  void Advance();
  double Now() const;

  Engine& engine_;
  std::vector<ScriptCommand> script_;
  size_t next_ = 0;
  long step_ = 0;         // Frames the current command has taken.
  double until_ = -1;     // Game time that ends a wait, or a slide's patience.
  Vec2 pointer_;
  bool isRealWait_ = false;
};

}  // namespace m3::play
