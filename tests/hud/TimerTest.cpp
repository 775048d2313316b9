/*
 * Checks the countdown clock and the time bonus that a piece may carry. The clock tests drive a
 * timer directly with whole seconds and read the result from its label, its face, the sounds the
 * headless audio has recorded and the number of live scheduled routines. The bonus tests first
 * build a level, timed or scored, and then create pieces in it, since the kind of level decides
 * whether a bonus may stay. Both halves depend on running frames: flashes and fades advance with
 * them, and a piece settles its bonus in the first frame after its fields are set.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fx/SoundManager.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "hud/ScreenFader.h"
#include "pieces/TimeBonus.h"
#include "hud/Timer.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

// A clock with a face and a label as child objects, plus a sound manager so that its beeps reach
// the recorded audio.
struct ClockFixture : test::GameTest {
  Timer* timer = nullptr;
  Image* face = nullptr;
  Text* label = nullptr;

  ClockFixture() {
    engine.world().CreateObject("SoundManager")->AddComponent<SoundManager>();
    GameObject* clock = engine.world().CreateObject("Clock");
    timer = clock->AddComponent<Timer>();
    face = engine.world().CreateObject("Face", clock)->AddComponent<Image>();
    label = engine.world().CreateObject("Seconds", clock)->AddComponent<Text>();
    timer->clockImage = face;
    timer->timeLeftText = label;
    timer->flashBeep = std::make_shared<AudioClip>(AudioClip{"beep", "assets/sounds/beep.wav", 0.2f});
    run.Frame();
  }
  // The list of played sounds only grows during these tests, so a test compares counts before and
  // after a call.
  size_t Beeps() { return run.audio().played.size(); }
  // Counts every live routine in the scheduler, not flashes alone. Screen fades show up here too,
  // which the fade test relies on.
  size_t Flashes() { return engine.scheduler().LiveCount(); }
};

}  // namespace

TEST_F(ClockFixture, InitShowsTheMaximumAndMakesTheFaceRadial) {
  timer->InitTimer(60);
  EXPECT_EQ(label->text, "60");
  EXPECT_EQ(face->type, ImageType::Filled);
  EXPECT_EQ(face->fillMethod, FillMethod::Radial360);
  EXPECT_EQ(face->fillOrigin, FillOrigin::Top);
}

TEST_F(ClockFixture, UpdateFillsWithTheShareOfTimeLeft) {
  timer->InitTimer(60);
  timer->UpdateTimer(45);
  // 45 of 60 seconds is a fill of 0.75, and 45 is well above the flash limit, hence no beep.
  EXPECT_FLOAT_EQ(face->fillAmount, 0.75f);
  EXPECT_EQ(label->text, "45");
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(ClockFixture, FlashAndBeepAtAndBelowTheLimit) {
  timer->InitTimer(60);
  // The limit is ten seconds and belongs to the flashing range: 11 stays quiet, 10 flashes, and so
  // does 0.
  const struct {
    int seconds;
    bool flashes;
  } cases[] = {{11, false}, {10, true}, {3, true}, {0, true}};
  for (auto& c : cases) {
    const size_t before = Beeps();
    timer->UpdateTimer(c.seconds);
    EXPECT_EQ(Beeps() - before, c.flashes ? 1u : 0u) << c.seconds;
    EXPECT_EQ(Flashes(), c.flashes ? 1u : 0u) << c.seconds;
    // Lets the flash run out, so the next case again finds exactly one live routine instead of two
    // overlapping ones.
    run.Seconds(1);
  }
  EXPECT_FLOAT_EQ(run.audio().played.back().pitch, 1.0f) << "the beep keeps the default pitch";
}

TEST_F(ClockFixture, FlashTurnsTheClockToTheFlashColourAndBack) {
  timer->InitTimer(60);
  timer->UpdateTimer(5);
  // 0.4 s into the flash the face has reached full red.
  run.Seconds(0.4);
  EXPECT_EQ(face->DrawnColor(), (Color{1, 0, 0, 1}));
  timer->UpdateTimer(5);  // A bonus between two ticks: the flashes overlap.
  // Long enough for both overlapping flashes to end. The second began while the face was red, yet
  // the clock must return to white and not to the colour it had at that moment.
  run.Seconds(1.5);
  EXPECT_EQ(face->DrawnColor(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(Flashes(), 0u);
}

TEST_F(ClockFixture, PausedClockChangesNothing) {
  timer->InitTimer(60);
  timer->UpdateTimer(30);
  timer->paused = true;
  // Five seconds would normally flash and beep; while paused, the label and the fill keep the
  // values of 30 out of 60.
  timer->UpdateTimer(5);
  EXPECT_EQ(label->text, "30");
  EXPECT_FLOAT_EQ(face->fillAmount, 0.5f);
  EXPECT_EQ(Beeps(), 0u);
  EXPECT_EQ(Flashes(), 0u);
}

TEST_F(ClockFixture, WithoutAFaceOnlyTheLabelUpdates) {
  timer->clockImage = nullptr;
  timer->UpdateTimer(5);
  EXPECT_EQ(label->text, "5");
  // Five is within the flash range, but with no face there is neither flash nor beep.
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(ClockFixture, ClockWithoutAMaximumShowsFullWhileTimeIsLeft) {
  // A maximum of zero gives no share to compute, so the fill is either full (3 s left) or empty (0
  // s left).
  timer->InitTimer(0);
  timer->UpdateTimer(3);
  EXPECT_FLOAT_EQ(face->fillAmount, 1.0f);
  timer->UpdateTimer(0);
  EXPECT_FLOAT_EQ(face->fillAmount, 0.0f);
}

TEST_F(ClockFixture, FadeOffStopsTheLatestFlashAndFadesTheClocksGraphics) {
  face->gameObject().AddComponent<ScreenFader>();
  label->gameObject().AddComponent<ScreenFader>();
  run.Frame();
  timer->InitTimer(60);
  timer->UpdateTimer(5);
  timer->UpdateTimer(4);
  // Two updates without a frame between them leave two flashes alive; the timer's fade stops only
  // the one started last.
  ASSERT_EQ(Flashes(), 2u);
  timer->FadeOff();
  EXPECT_EQ(Flashes(), 1u + 2u) << "the older flash runs on; two fades wait a frame";
  run.Seconds(1.2);
  EXPECT_FLOAT_EQ(face->alpha, 0.0f);
  EXPECT_FLOAT_EQ(label->alpha, 0.0f);
}

// --- Time bonus --------------------------------------------------------------------

namespace {

MaterialRef Look(const std::string& name) {
  return std::make_shared<Material>(Material{name, "assets/sprites/" + name + ".png"});
}

// Call Level before Piece: a piece looks at the level's goal when it settles its bonus, so the
// goal must already exist.
struct BonusFixture : test::GameTest {
  LevelGoal* goal = nullptr;

  void Level(bool timed) {
    GameObject* gm = engine.world().CreateObject("GameManager");
    if (timed)
      goal = gm->AddComponent<LevelGoalTimed>();
    else
      goal = gm->AddComponent<LevelGoalScored>();
    gm->AddComponent<GameManager>();
    run.Frame();
  }
  // The fields must be set before the frame at the end, because that frame rolls the chance and
  // switches the glows. The returned bonus is therefore already decided.
  TimeBonus* Piece(int value, float chance, std::vector<MaterialRef> looks) {
    GameObject* piece = engine.world().CreateObject("Piece");
    auto* bonus = piece->AddComponent<TimeBonus>();
    bonus->bonusValue = value;
    bonus->chanceForBonus = chance;
    GameObject* glow = engine.world().CreateObject("Glow", piece);
    glow->AddComponent<ParticleEmitter>();
    bonus->bonusGlow = glow;
    bonus->ringGlow = engine.world().CreateObject("Ring", piece);
    bonus->bonusMaterials = std::move(looks);
    run.Frame();
    return bonus;
  }
  static const MaterialRef& GlowLook(TimeBonus* b) { return b->bonusGlow->GetComponent<ParticleEmitter>()->material; }
};

}  // namespace

TEST_F(BonusFixture, BonusTakesTheMaterialOfItsSeconds) {
  Level(true);
  const auto a = Look("a"), b = Look("b"), c = Look("c");
  // Materials are picked by seconds minus one: a bonus of 3 takes index 2, which is c.
  TimeBonus* three = Piece(3, 1, {a, b, c, Look("d")});
  EXPECT_EQ(GlowLook(three), c);
  // Three seconds with only two materials would be index 2, past the end, so the last one, b, is
  // used.
  TimeBonus* longer = Piece(3, 1, {a, b});
  EXPECT_EQ(GlowLook(longer), b);
  EXPECT_TRUE(longer->bonusGlow->activeSelf());
  EXPECT_TRUE(longer->ringGlow->activeSelf());
}

TEST_F(BonusFixture, NoMaterialsLeaveTheGlowsOwnLook) {
  Level(true);
  TimeBonus* bonus = Piece(5, 1, {});
  EXPECT_EQ(bonus->bonusValue, 5);
  // The emitter was never given a material, so null here means that the bonus left it untouched.
  EXPECT_EQ(GlowLook(bonus), nullptr);
  EXPECT_TRUE(bonus->bonusGlow->activeSelf());
}

TEST_F(BonusFixture, FailedRollRemovesTheBonusAndItsGlows) {
  Level(true);
  // A chance of 0 always fails the roll, which also clears the value of 5 set beforehand.
  TimeBonus* bonus = Piece(5, 0, {Look("a")});
  EXPECT_EQ(bonus->bonusValue, 0);
  EXPECT_FALSE(bonus->bonusGlow->activeSelf());
  EXPECT_FALSE(bonus->ringGlow->activeSelf());
}

TEST_F(BonusFixture, LevelsCountedByMovesCarryNoBonus) {
  Level(false);
  // The chance is 1, so a roll alone would keep each bonus; the scored level is what removes it.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Piece(5, 1, {Look("a")})->bonusValue, 0);
}

TEST_F(BonusFixture, AboutOneInTenPiecesKeepsTheDefaultBonus) {
  Level(true);
  // A fixed seed makes the thousand rolls the same on each run.
  engine.random().Seed(7);
  int kept = 0;
  for (int i = 0; i < 1000; ++i) kept += Piece(5, 0.1f, {Look("a")})->bonusValue == 5;
  // About 100 are expected, with a standard deviation near 9.5, so the bounds of 70 and 130 lie
  // roughly three deviations away.
  EXPECT_GT(kept, 70);
  EXPECT_LT(kept, 130);
}
