// Loading a level: from the cache (what every reload costs; the bot reloads
// thousands of times) and cold (reading and checking the files as well).
// The level is the size of a real one: an 8 x 10 board of tiles and pieces
// cloned from included templates, a camera, and a heads-up display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/Types.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "platform/files/FolderSource.h"

namespace fs = std::filesystem;
using namespace m3;

namespace {

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before a loader opens it.
  std::ofstream(path, std::ios::binary) << text;
}

// The level's folder, written once per run and removed at exit.
struct BenchLevels {
  // The process id keeps runs going on at the same time out of each other's folders. It is
  // declared before root, which is initialised from it.
  fs::path base = fs::temp_directory_path() / ("m3-bench-" + std::to_string(getpid()));
  fs::path root = base / "levels";
  ~BenchLevels() {
    // With an error code, a failed removal is ignored instead of throwing out of a destructor at
    // exit.
    std::error_code ec;
    fs::remove_all(base, ec);
  }
};

const fs::path& Levels() {
  // Built on the first call and destroyed at exit, so the files outlast every benchmark that reads
  // them.
  static const BenchLevels levels;
  static const fs::path root = [] {
    const fs::path dir = levels.root;
    Write(dir / "assets/piece.png", std::string("\x89PNG\r\n\x1a\n", 8));
    std::string templates = R"({"templates": [)";
    for (int i = 0; i < 10; ++i)
      templates += std::string(i ? "," : "") + R"({"id": "Piece)" + std::to_string(i) +
                   R"(", "components": [{"type": "SpriteRenderer", "sprite": "assets/piece.png", "sortingOrder": 1},
                                        {"type": "BoxCollider2D"}]})";
    Write(dir / "templates/pieces.json", templates + "]}");

    std::string tiles;
    // The id x * 10 + y is unique only while a column has at most ten cells: (3, 7) gives tile37,
    // and the last, (7, 9), gives tile79.
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 10; ++y)
        tiles += std::string(tiles.empty() ? "" : ",") + R"({"id": "tile)" + std::to_string(x * 10 + y) +
                 R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
                 R"(], "components": [{"type": "SpriteRenderer", "sprite": "assets/piece.png"}, {"type": "BoxCollider2D"}]})";
    std::string hud;
    for (int i = 0; i < 20; ++i)
      hud += std::string(hud.empty() ? "" : ",") + R"({"components": [{"type": "RectTransform", "anchoredPosition": [0, )" +
             std::to_string(i * 40) + R"(]}, {"type": "Text", "text": "label", "fontSize": 40}]})";
    // The comma after the fill object needs hud to hold at least one label, or the JSON is
    // malformed. The slider names "#fill", an object that comes later, under the canvas.
    Write(dir / "board.json", R"({"standalone": false, "include": ["templates/pieces.json"], "objects": [
      {"id": "camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"id": "board", "components": [{"type": "Slider", "fillRect": "#fill"}], "children": [)" + tiles + R"(]},
      {"id": "canvas", "components": [{"type": "Canvas"}], "children": [{"id": "fill", "components": [{"type": "RectTransform"}]},)" +
                                  hud + "]}]}");
    return dir;
  }();
  return root;
}

void BM_ReloadLevelFromCache(benchmark::State& state) {
  LevelLibrary library(FolderSource::Open(Levels()), GameTypes());
  Engine engine;
  const Result<std::string> registered = library.Register(engine, "board.json");
  // A failed registration is passed on as the load's error, so one check covers both steps.
  // Loading once here, untimed, also lets the loop drop its results.
  const Result<> loaded = registered ? engine.scenes().LoadNow(*registered) : Error{registered.error()};
  if (!loaded) {
    state.SkipWithError(loaded.error().c_str());
    return;
  }
  const std::string name = *registered;
  for (auto _ : state) {
    (void)engine.scenes().LoadNow(name);
    benchmark::DoNotOptimize(engine.world().ObjectCount());
  }
  state.counters["objects"] = static_cast<double>(engine.world().ObjectCount());
  // Items are objects, so the rate reads as objects per second: 50 iterations of 100 objects count
  // as 5000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(engine.world().ObjectCount()));
}
BENCHMARK(BM_ReloadLevelFromCache)->Unit(benchmark::kMicrosecond);

void BM_ReadAndLoadLevelCold(benchmark::State& state) {
  for (auto _ : state) {
    // A new library and engine in each iteration carry nothing over from the last one, though the
    // operating system may still hold the files in memory.
    LevelLibrary library(FolderSource::Open(Levels()), GameTypes());
    Engine engine;
    if (const Result<> loaded = library.Load(engine, "board.json"); !loaded) {
      state.SkipWithError(loaded.error().c_str());
      // SkipWithError does not end a range-based loop by itself, so the return is needed.
      return;
    }
    benchmark::DoNotOptimize(engine.world().ObjectCount());
  }
}
BENCHMARK(BM_ReadAndLoadLevelCold)->Unit(benchmark::kMicrosecond);

}  // namespace
