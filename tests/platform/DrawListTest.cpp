#include "platform/core/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

SpriteRef Picture(const std::string& name) { return std::make_shared<const Sprite>(Sprite{name, name + ".png"}); }

// A 1000 x 2000 screen with the camera showing world (0, 0) at its centre,
// 100 pixels a unit.
struct Scene {
  Engine engine{EngineConfig{1, 1000, 2000}};
  Scene() {
    GameObject* cam = engine.world().CreateObject("camera");
    cam->tag = "MainCamera";
    cam->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 10;
  }
  SpriteRenderer* Sprite(const std::string& name, Vec3 at, int order = 0, GameObject* parent = nullptr) {
    GameObject* o = engine.world().CreateObject(name, parent);
    o->SetPosition(at);
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = Picture(name);
    s->sortingOrder = order;
    return s;
  }
  GameObject* Ui(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject* o = engine.world().CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
  }
  DrawList Build() {
    DrawList list;
    list.Build(engine);
    return list;
  }
};

std::vector<std::string> Textures(const DrawList& list) {
  std::vector<std::string> out;
  for (auto& c : list.commands) out.push_back(c.kind == DrawCommand::Kind::Text ? "text:" + c.text : c.texture);
  return out;
}

bool InTriangle(float px, float py, const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
  auto side = [&](const DrawVertex& p, const DrawVertex& q) {
    return (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
  };
  const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

bool Covered(const DrawList& list, const DrawCommand& cmd, float px, float py) {
  for (uint32_t i = cmd.first; i + 2 < cmd.first + cmd.count + 1; i += 3)
    if (InTriangle(px, py, list.vertices[i], list.vertices[i + 1], list.vertices[i + 2])) return true;
  return false;
}

}  // namespace

TEST(DrawListWorld, FarBeforeNearThenSortingOrderThenHierarchy) {
  Scene s;
  s.Sprite("near", {0, 0, -1});
  s.Sprite("top", {0, 0, 0}, 5);
  s.Sprite("first", {0, 0, 0}, 0);
  s.Sprite("second", {0, 0, 0}, 0);
  s.Sprite("far", {0, 0, 3}, 99);
  EXPECT_EQ(Textures(s.Build()), (std::vector<std::string>{"far.png", "first.png", "second.png", "top.png", "near.png"}));
}

TEST(DrawListWorld, InactiveDisabledAndEmptyDisplaysDrawNothing) {
  Scene s;
  GameObject* hidden = s.engine.world().CreateObject("hidden");
  hidden->SetActive(false);
  s.Sprite("child", {0, 0, 0}, 0, hidden);
  s.Sprite("off", {0, 0, 0})->enabled = false;
  s.Sprite("empty", {0, 0, 0})->sprite = nullptr;
  s.Sprite("seen", {0, 0, 0})->color = {1, 1, 1, 0};  // Fully transparent.
  GameObject* tmpl = s.engine.world().CreateTemplate("template");
  tmpl->AddComponent<SpriteRenderer>()->sprite = Picture("template");
  EXPECT_TRUE(s.Build().commands.empty());
}

TEST(DrawListWorld, SpriteIsOneUnitCentredOnItsObjectWithItsColour) {
  Scene s;
  s.Sprite("piece", {2, -1, 0})->color = {1, 0, 0, 0.5f};
  const DrawList list = s.Build();
  ASSERT_EQ(list.commands.size(), 1u);
  float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (uint32_t i = 0; i < list.commands[0].count; ++i) {
    const DrawVertex& v = list.vertices[list.commands[0].first + i];
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    EXPECT_EQ(v.color, (Color{1, 0, 0, 0.5f}));
  }
  EXPECT_FLOAT_EQ(minX, 650);  // Centre (700, 1100): 500 + 2 * 100, 1000 + 1 * 100.
  EXPECT_FLOAT_EQ(maxX, 750);
  EXPECT_FLOAT_EQ(minY, 1050);
  EXPECT_FLOAT_EQ(maxY, 1150);
  EXPECT_EQ(list.background, s.engine.world().FindWithTag("MainCamera")->GetComponent<Camera>()->backgroundColor);
}

// The square is stretched, moved and turned as the sprite says; a framed
// picture keeps its frame's width and stretches only its middle.
TEST(DrawListWorld, SpriteStretchOffsetTurnAndFrame) {
  Scene s;
  SpriteRenderer* sprite = s.Sprite("piece", {0, 0, 0});
  auto bounds = [&](const DrawList& list) {
    float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const DrawVertex& v : list.vertices)
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    return std::array<float, 4>{x0, x1, y0, y1};
  };
  sprite->scale = {2, 0.5f};
  sprite->offset = {1, 1};  // One unit right and up: 100 pixels.
  EXPECT_EQ(bounds(s.Build()), (std::array<float, 4>{500, 700, 875, 925}));

  sprite->offset = {};
  sprite->scale = {1, 2};
  sprite->rotation = 90;  // Tall turned on its side.
  const auto turned = bounds(s.Build());
  EXPECT_NEAR(turned[0], 400, 1e-3f);
  EXPECT_NEAR(turned[1], 600, 1e-3f);
  EXPECT_NEAR(turned[2], 950, 1e-3f);
  EXPECT_NEAR(turned[3], 1050, 1e-3f);

  sprite->rotation = 0;
  sprite->scale = {4, 2};
  sprite->sliceBorder = 0.25f;
  sprite->sliceWidth = 0.1f;  // 10 pixels.
  const DrawList framed = s.Build();
  ASSERT_EQ(framed.commands.size(), 1u);
  ASSERT_EQ(framed.commands[0].count, 54u) << "nine quads";
  std::vector<std::pair<float, float>> xu;  // Where each cut lies, and its picture share.
  for (const DrawVertex& v : framed.vertices) xu.emplace_back(v.x, v.u);
  for (auto [x, u] : {std::pair{300.0f, 0.0f}, {310.0f, 0.25f}, {690.0f, 0.75f}, {700.0f, 1.0f}})
    EXPECT_NE(std::find(xu.begin(), xu.end(), std::pair{x, u}), xu.end()) << x;
}

// The background covers the screen without changing its shape, and a shake
// moves the world only.
TEST(DrawListWorld, BackgroundCoversTheScreenKeepingItsShapeAndStaysStillInAShake) {
  Scene s;
  auto* camera = s.engine.world().FindWithTag("MainCamera")->GetComponent<Camera>();
  auto picture = std::make_shared<Sprite>(Sprite{"sky", "sky.png", 1000, 1000});
  camera->backgroundSprite = picture;
  s.Sprite("piece", {0, 0, 0});
  DrawList list = s.Build();
  ASSERT_EQ(Textures(list), (std::vector<std::string>{"sky.png", "piece.png"}));
  float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
  for (uint32_t i = 0; i < 6; ++i) {
    const DrawVertex& v = list.vertices[list.commands[0].first + i];
    u0 = std::min(u0, v.u), u1 = std::max(u1, v.u), v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
  }
  // A square picture on a 1:2 screen shows its middle half across.
  EXPECT_FLOAT_EQ(u0, 0.25f);
  EXPECT_FLOAT_EQ(u1, 0.75f);
  EXPECT_FLOAT_EQ(v0, 0);
  EXPECT_FLOAT_EQ(v1, 1);

  const std::vector<DrawVertex> still = list.vertices;
  camera->Shake(0.5f, 1);
  s.engine.Frame(0.1f);
  list = s.Build();
  EXPECT_TRUE(std::equal(still.begin(), still.begin() + 6, list.vertices.begin())) << "the background stays";
  EXPECT_FALSE(std::equal(still.begin() + 6, still.end(), list.vertices.begin() + 6)) << "the world shakes";
  s.engine.Frame(1);
  EXPECT_EQ(camera->shakeOffset(), Vec2{}) << "the shake dies away";

  Settings calm;
  calm.reduceMotion = true;
  s.engine.services().SetSettings(calm);
  camera->Shake(0.5f, 1);
  s.engine.Frame(0.1f);
  EXPECT_EQ(camera->shakeOffset(), Vec2{}) << "nothing shakes for a player who asked for less motion";
}

// A world label is centred on its object, at its size in world units, over
// the sprites at its depth.
TEST(DrawListWorld, WorldLabelCentredOnItsObjectOverTheSprites) {
  Scene s;
  GameObject* o = s.engine.world().CreateObject("points");
  o->SetPosition({1, 2, 0});
  auto* label = o->AddComponent<WorldText>();
  label->text = "+60";
  label->fontSize = 0.5f;
  label->outlineWidth = 0.05f;
  label->scale = {1.5f, 1.5f};
  s.Sprite("piece", {1, 2, 0}, 9);
  const DrawList list = s.Build();
  ASSERT_EQ(Textures(list), (std::vector<std::string>{"piece.png", "text:+60"}));
  const DrawCommand& c = list.commands[1];
  EXPECT_FLOAT_EQ(c.x + c.w * 0.5f, 600);
  EXPECT_FLOAT_EQ(c.y + c.h * 0.5f, 800);
  EXPECT_FLOAT_EQ(c.fontPixels, 50);
  EXPECT_FLOAT_EQ(c.outlinePixels, 5);
  EXPECT_FLOAT_EQ(c.scaleX, 1.5f);
}

TEST(DrawListWorld, ParticlesDrawOverSpritesAtTheirDepthAndFadeWithAge) {
  Scene s;
  GameObject* fx = s.engine.world().CreateObject("fx");
  auto* emitter = fx->AddComponent<ParticleEmitter>();
  emitter->material = std::make_shared<const Material>(Material{"spark", "spark.png"});
  emitter->burstCount = 3;
  emitter->duration = 1;
  s.Sprite("piece", {0, 0, 0}, 10);
  s.Sprite("front", {0, 0, -1});
  s.engine.Frame(0.5f);  // Activation plays the burst; it then ages half its life.
  const DrawList list = s.Build();
  EXPECT_EQ(Textures(list), (std::vector<std::string>{"piece.png", "spark.png", "spark.png", "spark.png", "front.png"}));
  EXPECT_NEAR(list.vertices[list.commands[1].first].color.a, 0.5f, 1e-4f);
}

TEST(DrawListUi, CanvasesBySortingOrderChildrenOverParentsNestedCanvasInItsOwnTurn) {
  Scene s;
  GameObject* front = s.engine.world().CreateObject("front");
  front->AddComponent<Canvas>()->sortingOrder = 2;
  s.Ui("f", front, {0, 0}, {10, 10})->AddComponent<Image>()->sprite = Picture("front");
  GameObject* back = s.engine.world().CreateObject("back");
  back->AddComponent<Canvas>();
  GameObject* panel = s.Ui("panel", back, {0, 0}, {10, 10});
  panel->AddComponent<Image>()->sprite = Picture("panel");
  s.Ui("label", panel, {0, 0}, {10, 10})->AddComponent<Text>()->text = "hi";
  GameObject* nested = s.Ui("nested", back, {0, 0}, {10, 10});
  nested->AddComponent<Canvas>()->sortingOrder = 1;
  s.Ui("n", nested, {0, 0}, {10, 10})->AddComponent<Image>()->sprite = Picture("nested");
  s.Ui("after", back, {0, 0}, {10, 10})->AddComponent<Graphic>();
  EXPECT_EQ(Textures(s.Build()),
            (std::vector<std::string>{"panel.png", "text:hi", "", "nested.png", "front.png"}));
}

TEST(DrawListUi, RectangleTextAndFadeInScreenPixels) {
  Scene s;  // Canvas 1080 x 1920 units over 1000 x 2000 pixels: 2000 / 1920 pixels a unit.
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  GameObject* label = s.Ui("label", canvas, {96, 192}, {192, 96});
  auto* text = label->AddComponent<Text>();
  text->text = "Score\n10";
  text->fontSize = 48;
  text->alignment = TextAlign::Right;
  text->alpha = 0.25f;
  const DrawList list = s.Build();
  ASSERT_EQ(list.commands.size(), 1u);
  const DrawCommand& c = list.commands[0];
  const float k = 2000.0f / 1920.0f;
  EXPECT_FLOAT_EQ(c.x, 96 * k);
  EXPECT_FLOAT_EQ(c.y, 2000 - (192 + 96) * k) << "canvas y runs up, screen y down";
  EXPECT_FLOAT_EQ(c.w, 192 * k);
  EXPECT_FLOAT_EQ(c.fontPixels, 48 * k);
  EXPECT_EQ(c.align, TextAlign::Right);
  EXPECT_FLOAT_EQ(c.color.a, 0.25f);
  EXPECT_EQ(c.text, "Score\n10");
}

// A stretched graphic grows about its middle; a framed image keeps its frame;
// a label keeps its box and passes its rim and stretch on to the back end.
TEST(DrawListUi, GraphicStretchFrameAndLabelRim) {
  Scene s;
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {1000, 2000};
  auto* star = s.Ui("star", canvas, {100, 1800}, {100, 100})->AddComponent<Image>();
  star->scale = {2, 2};
  star->offset = {10, 0};
  DrawList list = s.Build();
  float x0 = 1e9, x1 = -1e9;
  for (const DrawVertex& v : list.vertices) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
  EXPECT_FLOAT_EQ(x0, 60);
  EXPECT_FLOAT_EQ(x1, 260);

  star->scale = {1, 1};
  star->offset = {};
  star->sliceBorder = 0.2f;
  star->sliceWidth = 10;
  list = s.Build();
  EXPECT_EQ(list.commands[0].count, 54u);

  auto* label = s.Ui("label", canvas, {0, 0}, {400, 100})->AddComponent<Text>();
  label->text = "9";
  label->outlineWidth = 4;
  label->outlineColor = {0, 0, 1, 1};
  label->scale = {2, 2};
  list = s.Build();
  const DrawCommand& c = list.commands.back();
  EXPECT_FLOAT_EQ(c.w, 400) << "the box stays; the back end stretches the letters";
  EXPECT_FLOAT_EQ(c.outlinePixels, 4);
  EXPECT_EQ(c.outlineColor, (Color{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(c.scaleY, 2);
}

TEST(DrawListUi, SliderFillIsAsWideAsItsValueWithinItsRange) {
  Scene s;
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {1000, 2000};
  GameObject* bar = s.Ui("bar", canvas, {100, 100}, {400, 20});
  GameObject* fill = s.Ui("fill", bar, {0, 0}, {0, 0});
  auto* fr = fill->GetComponent<RectTransform>();
  fr->anchorMax = {1, 1};  // Stretched over the bar.
  fill->AddComponent<Image>();
  auto* slider = bar->AddComponent<Slider>();
  slider->fillRect = fr;
  slider->minValue = 10;
  slider->maxValue = 20;
  for (auto [value, width] : {std::pair{12.5f, 100.0f}, {25.0f, 400.0f}, {0.0f, 0.0f}}) {
    slider->value = value;
    const DrawList list = s.Build();
    float maxX = 100;
    for (auto& v : list.vertices) maxX = std::max(maxX, v.x);
    EXPECT_FLOAT_EQ(maxX - 100, width) << "value " << value;
  }
}

TEST(DrawListUi, LinearFillsCutThePictureFromTheirOrigin) {
  Scene s;
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {1000, 2000};
  auto* image = s.Ui("bar", canvas, {0, 1900}, {100, 100})->AddComponent<Image>();
  image->type = ImageType::Filled;
  image->fillAmount = 0.25f;
  struct Case {
    FillMethod method;
    FillOrigin origin;
    float x0, y0, x1, y1, u0, v0, u1, v1;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, FillOrigin::Left, 0, 0, 25, 100, 0, 0, 0.25f, 1},
      {FillMethod::Horizontal, FillOrigin::Right, 75, 0, 100, 100, 0.75f, 0, 1, 1},
      {FillMethod::Vertical, FillOrigin::Bottom, 0, 75, 100, 100, 0, 0.75f, 1, 1},
      {FillMethod::Vertical, FillOrigin::Top, 0, 0, 100, 25, 0, 0, 1, 0.25f},
  };
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    const DrawList list = s.Build();
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawVertex& tl = list.vertices[0];
    const DrawVertex& br = list.vertices[2];
    EXPECT_EQ((std::vector<float>{tl.x, tl.y, br.x, br.y, tl.u, tl.v, br.u, br.v}),
              (std::vector<float>{c.x0, c.y0, c.x1, c.y1, c.u0, c.v0, c.u1, c.v1}))
        << static_cast<int>(c.method) << " " << static_cast<int>(c.origin);
  }
}

// Samples the box on a grid and compares with the swept angle, measured on
// screen (y down) from the origin's direction.
TEST(DrawListUi, RadialFillCoversExactlyTheSweptPartOfTheBox) {
  Scene s;
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {1000, 2000};
  auto* image = s.Ui("clock", canvas, {0, 1800}, {300, 200})->AddComponent<Image>();
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  struct Case {
    float amount;
    FillOrigin origin;
    bool clockwise;
    float startDegrees;  // Screen angle: 0 right, 90 down.
  };
  const Case cases[] = {{0.7f, FillOrigin::Top, true, 270},     {0.3f, FillOrigin::Top, false, 270},
                        {0.125f, FillOrigin::Right, true, 0},   {0.9f, FillOrigin::Bottom, false, 90},
                        {0.5f, FillOrigin::Left, true, 180},    {1.0f, FillOrigin::Top, true, 270},
                        {0.0f, FillOrigin::Top, true, 270}};
  for (const Case& c : cases) {
    image->fillAmount = c.amount;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    const DrawList list = s.Build();
    if (c.amount == 0) {
      EXPECT_TRUE(list.commands.empty());
      continue;
    }
    ASSERT_EQ(list.commands.size(), 1u);
    int wrong = 0;
    for (int gx = 0; gx < 30; ++gx)
      for (int gy = 0; gy < 20; ++gy) {
        const float px = 5.0f + 10.0f * static_cast<float>(gx), py = 5.0f + 10.0f * static_cast<float>(gy);
        // Clockwise on screen means increasing angle with y down.
        float deg = std::atan2(py - 100, px - 150) * 180.0f / kPi;
        float along = c.clockwise ? deg - c.startDegrees : c.startDegrees - deg;
        along = std::fmod(std::fmod(along, 360.0f) + 360.0f, 360.0f) / 360.0f;
        const bool expected = along < c.amount;
        if (std::fabs(along - c.amount) < 0.02f || along < 0.02f || along > 0.98f) continue;  // Edge of the sweep.
        wrong += Covered(list, list.commands[0], px, py) != expected;
      }
    EXPECT_EQ(wrong, 0) << "amount " << c.amount << " origin " << static_cast<int>(c.origin) << " clockwise "
                        << c.clockwise;
    for (uint32_t i = 0; i < list.commands[0].count; ++i) {
      const DrawVertex& v = list.vertices[i];
      EXPECT_NEAR(v.u, v.x / 300, 1e-4f);
      EXPECT_NEAR(v.v, v.y / 200, 1e-4f);
    }
  }
}

// A window laid out 820 units wide must stay on a tall phone's screen, where
// the height's scale alone would show only ~690 units across; elsewhere the
// canvas keeps the height's scale.
TEST(DrawListUi, CanvasWithMinimumWidthShrinksOnlyOnNarrowScreens) {
  struct Case {
    int w, h;
    float minWidth, scale;
  };
  for (const Case& c : {Case{1080, 1920, 860, 1}, Case{1440, 1920, 860, 1}, Case{300, 860, 860, 300.0f / 860},
                        Case{300, 860, 0, 860.0f / 1920}, Case{1080, 2520, 860, 1080.0f / 860}}) {
    Scene s;
    s.engine.SetScreenSize(c.w, c.h);
    GameObject* canvas = s.engine.world().CreateObject("canvas");
    auto* k = canvas->AddComponent<Canvas>();
    k->minWidth = c.minWidth;
    GameObject* window = s.Ui("window", canvas, {0, 0}, {820, 900});
    auto* r = window->GetComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
    window->AddComponent<Image>();
    const DrawList list = s.Build();
    float left = 1e9f, right = -1e9f;
    for (const DrawVertex& v : list.vertices) left = std::min(left, v.x), right = std::max(right, v.x);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " min " + std::to_string(c.minWidth);
    EXPECT_FLOAT_EQ(k->Scale(), c.scale) << at;
    EXPECT_NEAR(right - left, 820 * c.scale, 0.01f) << at;
    if (c.minWidth > 0) {
      EXPECT_TRUE(left >= -0.01f && right <= static_cast<float>(c.w) + 0.01f) << at;
    }
  }
}

// SDL refuses a whole batch of triangles when one texture coordinate lies
// outside 0 to 1, even by a rounding error, and the clock vanished with it.
TEST(DrawListUi, RadialFillKeepsTextureCoordinatesWithinThePicture) {
  Scene s;
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
  auto* image = s.Ui("clock", canvas, {880, 1720}, {150, 150})->AddComponent<Image>();
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  int outside = 0;
  for (FillOrigin origin : {FillOrigin::Top, FillOrigin::Right, FillOrigin::Bottom, FillOrigin::Left})
    for (int second = 1; second <= 60; ++second) {
      image->fillOrigin = origin;
      image->fillAmount = static_cast<float>(second) / 60.0f;
      const DrawList list = s.Build();
      for (const DrawVertex& v : list.vertices) outside += v.u < 0 || v.u > 1 || v.v < 0 || v.v > 1;
    }
  EXPECT_EQ(outside, 0);
}

// A back end that keeps its picture redraws only this area; it must hold
// everything that moved, in both places, and every picture it touches whole.
TEST(DrawListChange, AreaHoldsWhatMovedBothWaysAndThePicturesItTouches) {
  Scene s;
  SpriteRenderer* mover = s.Sprite("mover", {0, 0, 0});        // Pixels 450..550 x 950..1050.
  s.Sprite("still", {3, 3, 0});                                // 750..850 x 650..750.
  const DrawList before = s.Build();
  EXPECT_TRUE(before.SamePicture(s.Build()));
  EXPECT_TRUE(before.ChangedArea(s.Build(), 1000, 2000).empty());

  mover->gameObject().SetPosition({1, 0, 0});  // To 550..650.
  const DrawList after = s.Build();
  EXPECT_FALSE(after.SamePicture(before));
  const ScreenArea a = after.ChangedArea(before, 1000, 2000);
  EXPECT_LE(a.x, 450);
  EXPECT_GE(a.x + a.w, 650);
  EXPECT_LE(a.y, 950);
  EXPECT_GE(a.y + a.h, 1050);
  EXPECT_LT(a.x + a.w, 750) << "the still sprite is not drawn again";

  // A sprite that only a corner of the change touches is taken in whole.
  s.Sprite("corner", {2.4f, 0.4f, 2});  // 690..790 x 910..1010.
  const DrawList withCorner = s.Build();
  mover->gameObject().SetPosition({1.5f, 0, 0});  // To 600..700: overlaps the corner sprite's left edge.
  const ScreenArea c = s.Build().ChangedArea(withCorner, 1000, 2000);
  EXPECT_GE(c.x + c.w, 790);
  EXPECT_LE(c.y, 910);

  // Another background is the whole screen.
  DrawList tinted = after;
  tinted.background = {1, 0, 0, 1};
  const ScreenArea whole = tinted.ChangedArea(after, 1000, 2000);
  EXPECT_EQ(whole.w, 1000);
  EXPECT_EQ(whole.h, 2000);
}

// A screen faded to solid hides what moves under it: the list leaves it out,
// so the picture stays the same and nothing is drawn again.
TEST(DrawListChange, WhatAnOpaqueFullScreenCoverHidesIsLeftOut) {
  Scene s;
  SpriteRenderer* glow = s.Sprite("glow", {0, 0, 0});
  GameObject* canvas = s.engine.world().CreateObject("overlay");
  canvas->AddComponent<Canvas>()->referenceResolution = {1000, 2000};
  GameObject* fader = s.Ui("fader", canvas, {0, 0}, {0, 0});
  auto* r = fader->GetComponent<RectTransform>();
  r->anchorMax = {1, 1};
  auto* cover = fader->AddComponent<Graphic>();
  s.Ui("message", canvas, {300, 800}, {400, 400})->AddComponent<Image>()->sprite = Picture("window");
  cover->alpha = 0.5f;
  EXPECT_EQ(Textures(s.Build()).size(), 3u) << "half faded: all of it shows";
  cover->alpha = 1;
  const DrawList covered = s.Build();
  EXPECT_EQ(Textures(covered), (std::vector<std::string>{"", "window.png"})) << "the cover and what lies on it";
  glow->color.a = 0.3f;
  EXPECT_TRUE(s.Build().SamePicture(covered));
}

// Changes far apart redraw as separate areas, changes close together as one.
TEST(DrawListChange, ChangesFarApartAreSeparateAreas) {
  Scene s;
  SpriteRenderer* a = s.Sprite("a", {-4, 8, 0});  // Pixels 50..150 x 150..250.
  SpriteRenderer* b = s.Sprite("b", {4, -8, 0});  // 850..950 x 1750..1850.
  s.Sprite("beside", {-3, 8, 0});                 // 150..250, touching a.
  const DrawList before = s.Build();
  a->color.a = 0.5f;
  b->color.a = 0.5f;
  const std::vector<ScreenArea> areas = s.Build().ChangedAreas(before, 1000, 2000);
  ASSERT_EQ(areas.size(), 2u);
  float drawn = 0;
  for (const ScreenArea& area : areas) drawn += area.w * area.h;
  EXPECT_LT(drawn, 0.02f * 1000 * 2000);
  const ScreenArea all = s.Build().ChangedArea(before, 1000, 2000);
  EXPECT_GT(all.w * all.h, 0.5f * 1000 * 2000) << "one area holds both";
  EXPECT_EQ(s.Build().ChangedAreas(before, 1000, 2000, 1).size(), 1u);

  // A tray under both, most of the screen, is cut rather than taken whole.
  SpriteRenderer* tray = s.Sprite("tray", {0, 0, 1}, -1);
  tray->scale = {9, 18};
  const DrawList onTray = s.Build();
  a->color.a = 0.25f;
  b->color.a = 0.25f;
  const std::vector<ScreenArea> small = s.Build().ChangedAreas(onTray, 1000, 2000);
  ASSERT_EQ(small.size(), 2u);
  drawn = 0;
  for (const ScreenArea& area : small) drawn += area.w * area.h;
  EXPECT_LT(drawn, 0.02f * 1000 * 2000);
}

namespace {

float Drawn(const std::vector<ScreenArea>& areas) {
  float drawn = 0;
  for (const ScreenArea& a : areas) drawn += a.w * a.h;
  return drawn;
}

bool Holds(const std::vector<ScreenArea>& areas, float x0, float y0, float x1, float y1) {
  for (const ScreenArea& a : areas)
    if (a.x <= x0 && a.y <= y0 && a.x + a.w >= x1 && a.y + a.h >= y1) return true;
  return false;
}

}  // namespace

// A command that comes or goes (a glow's second particle, one faded out)
// shifts the rest of the list; only it is drawn again, not all after it.
TEST(DrawListChange, ACommandThatComesOrGoesRedrawsOnlyItself) {
  Scene s;
  std::vector<SpriteRenderer*> row;
  for (int i = 0; i < 6; ++i)  // 50..150, 200..300, ..., 800..900, at 950..1050.
    row.push_back(s.Sprite("p" + std::to_string(i), {-4.0f + 1.5f * static_cast<float>(i), 0, 0}));
  const DrawList all = s.Build();
  row[2]->color.a = 0;  // 350..450 goes.
  const DrawList without = s.Build();
  ASSERT_EQ(without.commands.size(), all.commands.size() - 1);
  for (const auto& [after, before] : {std::pair{&without, &all}, std::pair{&all, &without}}) {
    const std::vector<ScreenArea> areas = after->ChangedAreas(*before, 1000, 2000);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(Holds(areas, 350, 950, 450, 1050));
    EXPECT_LT(areas[0].x + areas[0].w, 500) << "the sprites after it are the same";
  }
  // Two that go and one that changes between them.
  row[5]->color.a = 0;
  row[3]->color = {1, 0, 0, 1};
  const std::vector<ScreenArea> three = s.Build().ChangedAreas(all, 1000, 2000);
  EXPECT_TRUE(Holds(three, 350, 950, 450, 1050));
  EXPECT_TRUE(Holds(three, 500, 950, 600, 1050));
  EXPECT_TRUE(Holds(three, 800, 950, 900, 1050));
  EXPECT_LE(Drawn(three), 3 * 104 * 104);
}

// A back end whose upright pictures cut cleanly and that knows where they
// paint opaque: changes under an opaque picture are not drawn again (in
// part, only what shows of them), and a picture a change touches is cut.
TEST(DrawListChange, WhatLaterPicturesPaintOverIsNotDrawnAgain) {
  Scene s;
  SpriteRenderer* glow = s.Sprite("glow", {0, 0, 1});    // 450..550 x 950..1050, under the tray.
  SpriteRenderer* tray = s.Sprite("tray", {1, 0, 0.5f});  // 400..800 x 850..1150, as scaled.
  SpriteRenderer* piece = s.Sprite("piece", {2, 0, 0});  // 650..750, over the tray.
  tray->scale = {4, 3};
  RedrawRules rules;
  rules.uprightCutsCleanly = true;
  rules.opaqueCover = [](const std::string& texture, const UprightQuad& q) {
    return texture == "tray.png" ? ScreenArea{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0} : ScreenArea{};
  };
  const DrawList before = s.Build();
  glow->color.a = 0.5f;
  EXPECT_TRUE(s.Build().ChangedAreas(before, 1000, 2000, 8, rules).empty());
  EXPECT_FALSE(s.Build().ChangedAreas(before, 1000, 2000).empty()) << "without the rules it is drawn again";

  // Half under it: only the half that shows.
  tray->gameObject().SetPosition({2, 0, 0.5f});  // 500..900.
  const DrawList half = s.Build();
  glow->color.a = 0.25f;
  const std::vector<ScreenArea> shown = s.Build().ChangedAreas(half, 1000, 2000, 8, rules);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_LE(shown[0].x, 450);
  EXPECT_GE(shown[0].x + shown[0].w, 500);
  EXPECT_LE(shown[0].x + shown[0].w, 502);

  // Over the tray the piece shows; the tray it touches is cut, not taken
  // in whole.
  const DrawList still = s.Build();
  piece->color.a = 0.5f;
  const std::vector<ScreenArea> over = s.Build().ChangedAreas(still, 1000, 2000, 8, rules);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_TRUE(Holds(over, 650, 950, 750, 1050));
  EXPECT_LT(over[0].w * over[0].h, 110 * 110);
  EXPECT_TRUE(Holds(s.Build().ChangedAreas(still, 1000, 2000), 500, 850, 900, 1150))
      << "without the rules the tray is taken whole";

  // A turned picture the change touches still is.
  s.Sprite("badge", {2.7f, 0, -1})->rotation = 30;  // About 702..838.
  const DrawList turned = s.Build();
  piece->color.a = 1;
  const std::vector<ScreenArea> withTurned = s.Build().ChangedAreas(turned, 1000, 2000, 8, rules);
  ASSERT_EQ(withTurned.size(), 1u);
  EXPECT_GE(withTurned[0].x + withTurned[0].w, 836);
}

TEST(DrawListChange, OpaqueCoversLeaveTheRestOfARegion) {
  OpaqueCovers covers;
  covers.covers = {{1, {0, 0, 100, 100}}, {3, {100, 0, 100, 50}}};
  EXPECT_TRUE(covers.HideAfter(0, {10, 10, 50, 50}));
  EXPECT_FALSE(covers.HideAfter(1, {10, 10, 50, 50})) << "a cover drawn before hides nothing";
  EXPECT_TRUE(covers.HideAfter(0, {50, 0, 150, 50})) << "two covers together";
  const std::vector<ScreenArea> left = covers.LeftAfter(0, {50, 0, 150, 100});
  float area = 0;
  for (const ScreenArea& a : left) {
    area += a.w * a.h;
    EXPECT_GE(a.x, 100);
    EXPECT_GE(a.y, 50);
  }
  EXPECT_FLOAT_EQ(area, 100 * 50);
}

// A list keeps its commands' storage from build to build: built again over
// an older picture (a label where a quad now goes, fewer commands, then more
// again) it equals a list built fresh. A picture placed through a parent
// without a rectangle of its own stands where its own rectangle says.
TEST(DrawListChange, ABuildOverAnOlderPictureEqualsAFreshOne) {
  Scene s;
  GameObject* canvas = s.engine.world().CreateObject("canvas");
  canvas->AddComponent<Canvas>()->referenceResolution = {1000, 2000};
  GameObject* panel = s.Ui("panel", canvas, {100, 200}, {400, 300});
  GameObject* group = s.engine.world().CreateObject("group", panel);  // No rectangle of its own.
  GameObject* badge = s.Ui("badge", group, {10, 20}, {50, 60});
  badge->AddComponent<Image>()->sprite = Picture("badge");
  auto* label = s.Ui("label", canvas, {0, 0}, {400, 100})->AddComponent<Text>();
  label->text = "1200";
  label->outlineWidth = 4;
  label->outlineColor = {0, 0, 1, 1};
  label->scale = {2, 2};
  label->alignment = TextAlign::Right;
  SpriteRenderer* piece = s.Sprite("piece", {1, 1, 0});

  DrawList kept;
  auto same = [&](const char* when) {
    kept.Build(s.engine);
    const DrawList fresh = s.Build();
    EXPECT_EQ(kept.commands, fresh.commands) << when;
    EXPECT_EQ(kept.vertices, fresh.vertices) << when;
  };
  same("first");
  const Rect at = badge->GetComponent<RectTransform>()->ScreenRect();
  const DrawCommand& drawn = kept.commands[1];
  EXPECT_FLOAT_EQ(kept.vertices[drawn.first].x, at.x);
  EXPECT_FLOAT_EQ(kept.vertices[drawn.first].y, at.y);
  label->gameObject().SetActive(false);
  s.Sprite("more", {2, 2, 0});
  same("a quad where the label was");
  piece->gameObject().SetActive(false);
  badge->SetActive(false);
  same("fewer");
  label->gameObject().SetActive(true);
  label->text = "9";
  badge->SetActive(true);
  piece->gameObject().SetActive(true);
  same("more again");
}
