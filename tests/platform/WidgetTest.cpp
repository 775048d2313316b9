#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

using namespace m3;

TEST(GraphicFade, OpacityFadeAndTintCrossFadeRunInRealTime) {
  Engine engine;
  auto* image = engine.world().CreateObject("fader")->AddComponent<Image>();
  image->alpha = 1;
  engine.SetTimeScale(0);  // The game is paused; real time still runs.
  image->CrossFadeAlpha(0, 1.0f, true);
  image->CrossFadeColor({1, 0, 0, 1}, 0.5f, true, true);
  engine.Frame(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(image->alpha, 0.75f);
  EXPECT_FLOAT_EQ(image->tint().g, 0.5f);
  engine.Frame(0.25f, 0.25f);
  EXPECT_EQ(image->tint(), (Color{1, 0, 0, 1}));
  engine.Frame(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(image->alpha, 0.0f);
  EXPECT_FLOAT_EQ(image->DrawnColor().a, 0.0f);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f) << "the fades leave the scene colour alone";
}

// A tween runs over game time from its delay, multiplies the values the
// displays had and leaves them at its end; Punch comes back to them.
TEST(Tween, AnimatesTheDisplaysFromTheirOwnValuesAndEnds) {
  Engine engine;
  GameObject* o = engine.world().CreateObject("pop");
  auto* sprite = o->AddComponent<SpriteRenderer>();
  sprite->scale = {2, 2};
  sprite->color.a = 0.5f;
  auto* tween = o->AddComponent<Tween>();
  tween->ease = Ease::Linear;
  tween->delay = 0.5f;
  tween->duration = 1;
  tween->scaleFrom = {1, 1};
  tween->scaleTo = {2, 0.5f};
  tween->alphaFrom = 1;
  tween->alphaTo = 0;
  tween->offsetTo = {0, 1};
  engine.Frame(0.5f);  // Activation plays it; the delay passes.
  engine.Frame(0.5f);
  EXPECT_FLOAT_EQ(sprite->scale.x, 3);
  EXPECT_FLOAT_EQ(sprite->scale.y, 1.5f);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.25f);
  EXPECT_FLOAT_EQ(sprite->offset.y, 0.5f);
  engine.Frame(0.6f);
  EXPECT_FALSE(tween->isPlaying());
  EXPECT_FLOAT_EQ(sprite->scale.x, 4);
  EXPECT_FLOAT_EQ(sprite->color.a, 0);

  tween->ease = Ease::Punch;
  tween->delay = 0;
  tween->Play();
  engine.Frame(0.5f);
  EXPECT_GT(sprite->scale.x, 2.5f) << "out towards the punch";
  engine.Frame(0.6f);
  EXPECT_FLOAT_EQ(sprite->scale.x, 2) << "and back to where it started";
  EXPECT_FLOAT_EQ(Tween::Eased(Ease::Back, 1), 1);
  EXPECT_GT(Tween::Eased(Ease::Back, 0.8f), 1) << "Back goes past its end";
}

// A one-off effect goes when it has run, even where it never plays: reduced
// motion leaves a reducible tween out, a headless engine every tween.
TEST(Tween, ReducedMotionAndHeadlessEnginesSkipItButStillTidyUp) {
  for (bool headless : {false, true}) {
    Engine engine;
    engine.SetHeadless(headless);
    if (!headless) {
      Settings calm;
      calm.reduceMotion = true;
      engine.services().SetSettings(calm);
    }
    GameObject* o = engine.world().CreateObject("squash");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    auto* tween = o->AddComponent<Tween>();
    tween->reducible = true;
    tween->destroyAtEnd = true;
    tween->scaleTo = {3, 3};
    const ObjectId id = o->id();
    engine.Frame(0.1f);
    EXPECT_EQ(sprite->scale, (Vec2{1, 1})) << (headless ? "headless" : "reduced motion");
    EXPECT_FALSE(tween->isPlaying());
    engine.Frame(0.3f);
    engine.Frame(0.1f);
    EXPECT_FALSE(engine.world().IsAlive(id));
  }
}

// A slow loop (the map's marker) moves in steps and lets the frames between
// them sleep; with loops 0 it never ends.
TEST(Tween, SteppedLoopMovesAtItsRateAndLetsTheFramesBetweenSleep) {
  Engine engine;
  GameObject* o = engine.world().CreateObject("marker");
  auto* sprite = o->AddComponent<SpriteRenderer>();
  auto* tween = o->AddComponent<Tween>();
  tween->ease = Ease::Linear;
  tween->duration = 1;
  tween->scaleTo = {2, 2};
  tween->loops = 0;
  tween->stepsPerSecond = 10;
  engine.Frame(1.0f / 60);
  std::vector<float> seen;
  int sleepy = 0;
  for (int frame = 0; frame < 300; ++frame) {
    sleepy += engine.SecondsUntilDue() > 0;
    engine.Frame(1.0f / 60);
    if (seen.empty() || seen.back() != sprite->scale.x) seen.push_back(sprite->scale.x);
  }
  EXPECT_NEAR(static_cast<double>(seen.size()), 50, 2) << "ten steps a second for five seconds";
  EXPECT_GT(sleepy, 200) << "most frames have nothing due";
  EXPECT_TRUE(tween->isPlaying());
}

TEST(RandomGenerator, SameSeedSameNumbersAndRangesHoldTheirEnds) {
  Random a(42), b(42);
  int low = 0, high = 0;
  for (int i = 0; i < 10000; ++i) {
    const int n = a.Range(0, 3);
    EXPECT_EQ(n, b.Range(0, 3));
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 3);
    const float f = a.Range(0.95f, 1.05f);
    b.Range(0.95f, 1.05f);
    ASSERT_GE(f, 0.95f);
    ASSERT_LE(f, 1.05f);
    low += n == 0;
    high += n == 2;
  }
  EXPECT_NEAR(low, 3333, 300);
  EXPECT_NEAR(high, 3333, 300);
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range answers its minimum";
}

// What a canvas lays out in: portrait by the reference height (or the
// minimum width), landscape by its own minimum size, and inside the safe
// area only when asked.
TEST(CanvasLayout, ScaleAndRectFollowTheScreenItsShapeAndTheSafeArea) {
  struct Case {
    const char* what;
    int w, h;
    SafeArea safe;
    bool inside;
    Vec2 landscape;
    float scale;
    Rect rect;  // Canvas units.
  } cases[] = {
      {"portrait by the height", 1080, 1920, {}, false, {0, 1000}, 1, {0, 0, 1080, 1920}},
      {"portrait too narrow: by the width", 600, 1920, {}, false, {0, 1000}, 600.0f / 760, {0, 0, 760, 1920 * 760.0f / 600}},
      {"landscape by its own height", 1688, 780, {}, false, {0, 1000}, 0.78f, {0, 0, 1688 / 0.78f, 1000}},
      {"landscape: the tighter side", 1000, 780, {}, false, {1500, 1000}, 1000.0f / 1500, {0, 0, 1500, 780 * 1.5f}},
      {"landscape without its size: as portrait", 1688, 780, {}, false, {0, 0}, 780.0f / 1920, {0, 0, 1688 * 1920.0f / 780, 1920}},
      {"the safe area ignored", 1080, 1920, {0, 120, 0, 60}, false, {0, 0}, 1, {0, 0, 1080, 1920}},
      {"inside the safe area", 1080, 1920, {0, 120, 0, 60}, true, {0, 0}, 1740.0f / 1920, {0, 60 * 1920.0f / 1740, 1080 * 1920.0f / 1740, 1920}},
      {"a notch on the left in landscape", 1688, 780, {90, 0, 0, 42}, true, {0, 1000}, 0.738f, {90 / 0.738f, 42 / 0.738f, 1598 / 0.738f, 1000}},
  };
  for (const Case& c : cases) {
    Engine engine(EngineConfig{1, c.w, c.h});
    engine.SetSafeArea(c.safe);
    auto* canvas = engine.world().CreateObject("canvas")->AddComponent<Canvas>();
    canvas->minWidth = 760;
    canvas->landscapeMinSize = c.landscape;
    canvas->insideSafeArea = c.inside;
    EXPECT_NEAR(canvas->Scale(), c.scale, 1e-4) << c.what;
    const Rect r = canvas->CanvasRect();
    EXPECT_NEAR(r.x, c.rect.x, 0.05) << c.what;
    EXPECT_NEAR(r.y, c.rect.y, 0.05) << c.what;
    EXPECT_NEAR(r.w, c.rect.w, 0.05) << c.what;
    EXPECT_NEAR(r.h, c.rect.h, 0.05) << c.what;
  }
}

// A HUD bar across the top in portrait is a column on the left in
// landscape; what lies inside it follows, and turning back restores it.
TEST(CanvasLayout, LandscapeRectPlacesItsObjectOnlyWhileTheScreenIsWide) {
  Engine engine(EngineConfig{1, 1000, 2000});
  GameObject* root = engine.world().CreateObject("hud");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1000, 2000};
  canvas->landscapeMinSize = {0, 1000};
  GameObject* bar = engine.world().CreateObject("bar", root);
  auto* rect = bar->AddComponent<RectTransform>();
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  rect->sizeDelta = {0, 300};
  auto* wide = bar->AddComponent<LandscapeRect>();
  wide->anchorMin = {0, 0};
  wide->anchorMax = {0, 1};
  wide->pivot = {0, 0.5f};
  wide->sizeDelta = {400, 0};
  auto* label = engine.world().CreateObject("label", bar)->AddComponent<RectTransform>();
  label->anchorMin = label->anchorMax = label->pivot = {0.5f, 1};
  label->sizeDelta = {200, 50};

  auto expect = [](const Rect& r, Rect want, const char* what) {
    EXPECT_NEAR(r.x, want.x, 1e-3) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3) << what;
    EXPECT_NEAR(r.w, want.w, 1e-3) << what;
    EXPECT_NEAR(r.h, want.h, 1e-3) << what;
  };
  expect(rect->WorldRect(), {0, 1700, 1000, 300}, "portrait bar");
  expect(label->WorldRect(), {400, 1950, 200, 50}, "portrait label");
  engine.SetScreenSize(2000, 1000);
  expect(rect->WorldRect(), {0, 0, 400, 1000}, "landscape column");
  expect(label->WorldRect(), {100, 950, 200, 50}, "landscape label");
  expect(rect->ScreenRect(), {0, 0, 400, 1000}, "landscape column on the screen");
  engine.SetScreenSize(1000, 2000);
  expect(rect->WorldRect(), {0, 1700, 1000, 300}, "portrait again");
  EXPECT_EQ(rect->anchorMin, (Vec2{0, 1})) << "the portrait place is left as it was";
}

// A row made as wide as its goals keeps that width when the phone turns.
TEST(CanvasLayout, AWidthSetAtRunTimeHoldsInBothLayouts) {
  Engine engine(EngineConfig{1, 1080, 1920});
  GameObject* root = engine.world().CreateObject("hud");
  root->AddComponent<Canvas>()->landscapeMinSize = {0, 1000};
  GameObject* row = engine.world().CreateObject("row", root);
  auto* rect = row->AddComponent<RectTransform>();
  row->AddComponent<LandscapeRect>()->anchoredPosition = {0, 300};
  rect->SetWidth(300);
  EXPECT_FLOAT_EQ(rect->width(), 300);
  engine.SetScreenSize(1920, 1080);
  EXPECT_FLOAT_EQ(rect->width(), 300);
  EXPECT_FLOAT_EQ(rect->WorldRect().y, 1000 / 2.0f + 300 - 50);
}

// A slow glow moves a few times a second, each step taking in all the time
// since the last, and a still screen needs no frame between its steps; glows
// begun at different times step in the same frames.
TEST(ParticleRate, ALoopingEmitterStepsAtItsRateAndSaysWhenItNextChanges) {
  Engine engine;
  auto make = [&] {
    auto* glow = engine.world().CreateObject("glow")->AddComponent<ParticleEmitter>();
    glow->burstCount = 1;
    glow->speed = 0;
    glow->duration = 0.8f;
    glow->loop = true;
    glow->frameRate = 10;
    return glow;
  };
  ParticleEmitter* glow = make();
  engine.Frame(1.0f / 60);  // Plays on activation, at 1/60 s.
  ASSERT_EQ(glow->particles().size(), 1u);
  EXPECT_GT(engine.SecondsUntilDue(), 0.05);
  EXPECT_LE(engine.SecondsUntilDue(), 0.1 + 1e-6);
  engine.Frame(1.0f / 60);
  ParticleEmitter* later = make();
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(glow->particles().front().age, 0) << "nothing moved between steps";
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.1 - 5.0 / 60, 1e-3) << "the next step is the clock's, for both";
  engine.Frame(1.0f / 30);
  EXPECT_NEAR(glow->particles().front().age, 6.0f / 60, 1e-4) << "one step, for all the time since it began";
  EXPECT_NEAR(later->particles().front().age, 4.0f / 60, 1e-4) << "the later glow steps in the same frame";
  glow->frameRate = 0;
  engine.Frame(1.0f / 60);
  EXPECT_EQ(engine.SecondsUntilDue(), 0) << "every frame";
}
