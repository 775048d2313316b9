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
