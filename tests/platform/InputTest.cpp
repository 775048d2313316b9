/*
 * Checks that pointer events and hit tests reach the right object, and that component casts give
 * the right address. The input tests build a scene around the fixture's camera, queue events at
 * world positions and let Engine::Frame deliver them; the handlers append to one log, whose order
 * is the result compared. Hit tests are asked directly, between scene changes, so they must be
 * right without a frame in between. The cast test needs only one object carrying two components.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

// Each handler writes through log, which starts null, so a Pad that will receive events must have
// it set first. Pads used only for hit tests or casts may leave it null.
class Pad : public Component, public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown() override { log->push_back(gameObject().name + " down"); }
  void OnPointerEnter() override { log->push_back(gameObject().name + " enter"); }
  void OnPointerUp() override { log->push_back(gameObject().name + " up"); }
};

struct InputFixture : ::testing::Test {
  Engine engine;
  // Declared after the engine and so destroyed before it: the tiles point into this list and must
  // not log during the engine's teardown.
  std::vector<std::string> log;
  Camera* camera = nullptr;
  InputFixture() {
    GameObject* cam = engine.world().CreateObject("camera");
    cam->tag = "MainCamera";
    // At x = 1, world x = 1 falls in the middle of the screen, where a centred control covers a
    // tile placed there.
    cam->SetPosition({1, 0, -10});
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 4;
  }
  GameObject* Tile(const char* name, float x) {
    GameObject* o = engine.world().CreateObject(name);
    o->SetPosition({x, 0, 0});
    o->AddComponent<BoxCollider2D>();
    o->AddComponent<Pad>()->log = &log;
    return o;
  }
  // Only queues the event; handlers run in the next Frame.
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
  // 1.1 is 0.1 from b's centre but 1.1 from a's, so the move enters b. The release at the same
  // point still goes to a, which took the press, and b gets no "up".
  At(PointerType::Move, 1.1f);
  At(PointerType::Up, 1.1f);
  EXPECT_TRUE(log.empty()) << "events wait for the next frame";
  engine.Frame(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a down", "b enter", "a up"}));
}

TEST_F(InputFixture, UiControlsComeBeforeWorldObjects) {
  Tile("tile", 1);
  GameObject* canvas = engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = engine.world().CreateObject("button", canvas);
  auto* rect = button->AddComponent<RectTransform>();
  rect->sizeDelta = {200, 200};  // Centred on the screen, over the tile.
  button->AddComponent<Pad>()->log = &log;
  At(PointerType::Down, 1);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"button enter", "button down"}));
}

// The targets are kept in a list between scene changes; every answer must be
// the one a walk over the scene gives at that moment.
TEST_F(InputFixture, HitTestsFollowTheSceneAsItChanges) {
  GameObject* a = Tile("a", 1);
  const Vec2 p = camera->WorldToScreen({1, 0, 0});
  auto hit = [&] {
    GameObject* o = engine.input().HitTest(p.x, p.y);
    return o ? o->name : std::string("-");
  };
  EXPECT_EQ(hit(), "a");
  GameObject* b = Tile("b", 1);
  b->SetPosition({1, 0, -1});  // Nearer the camera.
  EXPECT_EQ(hit(), "b");
  b->SetActive(false);
  EXPECT_EQ(hit(), "a");
  b->SetActive(true);
  // With a out of play, b is the sole target, so destroying it below must give no hit at all
  // instead of falling back to a.
  a->GetComponent<BoxCollider2D>()->enabled = false;
  EXPECT_EQ(hit(), "b");
  engine.world().Destroy(b);
  EXPECT_EQ(hit(), "-") << "on its way out already";
  engine.Frame(1.0f / 60);
  a->GetComponent<BoxCollider2D>()->enabled = true;
  EXPECT_EQ(hit(), "a");

  // A control goes before the tile only while it is under an active canvas
  // and has an enabled handler.
  GameObject* canvas = engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = engine.world().CreateObject("button");
  button->AddComponent<RectTransform>()->sizeDelta = {4000, 4000};
  Pad* pad = button->AddComponent<Pad>();
  EXPECT_EQ(hit(), "a") << "no canvas above it";
  button->SetParent(canvas);
  EXPECT_EQ(hit(), "button");
  pad->enabled = false;
  EXPECT_EQ(hit(), "a");
  pad->enabled = true;
  canvas->SetActive(false);
  EXPECT_EQ(hit(), "a");
  canvas->SetActive(true);
  EXPECT_EQ(hit(), "button");
}

// A cast through one static type must not answer with an offset learnt
// through another.
TEST(ComponentCast, AnswersAsDynamicCastThroughEachStaticType) {
  Engine engine;
  GameObject* o = engine.world().CreateObject("o");
  Pad* pad = o->AddComponent<Pad>();
  Canvas* canvas = o->AddComponent<Canvas>();
  for (int round = 0; round < 2; ++round) {  // The second round is answered from what the first learnt.
    Component* asComponent = pad;
    // Pad has two polymorphic bases, so this pointer holds a different address from asComponent,
    // and an offset kept for the wrong static type would show here.
    PointerHandler* asHandler = pad;
    EXPECT_EQ(ComponentCast<PointerHandler>(asComponent), asHandler);
    EXPECT_EQ(ComponentCast<Pad>(asHandler), pad);
    EXPECT_EQ(ComponentCast<Component>(asHandler), asComponent);
    EXPECT_EQ(ComponentCast<const PointerHandler>(static_cast<const Component*>(pad)), asHandler);
    // Canvas has no handler base. A success learnt from the pad through the same static type must
    // not be applied to it.
    EXPECT_EQ(ComponentCast<PointerHandler>(static_cast<Component*>(canvas)), nullptr);
    EXPECT_EQ(ComponentCast<Canvas>(static_cast<Component*>(canvas)), canvas);
    EXPECT_EQ(ComponentCast<Canvas>(static_cast<Component*>(nullptr)), nullptr);
  }
  EXPECT_EQ(o->GetComponent<PointerHandler>(), static_cast<PointerHandler*>(pad));
}
