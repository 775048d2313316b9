// The colour bomb's cascade that bench/web.sh times in the browser, played
// natively frame by frame: campaign level 6, seed 1, on a 1170 x 2532 screen
// (a 390 x 844 phone at three pixels a point), drawn as a window draws it
// (effects make their particles). The level's tip makes the bomb from five
// reds; the bomb then swaps with its neighbour of the colour that covers most
// of the board. Each frame from that swap until the board rests is timed in
// two parts, the engine's step and the draw list (built, and compared with
// the last picture as the window does); the fastest of several runs of the
// same frames is kept, so the costly frames stand out from the machine's
// noise. The browser's frames are longer (a slowed phone draws about 18 a
// second): --dt sets the step.
//   cascade_frames [--runs N] [--dt SECONDS] [--each]
// prints each frame's figures with --each (and a hash of its picture, which
// a change to the draw list's speed must leave as it is), then the slowest frames and the
// totals. Under callgrind, --toggle-collect='*CascadeFrame*' counts the
// cascade's frames alone.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Types.h"
#include "platform/core/DrawList.h"
#include "play/BoardText.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"

using namespace m3;

namespace {

using Clock = std::chrono::steady_clock;

struct FrameCost {
  double engine = 0, draw = 0;  // Microseconds.
  size_t commands = 0, vertices = 0;
  uint64_t picture = 0;  // A hash of the draw list: a faster build draws the same.
};

uint64_t Hash(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t PictureHash(const DrawList& list) {
  uint64_t h = 14695981039346656037ull;
  h = Hash(h, &list.background, sizeof list.background);
  for (const DrawCommand& c : list.commands) {
    h = Hash(h, &c.kind, sizeof c.kind);
    h = Hash(h, c.texture.data(), c.texture.size() + 1);
    h = Hash(h, c.text.data(), c.text.size() + 1);
    const float numbers[] = {static_cast<float>(c.first), static_cast<float>(c.count), c.x, c.y, c.w, c.h, c.fontPixels,
                             c.color.r, c.color.g, c.color.b, c.color.a, c.outlinePixels, c.outlineColor.r,
                             c.outlineColor.g, c.outlineColor.b, c.outlineColor.a, c.scaleX, c.scaleY,
                             static_cast<float>(c.align)};
    h = Hash(h, numbers, sizeof numbers);
  }
  for (const DrawVertex& v : list.vertices) {
    const float numbers[] = {v.x, v.y, v.color.r, v.color.g, v.color.b, v.color.a, v.u, v.v};
    h = Hash(h, numbers, sizeof numbers);
  }
  return h;
}

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// One frame as the window runs it: the step, then the picture built and
// compared with the one on the screen.
__attribute__((noinline)) FrameCost CascadeFrame(sim::Session& session, DrawList& list, DrawList& shown) {
  FrameCost cost;
  const auto t0 = Clock::now();
  session.Frame();
  const auto t1 = Clock::now();
  list.Build(session.engine());
  if (!list.SamePicture(shown)) std::swap(list, shown);
  const auto t2 = Clock::now();
  cost.engine = Micros(t0, t1), cost.draw = Micros(t1, t2);
  cost.picture = PictureHash(shown);
  cost.commands = shown.commands.size(), cost.vertices = shown.vertices.size();
  return cost;
}

bool Fail(const std::string& why) {
  std::fprintf(stderr, "cascade_frames: %s\n", why.c_str());
  return false;
}

// Runs frames until the board takes a swap (or `limit` frames have passed).
bool UntilSwap(sim::Session& session, DrawList& list, DrawList& shown, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (session.AcceptsSwap()) return true;
    CascadeFrame(session, list, shown);
  }
  return false;
}

bool OneRun(const sim::LevelFile& level, float dt, std::vector<FrameCost>& costs) {
  sim::SessionOptions options;
  options.seed = 1;
  options.dt = dt;
  options.drawn = true;
  options.keepLog = false;
  options.beforeFirstFrame = [](Engine& engine) { engine.SetScreenSize(1170, 2532); };
  sim::Session session(level, options);
  if (auto started = session.Start(); !started) return Fail(started.error());
  DrawList list, shown;
  std::string error;
  if (!session.PressControl("GameManager.BeginGame", error)) return Fail(error);
  const int patience = static_cast<int>(20 / dt);
  if (!UntilSwap(session, list, shown, patience)) return Fail("the level never took a swap");
  session.DragCells(4, 1, 4, 0);
  for (int i = 0; i < 5; ++i) CascadeFrame(session, list, shown);
  if (!UntilSwap(session, list, shown, patience)) return Fail("the board did not rest after the bomb was made");

  const play::BoardText board = session.CurrentBoard();
  const play::CellText& bomb = board.at(4, 0);
  if (bomb.kind != play::CellText::Kind::Bomb || bomb.bomb != BombType::Color)
    return Fail("no colour bomb at (4, 0)");
  auto count = [&](MatchValue c) {
    return std::count_if(board.cells.begin(), board.cells.end(),
                         [c](const play::CellText& cell) { return cell.kind == play::CellText::Kind::Piece && cell.color == c; });
  };
  int tx = -1, ty = -1;
  long most = -1;
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    const int x = 4 + dx, y = dy;
    if (x < 0 || y < 0 || x >= board.width || y >= board.height) continue;
    const play::CellText& n = board.at(x, y);
    if (n.kind != play::CellText::Kind::Piece) continue;
    if (const long c = count(n.color); c > most) most = c, tx = x, ty = y;
  }
  if (tx < 0) return Fail("the bomb has no coloured neighbour");

  // The swap's three frames, then every frame until the board rests and the
  // effects have had half a second more.
  costs.clear();
  session.PointerOnCell(PointerType::Down, 4, 0);
  costs.push_back(CascadeFrame(session, list, shown));
  session.PointerOnCell(PointerType::Move, tx, ty);
  costs.push_back(CascadeFrame(session, list, shown));
  session.ReleasePointer();
  costs.push_back(CascadeFrame(session, list, shown));
  int restFrames = 0;
  const int after = static_cast<int>(0.5f / dt + 0.5f);
  for (int i = 0; i < patience && restFrames < after; ++i) {
    costs.push_back(CascadeFrame(session, list, shown));
    restFrames = session.Settled() ? restFrames + 1 : 0;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  float dt = 1.0f / 18.0f;
  bool each = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--dt" && i + 1 < argc) {
      dt = std::strtof(argv[++i], nullptr);
      if (!(dt > 0 && dt <= 0.1f)) {
        std::fprintf(stderr, "cascade_frames: --dt takes seconds above 0, at most 0.1\n");
        return 2;
      }
    } else if (arg == "--each") {
      each = true;
    } else if (arg == "-h" || arg == "--help") {
      std::printf("Usage: cascade_frames [--runs N] [--dt SECONDS] [--each]\n");
      return 0;
    } else {
      std::fprintf(stderr, "cascade_frames: unknown option '%s' (try --help)\n", arg.c_str());
      return 2;
    }
  }
  sim::LevelFiles files(GameTypes());
  const Result<sim::LevelFile> level =
      files.Find(MATCH3_SOURCE_DIR "/levels/campaign/level06.json", std::filesystem::path(MATCH3_SOURCE_DIR "/levels"));
  if (!level) {
    std::fprintf(stderr, "cascade_frames: %s\n", level.error().c_str());
    return 2;
  }
  std::vector<FrameCost> best, run;
  for (int r = 0; r < runs; ++r) {
    if (!OneRun(*level, dt, run)) return 1;
    if (r == 0) {
      best = run;
      continue;
    }
    if (run.size() != best.size()) {
      std::fprintf(stderr, "cascade_frames: run %d took %zu frames, the first %zu\n", r + 1, run.size(), best.size());
      return 1;
    }
    for (size_t i = 0; i < run.size(); ++i) {
      best[i].engine = std::min(best[i].engine, run[i].engine);
      best[i].draw = std::min(best[i].draw, run[i].draw);
    }
  }
  double engine = 0, draw = 0;
  for (size_t i = 0; i < best.size(); ++i) {
    const FrameCost& c = best[i];
    engine += c.engine, draw += c.draw;
    if (each)
      std::printf("frame %3zu: engine %7.1f us, draw list %7.1f us (%zu commands, %zu vertices; picture %016llx)\n", i,
                  c.engine, c.draw, c.commands, c.vertices, static_cast<unsigned long long>(c.picture));
  }
  std::vector<size_t> order(best.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto total = [&](size_t i) { return best[i].engine + best[i].draw; };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return total(a) > total(b); });
  std::printf("The slowest frames (fastest of %d runs, step %.4f s):\n", runs, dt);
  for (size_t k = 0; k < std::min<size_t>(8, order.size()); ++k) {
    const FrameCost& c = best[order[k]];
    std::printf("  frame %3zu: %7.1f us (engine %7.1f, draw list %7.1f; %zu commands)\n", order[k], total(order[k]),
                c.engine, c.draw, c.commands);
  }
  std::printf("%zu frames: engine %.0f us, draw list %.0f us in all; median frame %.1f us\n", best.size(), engine, draw,
              total(order[order.size() / 2]));
  return 0;
}
