/*
 * Plays script commands into an engine as pointer events, one step a frame. Advance moves next_
 * past commands that are done, and Finished runs it before answering; Step then queues the input
 * of the current command and counts the frame in step_. A control command goes through
 * WhereToPress, which finds the button, checks that it rests and gives its screen point, while
 * board commands go through CellPoint. step_ and until_ belong to the current command and start
 * afresh with the next; pointer_ carries the last board point from a press to its release.
 */
#include "play/ScriptPlayer.h"

#include "game/LevelMap.h"
#include "hud/RectXformMover.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Widgets.h"

namespace m3::play {

namespace {
constexpr double kSlidePatience = 10;  // Game seconds a control may take to come to rest.
}  // namespace

// Level answers null as well, since its button is found by number and not by an action; callers
// test for Level first.
const char* ControlAction(ScriptKind kind) {
  switch (kind) {
    case ScriptKind::Begin: return "GameManager.BeginGame";
    case ScriptKind::Reload: return "GameManager.ReloadScene";
    case ScriptKind::Shuffle: return "Board.ShuffleBoard";
    case ScriptKind::Deadlock: return "Board.TestDeadlock";
    case ScriptKind::Next: return "GameManager.NextLevel";
    case ScriptKind::Retry: return "GameManager.RetryLevel";
    case ScriptKind::Map: return "GameManager.OpenMap";
    default: return nullptr;
  }
}

bool IsControlCommand(ScriptKind kind) { return kind == ScriptKind::Level || ControlAction(kind) != nullptr; }

// The script counts levels from 1 and LevelButton from 0, so "level 3" looks for level == 2.
// Inactive objects are passed over, so a hidden button does not match.
Button* FindLevelControl(Engine& engine, int number) {
  Button* found = nullptr;
  engine.world().VisitScene([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    if (auto* level = o.GetComponent<LevelButton>(); level && level->level == number - 1)
      found = o.GetComponent<Button>();
    return found == nullptr;
  });
  return found;
}

std::string ControlName(const ScriptCommand& command) {
  if (command.kind == ScriptKind::Level) return "level " + std::to_string(command.x1) + " of the map";
  const char* action = ControlAction(command.kind);
  return action ? action : "?";
}

Button* FindControlFor(Engine& engine, const ScriptCommand& command) {
  if (command.kind == ScriptKind::Level) return FindLevelControl(engine, command.x1);
  const char* action = ControlAction(command.kind);
  Button* found = action ? FindControl(engine, action) : nullptr;
  // The campaign's celebration goes on, or to the map, as a closing message does.
  if (!found && command.kind == ScriptKind::Next) found = FindControl(engine, "CelebrationScreen.Continue");
  if (!found && command.kind == ScriptKind::Map) found = FindControl(engine, "CelebrationScreen.OpenMap");
  return found;
}

Button* FindControl(Engine& engine, const std::string& action) {
  Button* found = nullptr;
  engine.world().VisitScene([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    if (auto* button = o.GetComponent<Button>())
      for (const ActionBinding& b : button->onClick)
        if (b.action == action) found = button;
    return found == nullptr;
  });
  return found;
}

// The mover may sit on the control itself or on a window above it, so the whole parent chain is
// asked.
bool IsSliding(const Button& control) {
  for (const GameObject* o = &control.gameObject(); o; o = o->parent())
    if (auto* mover = o->GetComponent<RectXformMover>(); mover && mover->isMoving) return true;
  return false;
}

Result<Vec2> ControlPoint(Engine& engine, const Button* control, const std::string& action) {
  auto* rect = control ? control->GetComponent<RectTransform>() : nullptr;
  const Canvas* canvas = nullptr;
  for (GameObject* p = control ? &control->gameObject() : nullptr; p && !canvas; p = p->parent())
    canvas = p->GetComponent<Canvas>();
  // A null control ends here too, as both pointers are then null. The "level " prefix comes from
  // ControlName and picks the wording.
  if (!rect || !canvas)
    return Error{action.rfind("level ", 0) == 0 ? "the scene has no button for " + action
                                                : "the level has no control bound to " + action};
  const Rect r = rect->WorldRect();
  const float s = canvas->Scale();
  // Canvas units become pixels by the scale, and y is flipped to count down from the top of the
  // screen. With scale 2 and a screen 1000 pixels high, a centre at y 125 gives 1000 - 250 = 750.
  const Vec2 at = {(r.x + r.w * 0.5f) * s, static_cast<float>(engine.screenHeight()) - (r.y + r.h * 0.5f) * s};
  if (at.x < 0 || at.y < 0 || at.x > static_cast<float>(engine.screenWidth()) ||
      at.y > static_cast<float>(engine.screenHeight()))
    return Error{"the control bound to " + action + " is off the screen"};
  return at;
}

// There are three answers: a point to press, an empty optional to ask again next frame, or an
// error. A missing control is no error before the patience ends.
Result<std::optional<Vec2>> WhereToPress(Engine& engine, const ScriptCommand& command, bool patienceOver) {
  Button* control = FindControlFor(engine, command);
  const Result<Vec2> at = ControlPoint(engine, control, ControlName(command));
  if (control && !IsSliding(*control) && at) return std::optional<Vec2>(*at);
  if (!patienceOver) return std::optional<Vec2>();
  if (at) return std::optional<Vec2>(*at);
  return Error{at.error()};
}

Vec2 CellPoint(const Engine& engine, int x, int y) {
  const Camera* camera = Camera::Main(engine);
  return camera ? camera->WorldToScreen({static_cast<float>(x), static_cast<float>(y), 0}) : Vec2{};
}

ScriptPlayer::ScriptPlayer(Engine& engine, std::vector<ScriptCommand> script)
    : engine_(engine), script_(std::move(script)) {}

namespace {
// The frames a command takes: one for a press of a control or a pointer event
// (and for a pause), three for a swap (press, enter, release); -1 for a wait,
// which counts time, and for what only the simulator plays.
long FramesOf(const ScriptCommand& c) {
  if (IsControlCommand(c.kind)) return 1;
  switch (c.kind) {
    case ScriptKind::Press:
    case ScriptKind::Enter:
    case ScriptKind::Release:
    case ScriptKind::Pause:
    case ScriptKind::Resume: return 1;
    case ScriptKind::Swap: return 3;
    case ScriptKind::Frames: return c.frames;
    default: return -1;
  }
}
}  // namespace

// Loops because one call may pass several commands: a frame count of 0, for one, is done as soon
// as it is reached.
void ScriptPlayer::Advance() {
  while (next_ < script_.size()) {
    const ScriptCommand& c = script_[next_];
    bool isDone = false;
    switch (c.kind) {
      case ScriptKind::Wait: {
        // A paused game's clock stands still; the wait then counts real time.
        if (until_ < 0) {
          // The clock is chosen once, when the wait starts, and before Now reads the flag. The
          // small slack keeps rounding in summed frame times from costing one more frame: a wait
          // of 2 begun at 5 ends at 6.999999.
          isRealWait_ = engine_.paused();
          until_ = Now() + c.seconds - 1e-6;
        }
        isDone = Now() >= until_;
        break;
      }
      default: {
        const long frames = FramesOf(c);
        // The command stays current, so Finished answers false and Step gets to refuse it.
        if (frames < 0) return;  // Step reports it.
        isDone = step_ >= frames;
      }
    }
    if (!isDone) return;
    ++next_;
    // Both counters start afresh with the next command; an old until_ left in place would end a
    // following wait at once.
    step_ = 0;
    until_ = -1;
  }
}

double ScriptPlayer::Now() const { return isRealWait_ ? engine_.clock().realTime : engine_.clock().time; }

// Not a plain query: it moves next_ and, on reaching a wait, starts its timer.
bool ScriptPlayer::Finished() {
  Advance();
  return next_ >= script_.size();
}

// A long storm of touches keeps only what is still to play.
void ScriptPlayer::Append(ScriptCommand command) {
  // Advance has already reset step_ and until_ when the script has run out, so only the list and
  // its index need clearing.
  if (Finished()) {
    script_.clear();
    next_ = 0;
  }
  script_.push_back(std::move(command));
}

Result<> ScriptPlayer::BeforeFrame() {
  if (engine_.clock().frameCount == 0 || Finished()) return {};
  // Finished has just stepped past the done commands, so next_ names the one Step will play.
  const int line = script_[next_].line;
  if (auto stepped = Step(); !stepped) return Error{"script line " + std::to_string(line) + ": " + stepped.error()};
  return {};
}

Result<> ScriptPlayer::Step() {
  if (Finished()) return {};
  const ScriptCommand& c = script_[next_];
  Input& input = engine_.input();
  switch (c.kind) {
    case ScriptKind::Begin:
    case ScriptKind::Reload:
    case ScriptKind::Shuffle:
    case ScriptKind::Deadlock:
    case ScriptKind::Next:
    case ScriptKind::Retry:
    case ScriptKind::Map:
    case ScriptKind::Level: {
      // Real time: a window does not slide while the game is paused.
      if (until_ < 0) until_ = engine_.clock().realTime + kSlidePatience;
      // A player presses a control once it has come to rest, and one that
      // a scene change is about to bring once it is there.
      const auto at = WhereToPress(engine_, c, engine_.clock().realTime >= until_);
      if (!at) return Error{at.error()};
      // Leaving before step_ is counted keeps the command unplayed, so the next frame looks for
      // the control again.
      if (!*at) return {};
      // Down and up go into the same frame at the same point, which is why FramesOf counts one
      // frame for a control.
      input.Push({PointerType::Down, (*at)->x, (*at)->y});
      input.Push({PointerType::Up, (*at)->x, (*at)->y});
      break;
    }
    case ScriptKind::Press:
    case ScriptKind::Enter:
      pointer_ = CellPoint(engine_, c.x1, c.y1);
      input.Push({c.kind == ScriptKind::Press ? PointerType::Down : PointerType::Move, pointer_.x, pointer_.y});
      break;
    case ScriptKind::Release: input.Push({PointerType::Up, pointer_.x, pointer_.y}); break;
    case ScriptKind::Swap:
      // For a swap of (2, 3) with (3, 3), step 0 puts the pointer down on (2, 3), step 1 moves it
      // to (3, 3), and step 2 lifts it there, with pointer_ unchanged.
      if (step_ < 2) pointer_ = step_ == 0 ? CellPoint(engine_, c.x1, c.y1) : CellPoint(engine_, c.x2, c.y2);
      input.Push({step_ == 0 ? PointerType::Down : step_ == 1 ? PointerType::Move : PointerType::Up, pointer_.x,
                  pointer_.y});
      break;
    case ScriptKind::Pause:
    case ScriptKind::Resume: engine_.SetPaused(c.kind == ScriptKind::Pause); break;
    // Nothing is queued: a frame count ends through step_ below, a wait through the clock in
    // Advance.
    case ScriptKind::Wait:
    case ScriptKind::Frames: break;
    default: return Error{std::string("\"") + ToString(c.kind) + "\" is for match3-sim only"};
  }
  ++step_;
  return {};
}

}  // namespace m3::play
