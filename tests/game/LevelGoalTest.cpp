/*
 * Pins down when each kind of level goal counts stars, ends the game and calls it won, and how the
 * countdown moves. Most tests put a bare goal beside a score manager, write their fields directly
 * and query the goal without playing a game. Values written before Start() are seen by the goal's
 * startup step, while those written after it replace what startup left. The last three tests load
 * a full level instead and read the clock label, its fill and the sounds played.
 */
#include <gtest/gtest.h>

#include "game/LevelGoal.h"
#include "game/Types.h"
#include "hud/ScoreManager.h"
#include "pieces/GamePiece.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"
#include "tests/game/LevelScene.h"

using namespace m3;
using namespace m3::test;

namespace {

// A bare level goal next to a score manager, with no HUD and no game manager.
template <class Goal>
struct GoalFixture : test::HeadlessGame {
  Goal* goal = nullptr;
  ScoreManager* score = nullptr;
  GoalFixture() {
    goal = engine.world().CreateObject("Goal")->AddComponent<Goal>();
    score = engine.world().CreateObject("ScoreManager")->AddComponent<ScoreManager>();
  }
  // One frame lets the startup steps run, which check the score goals, reset the stars and settle
  // the counter. A test of those steps must set its fields before this call.
  void Start() { run.Frame(); }
  // Writes the total straight into the score manager, where the goal looks it up, so a case can
  // also lower the score again.
  void SetScore(int s) { score->currentScore = s; }
};

}  // namespace

TEST(LevelGoal, StarsCountTheLeadingGoalsReached) {
  GoalFixture<LevelGoalScored> f;
  f.Start();
  // The goals keep their defaults here. Reaching one exactly is enough, so 1000 earns the first
  // star, while 2999 still has two and 5000 cannot pass three.
  const struct {
    int score, stars;
  } cases[] = {{999, 0}, {1000, 1}, {2999, 2}, {3000, 3}, {5000, 3}};
  for (auto& c : cases) {
    f.goal->UpdateScoreStars(c.score);
    EXPECT_EQ(f.goal->scoreStars, c.stars) << c.score;
  }
}

TEST(LevelGoal, FallingGoalsWarnOncePerPairAndStopTheCount) {
  GoalFixture<LevelGoalScored> f;
  // Two neighbouring pairs fall, 2000 to 1000 and 3000 to 500, hence two warnings. The equal pair
  // 3000, 3000 gives none.
  f.goal->scoreGoals = {2000, 1000, 3000, 3000, 500};
  // A leftover count that startup has to clear to 0.
  f.goal->scoreStars = 2;
  f.Start();
  EXPECT_EQ(f.engine.log().Count(LogLevel::Warning, "Level goal: setup score goals in increasing order!"), 2);
  EXPECT_EQ(f.goal->scoreStars, 0);
  // 1500 is past the second goal of 1000 but short of the first of 2000. Counting stops at the
  // first goal missed, so there is no star.
  f.goal->UpdateScoreStars(1500);
  EXPECT_EQ(f.goal->scoreStars, 0);
}

TEST(LevelGoal, ScoredLevelEndsPastTheTopGoalOrAtExactlyNoMoves) {
  GoalFixture<LevelGoalScored> f;
  // Deliberately the wrong counter, to show that startup replaces it with Moves.
  f.goal->levelCounter = LevelCounter::Timer;
  f.Start();
  EXPECT_EQ(f.goal->levelCounter, LevelCounter::Moves);
  // The top goal must be exceeded, so 3000 plays on and 3001 ends the game. Winning needs just the
  // first goal, 1000. The last case shows that moves are compared with exactly 0, as -1 does not
  // end the level.
  const struct {
    int score, moves;
    bool over, won;
  } cases[] = {{3000, 5, false, true}, {3001, 5, true, true}, {1000, 0, true, true},
               {999, 0, true, false},  {0, -1, false, false}};
  for (auto& c : cases) {
    f.SetScore(c.score);
    f.goal->movesLeft = c.moves;
    EXPECT_EQ(f.goal->IsGameOver(), c.over) << c.score << " " << c.moves;
    EXPECT_EQ(f.goal->IsWinner(), c.won) << c.score << " " << c.moves;
  }
}

TEST(LevelGoal, TimedLevelEndsPastTheTopGoalOrWhenTimeIsUp) {
  GoalFixture<LevelGoalTimed> f;
  f.Start();
  EXPECT_EQ(f.goal->levelCounter, LevelCounter::Timer);
  // Same score rules as the scored level, but time counts as up at 0 or below: -2 ends the game,
  // where -1 moves would not.
  const struct {
    int score, time;
    bool over, won;
  } cases[] = {{3000, 5, false, true}, {3001, 5, true, true}, {999, 0, true, false}, {1000, -2, true, true}};
  for (auto& c : cases) {
    f.SetScore(c.score);
    f.goal->timeLeft = c.time;
    EXPECT_EQ(f.goal->IsGameOver(), c.over) << c.score << " " << c.time;
    EXPECT_EQ(f.goal->IsWinner(), c.won) << c.score << " " << c.time;
  }
}

TEST(LevelGoal, CountdownTicksOncePerSecondUntilZero) {
  GoalFixture<LevelGoalTimed> f;
  f.Start();
  f.goal->StartCountdown();
  f.run.Seconds(1);
  EXPECT_EQ(f.goal->timeLeft, 59);
  f.run.Seconds(58);
  EXPECT_EQ(f.goal->timeLeft, 1);
  // Added while the countdown runs, which carries on from the new value: 1 + 5 gives 6, and six
  // more ticks reach 0.
  f.goal->AddTime(5);
  EXPECT_EQ(f.goal->timeLeft, 6);
  f.run.Seconds(6);
  EXPECT_EQ(f.goal->timeLeft, 0);
  EXPECT_EQ(f.engine.scheduler().LiveCount(), 0u) << "the routine ends at 0";
  // A negative bonus at 0 stays at 0 instead of giving -3.
  f.goal->AddTime(-3);
  EXPECT_EQ(f.goal->timeLeft, 0);
}

TEST(LevelGoal, BonusTimeNeverLiftsTheClockAboveTheStart) {
  GoalFixture<LevelGoalTimed> f;
  f.Start();
  // 58 + 5 would be 63, but the result stops at 60. The limit is the time the level started with,
  // not this later value.
  f.goal->timeLeft = 58;
  f.goal->AddTime(5);
  EXPECT_EQ(f.goal->timeLeft, 60);
}

TEST(LevelGoal, CountdownFromZeroEndsWithoutATick) {
  GoalFixture<LevelGoalTimed> f;
  // Set before startup, so the level begins with no time at all.
  f.goal->timeLeft = 0;
  f.Start();
  f.goal->StartCountdown();
  // Checked before another frame runs, so the routine must already have finished inside
  // StartCountdown.
  EXPECT_EQ(f.engine.scheduler().LiveCount(), 0u);
  f.run.Seconds(2);
  EXPECT_EQ(f.goal->timeLeft, 0);
}

TEST(LevelGoal, LevelWithoutScoreGoalsIsDecidedByItsCounter) {
  GoalFixture<LevelGoalScored> f;
  // With no goals there is no top score to pass, so even 100000 does not end the level, and the
  // win condition holds from the outset. Only running out of moves ends it.
  f.goal->scoreGoals = {};
  f.Start();
  f.SetScore(100000);
  EXPECT_FALSE(f.goal->IsGameOver());
  EXPECT_TRUE(f.goal->IsWinner());
  f.goal->movesLeft = 0;
  EXPECT_TRUE(f.goal->IsGameOver());
  f.goal->UpdateScoreStars(5);
  EXPECT_EQ(f.goal->scoreStars, 0);
}

// --- Collection goals -------------------------------------------------------------

namespace {

struct CollectFixture : GoalFixture<LevelGoalCollected> {
  GamePiece* redTemplate = nullptr;
  // Kept so that pieces can share this very sprite object. Another TestSprite call with the same
  // name makes a separate object, which the goals treat as a different picture.
  SpriteRef redSprite = TestSprite("piece_red");

  CollectFixture() {
    GameObject* t = engine.world().CreateTemplate("PieceRed");
    redTemplate = t->AddComponent<GamePiece>();
    redTemplate->matchValue = MatchValue::Red;
    t->AddComponent<SpriteRenderer>()->sprite = redSprite;
  }
  // Makes a goal for red pieces and enters it in the level goal's list. The returned pointer lets
  // a test read or change the remaining count.
  CollectionGoal* AddGoal(int n) {
    auto* c = engine.world().CreateObject("Goal")->AddComponent<CollectionGoal>();
    c->prefabToCollect = redTemplate;
    c->numberToCollect = n;
    goal->collectionGoals.emplace_back(c);
    return c;
  }
  // Builds the piece from scratch rather than from the template, so colour and picture can be
  // varied separately.
  GamePiece* Piece(MatchValue colour, const SpriteRef& sprite) {
    GameObject* o = engine.world().CreateObject("Piece");
    auto* p = o->AddComponent<GamePiece>();
    p->matchValue = colour;
    o->AddComponent<SpriteRenderer>()->sprite = sprite;
    return p;
  }
};

}  // namespace

TEST(CollectionGoal, PieceCountsOnlyWithTheSamePictureAndColour) {
  CollectFixture f;
  CollectionGoal* goal = f.AddGoal(2);
  CollectionGoal* second = f.AddGoal(5);
  f.Start();
  // Right colour and the same sprite name, but a different sprite object, so the match is by
  // identity and not by name.
  f.goal->UpdateGoals(f.Piece(MatchValue::Red, TestSprite("piece_red")));
  f.goal->UpdateGoals(f.Piece(MatchValue::Blue, f.redSprite));
  EXPECT_EQ(goal->numberToCollect, 2) << "another picture, or another colour, does not count";
  f.goal->UpdateGoals(f.Piece(MatchValue::Red, f.redSprite));
  EXPECT_EQ(goal->numberToCollect, 1);
  EXPECT_EQ(second->numberToCollect, 4) << "one piece counts for every goal it fits";
  f.goal->UpdateGoals(f.Piece(MatchValue::Red, f.redSprite));
  // The first goal went from 2 to 1 to 0 with the earlier matches, so this third one tests the
  // floor. The null piece after it must simply be ignored.
  f.goal->UpdateGoals(f.Piece(MatchValue::Red, f.redSprite));
  f.goal->UpdateGoals(nullptr);
  EXPECT_EQ(goal->numberToCollect, 0) << "never below 0";
}

TEST(CollectionGoal, GoalWithoutATemplateCountsNothing) {
  CollectFixture f;
  CollectionGoal* goal = f.AddGoal(2);
  goal->prefabToCollect = nullptr;
  f.Start();
  f.goal->UpdateGoals(f.Piece(MatchValue::Red, f.redSprite));
  EXPECT_EQ(goal->numberToCollect, 2);
}

TEST(LevelGoalCollected, EndsWhenGoalsAreCompleteAtTheTopGoalOrTheCounterRunsOut) {
  CollectFixture f;
  CollectionGoal* goal = f.AddGoal(1);
  f.Start();
  // With the collection done, reaching 3000 exactly ends the level, unlike the scored level, which
  // needs more. At 2999 it is already won but plays on. An unfinished collection blocks both the
  // win and the early end even at 5000, and -1 moves does count as run out.
  const struct {
    int left, score, moves;
    bool over, won;
  } cases[] = {{0, 3000, 5, true, true},  {0, 2999, 5, false, true}, {1, 5000, 5, false, false},
               {1, 5000, 0, true, false}, {0, 999, -1, true, false}};
  for (auto& c : cases) {
    goal->numberToCollect = c.left;
    f.SetScore(c.score);
    f.goal->movesLeft = c.moves;
    EXPECT_EQ(f.goal->IsGameOver(), c.over) << c.left << " " << c.score << " " << c.moves;
    EXPECT_EQ(f.goal->IsWinner(), c.won) << c.left << " " << c.score << " " << c.moves;
  }
}

TEST(LevelGoalCollected, KeepsItsStoredCounter) {
  CollectFixture f;
  f.goal->levelCounter = LevelCounter::Timer;
  f.Start();
  EXPECT_EQ(f.goal->levelCounter, LevelCounter::Timer);
  // Time is up while ten moves remain, so the game can only be over if the stored Timer counter is
  // the one consulted.
  f.goal->timeLeft = 0;
  f.goal->movesLeft = 10;
  EXPECT_TRUE(f.goal->IsGameOver());
}

TEST(LevelGoalCollected, EmptyGoalListIsCompleteAndEmptyEntryNeverIs) {
  CollectFixture f;
  f.Start();
  f.SetScore(3000);
  EXPECT_TRUE(f.goal->IsGameOver());
  EXPECT_TRUE(f.goal->IsWinner());
  f.SetScore(999);
  EXPECT_FALSE(f.goal->IsWinner());
  f.goal->movesLeft = 0;
  EXPECT_TRUE(f.goal->IsGameOver());
  // A null entry can never be completed, so it holds back both the win and the early end, although
  // 3000 was enough with the empty list.
  f.goal->collectionGoals.emplace_back(nullptr);
  f.SetScore(3000);
  f.goal->movesLeft = 3;
  EXPECT_FALSE(f.goal->IsGameOver());
  EXPECT_FALSE(f.goal->IsWinner());
}

// --- With the clock -----------------------------------------------------------------

TEST(LevelGoal, TimedLevelInitialisesAndUpdatesTheClock) {
  LevelOptions o;
  o.kind = GoalKind::Timed;
  Level level(o);
  level.run.Frame();
  EXPECT_EQ(level.Label("ClockText"), "60");
  level.goal()->StartCountdown();
  level.run.Seconds(15);
  EXPECT_EQ(level.Label("ClockText"), "45");
  // 45 of 60 seconds remain, which is 0.75 of the face.
  EXPECT_FLOAT_EQ(level.ui()->timer->clockImage->fillAmount, 0.75f);
}

TEST(LevelGoal, CollectionLevelByTimeNeverInitialisesTheClock) {
  LevelOptions o;
  o.kind = GoalKind::Collected;
  o.levelCounter = LevelCounter::Timer;
  // Differs from the clock's 60 on purpose: had the clock been set up from the level, the fill
  // after one tick would be 29/30, not 29/60.
  o.timeLeft = 30;
  o.collect = {3};
  Level level(o);
  level.run.Frame();
  EXPECT_EQ(level.Label("ClockText"), "scene") << "the label keeps its scene text until the first tick";
  level.goal()->StartCountdown();
  level.run.Seconds(1);
  EXPECT_EQ(level.Label("ClockText"), "29");
  EXPECT_FLOAT_EQ(level.ui()->timer->clockImage->fillAmount, 29.0f / 60.0f) << "the clock's own maximum of 60";
}

TEST(LevelGoal, ZeroBonusStillUpdatesFlashesAndBeeps) {
  LevelOptions o;
  o.kind = GoalKind::Timed;
  Level level(o);
  level.run.Frame();
  level.goal()->timeLeft = 8;
  // Taken after the first frame, so sounds from startup do not enter the count.
  const size_t before = level.run.audio().played.size();
  level.game()->AddTime(0);
  EXPECT_EQ(level.goal()->timeLeft, 8);
  EXPECT_EQ(level.Label("ClockText"), "8");
  ASSERT_EQ(level.run.audio().played.size(), before + 1);
  EXPECT_EQ(level.run.audio().played.back().clip, "beep");
  // 3 + 5 makes 8, well under the limit of 60, and this bonus adds exactly one more beep.
  level.goal()->timeLeft = 3;
  level.game()->AddTime(5);
  EXPECT_EQ(level.Label("ClockText"), "8");
  EXPECT_EQ(level.run.audio().played.size(), before + 2);
}
