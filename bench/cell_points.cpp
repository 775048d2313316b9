// Where, in a window of W x H pixels, a level's start control and its cells
// stand once the board is set up: the points that bench/release-to-clear.sh
// presses and watches through the X screen. The window lays the level out
// with the same code, so the points follow any change of the layout.
//   cell_points LEVEL W H SEED X Y [X Y ...]
// prints "begin BX BY", then "cell X Y PX PY" for each cell asked for.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/Types.h"
#include "play/Script.h"
#include "play/ScriptPlayer.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"

using namespace m3;

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 5) % 2 != 0) {
    std::fprintf(stderr, "Usage: cell_points LEVEL W H SEED X Y [X Y ...]\n");
    return 2;
  }
  sim::LevelFiles files(GameTypes());
  const Result<sim::LevelFile> level = files.Find(argv[1], std::nullopt);
  if (!level) {
    std::fprintf(stderr, "cell_points: %s\n", level.error().c_str());
    return 2;
  }
  sim::SessionOptions options;
  options.seed = std::strtoull(argv[4], nullptr, 10);
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  options.beforeFirstFrame = [w, h](Engine& engine) { engine.SetScreenSize(w, h); };
  sim::Session session(*level, options);
  if (const Result<> started = session.Start(); !started) {
    std::fprintf(stderr, "cell_points: %s\n", started.error().c_str());
    return 2;
  }
  // The start control once its window has slid in, as a finger finds it.
  play::ScriptCommand begin{play::ScriptKind::Begin, 1};
  std::optional<Vec2> at;
  for (int frame = 0; frame < 600 && !at; ++frame) {
    const Result<std::optional<Vec2>> where = play::WhereToPress(session.engine(), begin, frame > 590);
    if (!where) {
      std::fprintf(stderr, "cell_points: %s\n", where.error().c_str());
      return 1;
    }
    at = *where;
    if (!at) session.Frame();
  }
  if (!at) return 1;
  std::printf("begin %.0f %.0f\n", at->x, at->y);
  if (!session.Play(begin)) return 1;
  session.Wait(2);
  for (int i = 5; i + 1 < argc; i += 2) {
    const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    const Vec2 cell = play::CellPoint(session.engine(), x, y);
    std::printf("cell %d %d %.0f %.0f\n", x, y, cell.x, cell.y);
  }
  return 0;
}
