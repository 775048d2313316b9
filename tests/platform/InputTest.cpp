#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

class Pad : public Component, public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown() override { log->push_back(gameObject().name + " down"); }
  void OnPointerEnter() override { log->push_back(gameObject().name + " enter"); }
  void OnPointerUp() override { log->push_back(gameObject().name + " up"); }
};

struct InputFixture : ::testing::Test {
  Engine engine;
  std::vector<std::string> log;
  Camera* camera = nullptr;
  InputFixture() {
    GameObject* cam = engine.CreateObject("camera");
    cam->tag = "MainCamera";
    cam->SetPosition({1, 0, -10});
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 4;
  }
  GameObject* Tile(const char* name, float x) {
    GameObject* o = engine.CreateObject(name);
    o->SetPosition({x, 0, 0});
    o->AddComponent<BoxCollider2D>();
    o->AddComponent<Pad>()->log = &log;
    return o;
  }
  void At(PointerType type, float worldX) {
    const Vec2 p = camera->WorldToScreen({worldX, 0, 0});
    engine.input().Push({type, p.x, p.y});
  }
};

}  // namespace

TEST_F(InputFixture, PressEnterReleaseReachTheObjectsUnderThePointerAndReleaseGoesToThePressed) {
  Tile("a", 0);
  Tile("b", 1);
  At(PointerType::Down, 0);
  At(PointerType::Move, 1.1f);
  At(PointerType::Up, 1.1f);
  EXPECT_TRUE(log.empty()) << "events wait for the next frame";
  engine.Frame(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a down", "b enter", "a up"}));
}

TEST_F(InputFixture, UiControlsComeBeforeWorldObjects) {
  Tile("tile", 1);
  GameObject* canvas = engine.CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = engine.CreateObject("button", canvas);
  auto* rect = button->AddComponent<RectTransform>();
  rect->sizeDelta = {200, 200};  // Centred on the screen, over the tile.
  button->AddComponent<Pad>()->log = &log;
  At(PointerType::Down, 1);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"button enter", "button down"}));
}
