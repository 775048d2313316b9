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
