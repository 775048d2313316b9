// Flattening a full level's scene into a draw list, which the SDL back end
// does every frame: 9 x 9 tiles and pieces, a few bursts, a HUD of widgets.
#include <benchmark/benchmark.h>

#include "platform/core/DrawList.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

void BuildLevelLikeScene(Engine& engine) {
  // The 162 cell renderers and the ten images share this one sprite, so the scene never mixes
  // textures.
  auto sprite = std::make_shared<const Sprite>(Sprite{"piece", "piece.png"});
  GameObject* cam = engine.world().CreateObject("camera");
  cam->tag = "MainCamera";
  // Cells span 0 to 8 on both axes, so x = y = 4 is the middle of the board.
  cam->SetPosition({4, 4, -10});
  cam->AddComponent<Camera>()->orthographicSize = 9;
  GameObject* board = engine.world().CreateObject("board");
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y)
      for (int order = 0; order < 2; ++order) {
        GameObject* o = engine.world().CreateObject("cell", board);
        o->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = sprite;
        // Both objects of a cell have the same position; only this order tells the lower from the
        // upper.
        s->sortingOrder = order;
        if (order == 0) o->AddComponent<BoxCollider2D>();
      }
  for (int i = 0; i < 4; ++i) {
    auto* e = engine.world().CreateObject("fx")->AddComponent<ParticleEmitter>();
    e->loop = true;
  }
  GameObject* canvas = engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 20; ++i) {
    GameObject* o = engine.world().CreateObject("widget", canvas);
    o->AddComponent<RectTransform>();
    if (i % 2) {
      o->AddComponent<Text>()->text = "Score\n12345";
    } else {
      auto* image = o->AddComponent<Image>();
      image->sprite = sprite;
      // Only even i gets here: 0, 4, 8, 12 and 16 are Filled, while 2, 6, 10, 14 and 18 are
      // Simple.
      image->type = i % 4 ? ImageType::Simple : ImageType::Filled;
      image->fillAmount = 0.6f;
    }
  }
}

void BM_DrawListBuildFullLevel(benchmark::State& state) {
  Engine engine;
  BuildLevelLikeScene(engine);
  // The engine advances once, outside the timed loop, so every Build flattens the same scene state
  // and no frame cost is measured.
  engine.Frame(1.0f / 60);
  DrawList list;
  for (auto _ : state) {
    list.Build(engine);
    benchmark::DoNotOptimize(list.commands.data());
  }
  // The size left by the last Build, reported so that times can be compared against the amount of
  // output.
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_DrawListBuildFullLevel);

}  // namespace
