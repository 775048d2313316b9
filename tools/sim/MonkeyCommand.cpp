// match3-sim monkey: a restless player. Seeded random touches anywhere on the
// screen (on and off the board, on the controls), quick double swaps, taps in
// the middle of cascades and shuffles, begin, reload and pause at odd moments.
// Every touch is a command of the play script, played the way `play` plays
// it, so the script that the run prints replays it exactly.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "board/Board.h"
#include "game/Types.h"
#include "play/BoardText.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "play/Script.h"
#include "play/ScriptPlayer.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"
#include "play/Trace.h"

namespace m3::sim {

using namespace m3::play;

namespace {

const char* kDescription =
    "Plays a level with seeded random touches, as a restless player makes them:\n"
    "presses, drags and releases anywhere on the screen, on and off the board,\n"
    "swaps and quick double swaps, taps during cascades and shuffles, the level's\n"
    "controls (begin, reload, shuffle, deadlock), pause and resume, at odd\n"
    "moments. Every touch is one command of the play script. Now and then, and\n"
    "after the last touch, it waits for the board to come to rest: it must, within\n"
    "600 s, with input back.\n";
const char* kNotes =
    "The script replays the run with match3-sim play LEVEL --seed S --check\n"
    "--script FILE (its first line, a comment, is that command). Progress goes to\n"
    "standard error. On success prints one line with what the run did.\n\n"
    "Exit status: 0 done, 2 bad arguments or files, 3 a rule was broken or the\n"
    "board did not come to rest.\n";

constexpr double kPatience = 600;  // Game seconds the board may take to come to rest, as for play's settle.

// The monkey's own choices, from a generator of its own: the game's random
// sequence is the same as under a script of the same touches.
class Choices {
 public:
  explicit Choices(uint64_t seed) : rng_(seed ^ 0x6d6f6e6b6579ULL) {}
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::mt19937_64 rng_;
};

struct Cell {
  int x = 0, y = 0;
};

class Monkey {
 public:
  Monkey(Session& session, uint64_t seed) : session_(session), choose_(seed) {
    if (const Board* b = session_.board()) width_ = b->width, height_ = b->height;
    FindScreen();
  }

  // The next touch: one command, or two for a quick double swap.
  void Next(std::vector<ScriptCommand>& out) {
    // Weights of what a restless player does next; controls only while they
    // can be pressed at once, so the script's own press finds them the same.
    const bool over = session_.closingShown() && session_.stage() == Stage::Closing;
    const bool paused = session_.engine().paused();
    struct Option {
      int weight;
      int kind;
    };
    const Option options[] = {
        {24, 0},               // swap with a neighbour on the board
        {14, 14},              // a swap that makes a line, when the board takes one
        {4, 1},                // swap between any two points
        {3, 2},                // two swaps in quick succession
        {12, 3},               // press
        {12, 4},               // drag on
        {12, 5},               // release
        {10, 6},               // a frame or three
        {8, 7},                // a short pause
        {2, 8},                // a long pause
        {2, 9},                // wait until the board is at rest
        {over ? 12 : 3, 10},   // begin
        {over ? 6 : 1, 11},    // reload
        {2, 12},               // shuffle
        {2, 13},               // deadlock test
        {paused ? 0 : 1, 15},  // pause
        {paused ? 8 : 0, 16},  // resume
    };
    int total = 0;
    for (const Option& o : options) total += o.weight;
    int pick = choose_.Below(total), kind = 0;
    for (const Option& o : options) {
      if (pick < o.weight) {
        kind = o.kind;
        break;
      }
      pick -= o.weight;
    }
    ScriptCommand c{ScriptKind::Frames};
    switch (kind) {
      case 0: {
        const Cell a = OnBoard(), b = Neighbour(a);
        c = Swap(a, b);
        break;
      }
      case 1: c = Swap(Anywhere(), Anywhere()); break;
      case 14: {
        std::vector<SwapChoice> swaps;
        if (session_.AcceptsSwap()) swaps = FindSwaps(*session_.board());
        if (swaps.empty()) {
          const Cell a = OnBoard();
          c = Swap(a, Neighbour(a));
        } else {
          const SwapChoice& s = swaps[static_cast<size_t>(choose_.Below(static_cast<int>(swaps.size())))];
          c = Swap({s.x1, s.y1}, {s.x2, s.y2});
        }
        break;
      }
      case 2: {
        const Cell a = OnBoard(), b = Neighbour(a);
        out.push_back(Swap(a, b));
        const Cell d = choose_.Chance(50) ? b : OnBoard();
        c = Swap(d, Neighbour(d));
        break;
      }
      case 3:
        last_ = choose_.Chance(70) ? OnBoard() : Anywhere();
        c = {ScriptKind::Press, 0, last_.x, last_.y};
        break;
      case 4: {
        const Cell to = choose_.Chance(70) ? Neighbour(last_) : Anywhere();
        c = {ScriptKind::Enter, 0, to.x, to.y};
        break;
      }
      case 5: c = {ScriptKind::Release}; break;
      case 6: c.frames = choose_.Between(1, 3); break;
      case 7: c.frames = choose_.Between(4, 40); break;
      case 8: c.frames = choose_.Between(60, 300); break;
      case 9:
        // A paused board does not come to rest: the player resumes first.
        if (paused) out.push_back({ScriptKind::Resume});
        c = {ScriptKind::Settle};
        break;
      case 15: c = {ScriptKind::Pause}; break;
      case 16: c = {ScriptKind::Resume}; break;
      default: {
        const ScriptKind control = kind == 10   ? ScriptKind::Begin
                                   : kind == 11 ? ScriptKind::Reload
                                   : kind == 12 ? ScriptKind::Shuffle
                                                : ScriptKind::Deadlock;
        if (Pressable(control)) {
          c = {control};
        } else {
          c.frames = choose_.Between(1, 3);
        }
      }
    }
    out.push_back(c);
  }

 private:
  // The cells whose centres are on the screen, through the main camera.
  void FindScreen() {
    Engine& e = session_.engine();
    auto onScreen = [&](int x, int y) {
      const Vec2 p = CellPoint(e, x, y);
      return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(e.screenWidth()) &&
             p.y < static_cast<float>(e.screenHeight());
    };
    const int w = width_ > 0 ? width_ : 1, h = height_ > 0 ? height_ : 1;
    screenLo_ = {0, 0}, screenHi_ = {w - 1, h - 1};
    for (int x = -1; x > -30 && onScreen(x, 0); --x) screenLo_.x = x;
    for (int x = w; x < w + 30 && onScreen(x, 0); ++x) screenHi_.x = x;
    for (int y = -1; y > -30 && onScreen(0, y); --y) screenLo_.y = y;
    for (int y = h; y < h + 30 && onScreen(0, y); ++y) screenHi_.y = y;
    // A little beyond the edges too: fingers slip off the screen.
    --screenLo_.x, --screenLo_.y, ++screenHi_.x, ++screenHi_.y;
  }

  Cell OnBoard() {
    if (width_ <= 0 || height_ <= 0) return Anywhere();
    return {choose_.Below(width_), choose_.Below(height_)};
  }
  Cell Anywhere() {
    return {choose_.Between(screenLo_.x, screenHi_.x), choose_.Between(screenLo_.y, screenHi_.y)};
  }
  Cell Neighbour(Cell c) {
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int* s = kSteps[choose_.Below(4)];
    return {c.x + s[0], c.y + s[1]};
  }
  static ScriptCommand Swap(Cell a, Cell b) { return {ScriptKind::Swap, 0, a.x, a.y, b.x, b.y}; }

  bool Pressable(ScriptKind kind) {
    const char* action = ControlAction(kind);
    const Button* control = FindControl(session_.engine(), action);
    if (!control || IsSliding(*control)) return false;
    return ControlPoint(session_.engine(), control, action).has_value();
  }

  Session& session_;
  Choices choose_;
  int width_ = 0, height_ = 0;
  Cell screenLo_, screenHi_, last_;
};

std::string FormatCommand(const ScriptCommand& c) {
  std::string s = ToString(c.kind);
  auto num = [&](long v) { s += " " + std::to_string(v); };
  switch (c.kind) {
    case ScriptKind::Press:
    case ScriptKind::Enter: num(c.x1), num(c.y1); break;
    case ScriptKind::Swap: num(c.x1), num(c.y1), num(c.x2), num(c.y2); break;
    case ScriptKind::Frames: num(c.frames); break;
    default: break;
  }
  return s;
}

// What keeps the board from being at rest, for the message.
std::string Busy(Session& session) {
  const Board* b = session.board();
  if (!b) return "";
  const std::string s = b->activity().Describe();
  return s.empty() ? "" : " (" + s + ")";
}

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim monkey", kDescription, kNotes);
  RunOptions run;
  long steps = 1000;
  std::optional<std::string> replayFile, traceFile;
  AddLevel(cli, run);
  cli.Whole("--steps", "N", "touches to make (default 1000)", "--steps takes a count of 0 or more", 0,
            std::numeric_limits<long>::max(), steps);
  AddSeed(cli, run, "seed of the game and of the touches (default 1)");
  AddFrameStep(cli, run);
  AddCheck(cli, run,
           "after every resolution, once all pieces have landed, and whenever the board is at rest, check the board's "
           "rules");
  cli.Text("--replay", "FILE",
           "write the script of the run to FILE (by default it goes to standard output when the run fails)",
           "--replay needs a file", replayFile);
  cli.Text("--trace", "FILE", "write the JSON-lines trace of the run to FILE", "--trace needs a file", traceFile);
  AddLevelsFolder(cli, run);
  if (auto status = cli.Parse(args, out, err)) return *status;
  auto Fail = [&](const std::string& message) { return cli.Fail(err, message); };
  if (auto problem = CheckOneLevel(run)) return Fail(*problem + " (see match3-sim monkey --help)");
  if (!run.level()) return Fail("give a level file (see match3-sim monkey --help)");
  const std::string level = *run.level();

  std::ofstream traceOut;
  std::optional<TraceWriter> writer;
  if (traceFile) {
    traceOut.open(*traceFile, std::ios::binary | std::ios::trunc);
    if (!traceOut) return Fail("cannot write the trace to " + *traceFile);
    writer.emplace(traceOut);
  }
  std::ofstream replayOut;
  if (replayFile) {
    replayOut.open(*replayFile, std::ios::binary | std::ios::trunc);
    if (!replayOut) return Fail("cannot write the script to " + *replayFile);
  }

  LevelFiles levels(GameTypes());
  const Result<LevelFile> found = levels.Find(level, run.levelsFolder());
  if (!found) return Fail(found.error());
  const LevelFile& file = *found;
  SessionOptions options;
  options.seed = run.seed;
  options.dt = run.dt;
  options.check = run.check;
  options.keepLog = false;
  Session session(file, options, writer ? &*writer : nullptr);
  if (auto started = session.Start(); !started) return Fail(started.error());

  // The script so far; its first line is the command that replays it.
  std::ostringstream script;
  script << "# match3-sim play " << level << " --seed " << run.seed;
  if (run.dt != 1.0f / 60.0f) {
    char dt[32];
    std::snprintf(dt, sizeof dt, "%.9g", static_cast<double>(run.dt));
    script << " --dt " << dt;
  }
  if (run.levelsDir) script << " --levels " << *run.levelsDir;
  script << (run.check ? " --check" : "") << " --script FILE\n";
  int line = 1;

  auto broken = [&](long step, const std::string& message) {
    err << "match3-sim monkey: step " << step << " (script line " << line << "): " << message << " (seed "
        << run.seed << ")\n"
        << FormatBoardText(session.CurrentBoard());
    if (replayFile) {
      replayOut << script.str();
      err << "match3-sim monkey: " << *replayFile << " replays it with match3-sim play\n";
    } else {
      out << script.str();
      err << "match3-sim monkey: the script on standard output replays it with match3-sim play\n";
    }
    return kExitInvariant;
  };
  // Runs until the board is at rest, with input back (the session checks it
  // as it comes to rest).
  auto settle = [&]() -> std::optional<std::string> {
    const double limit = session.engine().clock().realTime + kPatience;
    while (!session.Settled()) {
      if (session.engine().clock().realTime > limit) return "the board did not come to rest within 600 s" + Busy(session);
      session.Frame();
      if (session.failure()) return session.failure();
    }
    return std::nullopt;
  };

  Monkey monkey(session, run.seed);
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  double lastProgress = 0;
  long games = 0;
  bool wasClosing = false;
  std::vector<ScriptCommand> next;
  long step = 0;
  while (step < steps) {
    next.clear();
    monkey.Next(next);
    for (const ScriptCommand& c : next) {
      ++step;
      ++line;
      script << FormatCommand(c) << "\n";
      if (c.kind == ScriptKind::Settle) {
        if (auto broke = settle()) return broken(step, *broke);
      } else if (auto played = session.Play(c); !played) {
        return broken(step, played.error());
      }
      if (session.failure()) return broken(step, *session.failure());
      const bool closing = session.stage() == Stage::Closing;
      if (closing && !wasClosing) ++games;
      wasClosing = closing;
    }
    if (elapsed() - lastProgress >= 5) {
      lastProgress = elapsed();
      err << "monkey: " << step << "/" << steps << " steps, " << static_cast<long>(step / lastProgress)
          << " steps/s\n";
    }
  }
  // After the last touch the board must come to rest.
  if (session.engine().paused()) {
    ++line;
    script << "resume\n";
    session.engine().SetPaused(false);
    session.Frame();
  }
  ++line;
  script << "settle\n";
  if (auto broke = settle()) return broken(step, *broke);
  if (replayFile) replayOut << script.str();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", session.engine().clock().time);
  out << "monkey " << level << ": " << step << " steps, seed " << run.seed << ", " << seconds
      << " s of game time, " << games << " games ended, score " << session.scoredPoints() << ": ok\n";
  return kExitOk;
}

}  // namespace

Command MonkeyCommand() {
  return {"monkey", "Play a level with seeded random touches and check that it never breaks or sticks.", Run};
}

}  // namespace m3::sim
