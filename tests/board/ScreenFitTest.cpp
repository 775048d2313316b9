#include "board/ScreenFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/Board.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

// A board of 7 x 8 under a HUD bar (at the top in portrait, a column on the
// left in landscape) and a pause button in the top right corner.
struct FitScene : test::HeadlessGame {
  Camera* camera = nullptr;
  Board* board = nullptr;
  ScreenFit* fit = nullptr;
  RectTransform* bar = nullptr;
  RectTransform* pause = nullptr;

  FitScene(int w, int h, SafeArea safe = {}) {
    engine.SetScreenSize(w, h);
    engine.SetSafeArea(safe);
    GameObject* cam = engine.world().CreateObject("camera");
    cam->tag = "MainCamera";
    cam->SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    GameObject* hud = engine.world().CreateObject("hud");
    auto* canvas = hud->AddComponent<Canvas>();
    canvas->minWidth = 760;
    canvas->landscapeMinSize = {0, 1000};
    canvas->insideSafeArea = true;
    bar = Rect(hud, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 340});
    auto* column = bar->gameObject().AddComponent<LandscapeRect>();
    column->anchorMin = {0, 0};
    column->anchorMax = {0, 1};
    column->pivot = {0, 0.5f};
    column->sizeDelta = {600, 0};
    pause = Rect(hud, {1, 1}, {1, 1}, {1, 1}, {-30, -364}, {120, 120});
    auto* corner = pause->gameObject().AddComponent<LandscapeRect>();
    corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
    corner->anchoredPosition = {-30, -30};
    corner->sizeDelta = {120, 120};
    GameObject* b = engine.world().CreateObject("board");
    board = b->AddComponent<Board>();
    board->width = 7;
    board->height = 8;
    fit = b->AddComponent<ScreenFit>();
    fit->keepClearOf = {bar, pause};
    fit->margin = 0.2f;
    engine.Frame(1.0f / 60);
  }

  RectTransform* Rect(GameObject* parent, Vec2 min, Vec2 max, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* r = engine.world().CreateObject("rect", parent)->AddComponent<RectTransform>();
    r->anchorMin = min;
    r->anchorMax = max;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }

  // The cells' outer edges on the screen.
  m3::Rect BoardOnScreen() const {
    const Vec2 a = camera->WorldToScreen({-0.5f, 7.5f, 0}), b = camera->WorldToScreen({6.5f, -0.5f, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w - 0.01f && b.x < a.x + a.w - 0.01f && a.y < b.y + b.h - 0.01f && b.y < a.y + a.h - 0.01f;
}

}  // namespace

// On every shape of screen the whole board shows, clear of the HUD and of
// the safe area's edges, as large as the free part allows, centred in it.
TEST(ScreenFit, BoardFillsTheFreePartOfEveryScreen) {
  struct Case {
    int w, h;
    SafeArea safe;
  } cases[] = {
      {720, 1480, {}}, {780, 1688, {}}, {824, 1830, {}}, {1536, 2048, {}}, {1688, 780, {}},
      {780, 1688, {0, 94, 0, 68}},  // A notch and a home bar.
      {1688, 780, {94, 0, 94, 42}}, // The same phone on its side.
  };
  for (const Case& c : cases) {
    FitScene s(c.w, c.h, c.safe);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.safe.top + c.safe.left > 0 ? " safe" : "");
    const Rect board = s.BoardOnScreen(), free = s.fit->FreeArea();
    const float cell = board.w / 7;
    EXPECT_NEAR(board.h / 8, cell, 1e-3) << at;
    EXPECT_GE(board.x, c.safe.left) << at;
    EXPECT_GE(board.y, c.safe.top) << at;
    EXPECT_LE(board.x + board.w, static_cast<float>(c.w) - c.safe.right + 1e-3f) << at;
    EXPECT_LE(board.y + board.h, static_cast<float>(c.h) - c.safe.bottom + 1e-3f) << at;
    EXPECT_FALSE(Overlap(board, s.bar->ScreenRect())) << at;
    EXPECT_FALSE(Overlap(board, s.pause->ScreenRect())) << at;
    EXPECT_NEAR(cell, std::min(free.w / 7.4f, free.h / 8.4f), 1e-3) << at;
    EXPECT_NEAR(board.x + board.w / 2, free.x + free.w / 2, 1e-2) << at;
    EXPECT_NEAR(board.y + board.h / 2, free.y + free.h / 2, 1e-2) << at;
  }
}

// A resize refits the camera at once, with nothing else to call; a widget
// that is hidden takes no room; without the component the board keeps its
// own framing.
TEST(ScreenFit, RefitsOnEveryScreenChangeAndSkipsHiddenWidgets) {
  FitScene s(780, 1688);
  const Rect tall = s.BoardOnScreen();
  s.engine.SetScreenSize(1688, 780);
  const Rect wide = s.BoardOnScreen();
  EXPECT_LT(wide.w, tall.w);
  EXPECT_GT(wide.x, s.bar->ScreenRect().w) << "right of the HUD column";
  s.engine.SetSafeArea({0, 0, 0, 100});
  EXPECT_LE(s.BoardOnScreen().y + s.BoardOnScreen().h, 680.01f);
  s.engine.SetSafeArea({});
  s.engine.SetScreenSize(780, 1688);
  EXPECT_NEAR(s.BoardOnScreen().x, tall.x, 1e-3);
  EXPECT_NEAR(s.BoardOnScreen().y, tall.y, 1e-3);

  s.pause->gameObject().SetActive(false);
  s.fit->Fit();
  EXPECT_LT(s.BoardOnScreen().y, tall.y) << "the board moves up into the pause button's room";

  s.fit->enabled = false;
  s.board->borderSize = 1;
  s.board->SetupCamera();
  EXPECT_EQ(s.camera->gameObject().position(), (Vec3{3, 3.5f, -10}));
}
