/*
 * Tests the score bar and its stars: where SetupStars puts them, how far a score fills the bar and
 * when a star lights. The goals come from a LevelGoalScored and the top one sets the scale;
 * UpdateScoreMeter then takes a score and a number of stars. Lighting has two stages, with effect
 * and sound at once and the picture later, so tests run half a second before looking at it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fx/SoundManager.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "hud/ScoreMeter.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

// A 300-wide bar with three stars, each with a lit picture, an effect and a sound. Lit() reads
// whether the picture's object is switched on, not whether the star was activated.
struct MeterFixture : test::GameTest {
  ScoreMeter* meter = nullptr;
  LevelGoalScored* goal = nullptr;
  std::vector<ScoreStar*> stars;
  std::vector<ParticleEmitter*> effects;

  MeterFixture() {
    engine.world().CreateObject("SoundManager")->AddComponent<SoundManager>();
    goal = engine.world().CreateObject("GameManager")->AddComponent<LevelGoalScored>();
    GameObject* bar = engine.world().CreateObject("ScoreMeter");
    bar->AddComponent<RectTransform>()->sizeDelta = {300, 20};
    bar->AddComponent<Slider>();
    meter = bar->AddComponent<ScoreMeter>();
    for (int i = 0; i < 3; ++i) {
      GameObject* s = engine.world().CreateObject("Star", bar);
      // No goal leads to x = 999, so finding it later means the star was not moved. The 7 shows
      // that placing a star leaves its height alone.
      s->AddComponent<RectTransform>()->anchoredPosition = {999, 7};
      auto* star = s->AddComponent<ScoreStar>();
      star->star = engine.world().CreateObject("Lit", s)->AddComponent<Image>();
      GameObject* fx = engine.world().CreateObject("StarFX", s);
      auto* emitter = fx->AddComponent<ParticleEmitter>();
      // Keeps playCount() at zero until a star starts its effect.
      emitter->playOnAwake = false;
      star->starFX = fx->AddComponent<ParticlePlayer>();
      star->starFX->destroyImmediately = false;
      star->starSound = std::make_shared<AudioClip>(AudioClip{"star", "assets/sounds/star.wav", 0.4f});
      meter->scoreStars[static_cast<size_t>(i)] = star;
      stars.push_back(star);
      effects.push_back(emitter);
    }
    run.Frame();
  }
  float StarX(int i) const { return stars[static_cast<size_t>(i)]->GetComponent<RectTransform>()->anchoredPosition.x; }
  bool Lit(int i) const { return stars[static_cast<size_t>(i)]->star->gameObject().activeSelf(); }
};

}  // namespace

TEST_F(MeterFixture, StarsSitAtTheirGoalsShareOfTheSlider) {
  meter->SetupStars(&goal->scoreGoals);
  EXPECT_EQ(meter->maxScore, 3000);
  // The goal of 1000 is a third of 3000, so the star is 100 along the bar, or -50 from its middle.
  EXPECT_FLOAT_EQ(StarX(0), -50);
  EXPECT_FLOAT_EQ(StarX(1), 50);
  EXPECT_FLOAT_EQ(StarX(2), 150);
  EXPECT_FLOAT_EQ(stars[0]->GetComponent<RectTransform>()->anchoredPosition.y, 7);
}

TEST_F(MeterFixture, SliderValueIsTheShareOfTheTopGoalUnclamped) {
  meter->SetupStars(&goal->scoreGoals);
  meter->UpdateScoreMeter(1500, 1);
  EXPECT_FLOAT_EQ(meter->slider->value, 0.5f);
  meter->UpdateScoreMeter(4500, 3);
  EXPECT_FLOAT_EQ(meter->slider->value, 1.5f);
}

TEST_F(MeterFixture, StarsOfCloseGoalsKeepApartAndTheBarStillReachesEachAtItsGoal) {
  // A timed level's goals as tuned: the second and third stars 3 % of the
  // bar apart would sit on each other. On a 300-wide bar, 0.15 is 45.
  meter->minStarGap = 0.15f;
  goal->scoreGoals = {800, 9780, 10120};
  meter->SetupStars(&goal->scoreGoals);
  EXPECT_FLOAT_EQ(StarX(2), 150);
  // Its goal alone would put it near 140, only 10 from the last star, so it is pushed back by the
  // gap of 45.
  EXPECT_FLOAT_EQ(StarX(1), 105);
  EXPECT_NEAR(StarX(0), 300 * 800.0f / 10120 - 150, 1e-3) << "far enough from the next: where its goal is";
  // Between two stars the fill runs evenly from one star's place to the next. 9950 lies midway
  // between 9780 and 10120, so it fills midway between 0.85 and 1, which is 0.925. Past the top
  // goal the fill goes on growing.
  const struct {
    int score;
    float fill;
  } cases[] = {{0, 0},          {800, 800.0f / 10120}, {(800 + 9780) / 2, (800.0f / 10120 + 0.85f) / 2},
               {9780, 0.85f},   {9950, 0.925f},        {10120, 1},
               {20240, 2}};
  for (const auto& c : cases) EXPECT_NEAR(meter->FillAt(c.score), c.fill, 1e-5) << c.score;
  // Goals that leave no room push the first star to the start, not past it.
  goal->scoreGoals = {9000, 9900, 10000};
  meter->minStarGap = 0.5f;
  meter->SetupStars(&goal->scoreGoals);
  // The gap of 0.5 puts the stars at shares 1, 0.5 and 0, which is 150, 0 and -150 on this bar.
  EXPECT_FLOAT_EQ(StarX(0), -150);
  EXPECT_FLOAT_EQ(StarX(1), 0);
  EXPECT_NEAR(meter->FillAt(4500), 0, 1e-6) << "below a star at the start the bar stays empty";
}

TEST_F(MeterFixture, TopGoalOfZeroLeavesTheStarsAndFillsTheBar) {
  // A top goal of zero cannot be divided by, so no place can be worked out for the star and any
  // score counts as a full bar.
  goal->scoreGoals = {0};
  meter->SetupStars(&goal->scoreGoals);
  EXPECT_FLOAT_EQ(StarX(0), 999);
  meter->UpdateScoreMeter(0, 1);
  EXPECT_FLOAT_EQ(meter->slider->value, 1.0f);
}

TEST_F(MeterFixture, StarHiddenAtStartLightsWithEffectAndSoundThenPicture) {
  EXPECT_FALSE(Lit(0));
  meter->SetupStars(&goal->scoreGoals);
  meter->UpdateScoreMeter(1000, 1);
  meter->UpdateScoreMeter(2000, 2);
  EXPECT_EQ(effects[0]->playCount(), 1) << "a lit star ignores the second call";
  EXPECT_EQ(effects[1]->playCount(), 1);
  EXPECT_EQ(effects[2]->playCount(), 0);
  // The second update asks for the first star again, yet there are two sounds and not three.
  ASSERT_EQ(run.audio().played.size(), 2u);
  EXPECT_EQ(run.audio().played[1].clip, "star");
  EXPECT_FALSE(Lit(1));
  run.Seconds(0.5);
  EXPECT_TRUE(Lit(0));
  EXPECT_TRUE(Lit(1));
  EXPECT_FALSE(Lit(2));
  meter->UpdateScoreMeter(0, 0);
  EXPECT_TRUE(Lit(1)) << "stars are never switched off";
}

TEST_F(MeterFixture, ActivateTwiceInOneFramePlaysOnce) {
  // No frame passes between the calls, so the star must mark itself activated during the first one
  // and not when its picture appears.
  stars[2]->Activate();
  stars[2]->Activate();
  EXPECT_EQ(effects[2]->playCount(), 1);
  EXPECT_EQ(run.audio().played.size(), 1u);
}

TEST_F(MeterFixture, WithoutALevelGoalItWarnsAndStillLightsStars) {
  meter->SetupStars(nullptr);
  EXPECT_EQ(engine.log().Count(LogLevel::Warning, "Scoremeter: invalid level goal!"), 1);
  meter->UpdateScoreMeter(1500, 1);
  // Without goals there is no top score to take a share of, so the bar stays at 0, while the
  // number of stars passed in still lights them.
  EXPECT_FLOAT_EQ(meter->slider->value, 0.0f);
  EXPECT_TRUE(stars[0]->activated);
}

TEST_F(MeterFixture, FewerStarSlotsThanGoalsLeaveTheExtraGoalsWithoutStars) {
  goal->scoreGoals = {1000, 2000, 3000, 4000};
  meter->SetupStars(&goal->scoreGoals);
  meter->UpdateScoreMeter(5000, 4);
  // The fourth goal has no star but still sets the scale: 3000 of 4000 is 225 along the bar, or 75
  // from its middle.
  EXPECT_FLOAT_EQ(StarX(2), 75);
  EXPECT_TRUE(stars[2]->activated);
}

TEST_F(MeterFixture, StarWhoseEffectIsGoneLightsWithoutIt) {
  engine.world().Destroy(&stars[0]->starFX->gameObject());
  // Lets the destruction take effect, so that Activate meets an effect that is really gone.
  run.Frame();
  stars[0]->Activate();
  run.Seconds(0.5);
  EXPECT_TRUE(Lit(0));
}
