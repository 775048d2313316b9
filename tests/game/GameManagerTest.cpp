/*
 * Runs a level scene headless, one frame or a stretch of seconds at a time, and checks what the
 * player would see and hear. Most tests build a Level, run one frame so that the game loop reaches
 * the opening, then send GameManager the calls that a button or a board would make. The effects
 * are read back from labels, the score, played sounds, the trace and events. Requests such as
 * BeginGame and ReloadScene take effect in later frames, so a test must run frames between a call
 * and its check. Several results rest on the scene's defaults: 30 moves, 60 seconds and a top
 * score goal of 3000.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "tests/board/BoardProbe.h"
#include "shared/GameEvents.h"
#include "tests/game/LevelScene.h"

using namespace m3;
using namespace m3::test;

namespace {

// Index of the first trace line equal to `line` at or after `from`, or -1.
int Find(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int>(i);
  return -1;
}

// Makes a piece that lies on no board. It serves to hand ScorePoints a value and, if given, a
// clear sound; the default has no sound, so tests that count sounds are not disturbed.
GamePiece* Piece(Engine& e, int scoreValue = 20, AudioClipRef sound = nullptr) {
  auto* p = e.world().CreateObject("Piece")->AddComponent<GamePiece>();
  p->scoreValue = scoreValue;
  p->clearSound = std::move(sound);
  return p;
}

}  // namespace

TEST(GameLoop, LevelRunsFromOpeningThroughPlayToClosingAndReloads) {
  Level level;
  Trace trace(level.engine);
  level.run.Frame();
  EXPECT_EQ(level.Label("MessageText"), "score goal \n3000");
  EXPECT_EQ(level.Label("ButtonText"), "start");
  EXPECT_EQ(level.Label("GoalText"), "30 moves");
  EXPECT_EQ(level.Label("MovesText"), "30");
  EXPECT_EQ(level.Label("LevelName"), "level");
  EXPECT_EQ(level.Label("ScoreText"), "0");
  level.run.Seconds(5);
  EXPECT_EQ(level.Label("MessageText"), "score goal \n3000") << "the opening waits for the begin control";

  level.Click();
  level.run.Seconds(1.1);
  EXPECT_FLOAT_EQ(level.engine.world().FindByName("Fader")->GetComponent<Graphic>()->alpha, 0.0f);
  // One point above the top goal of 3000 wins the level at once, with no move spent, so the test
  // need not use up the 30 moves.
  level.game()->ScorePoints(Piece(level.engine, 3001), 1, 0);
  level.run.Seconds(2.5);
  EXPECT_EQ(level.Label("MessageText"), "level\ncomplete");
  EXPECT_EQ(level.Label("ButtonText"), "ok");
  EXPECT_EQ(level.Label("GoalText"), "you scored\n3001 points!");

  // The Ref turns false once its object is destroyed, which is how the test tells a reloaded scene
  // from the old one still waiting.
  Ref<GameManager> old = level.game();
  level.run.Seconds(5);
  EXPECT_TRUE(old) << "the closing waits for the reload control";
  EXPECT_FLOAT_EQ(level.engine.world().FindByName("Fader")->GetComponent<Graphic>()->alpha, 1.0f);
  level.Click();
  level.run.Frame();
  EXPECT_FALSE(old);
  // This must be checked between the two frames: the first drops the old scene, and the new one's
  // loop starts in the next, when live routines are expected again.
  EXPECT_EQ(level.engine.scheduler().LiveCount(), 0u) << "every routine of the old scene ended";
  level.run.Frame();
  EXPECT_EQ(level.Label("MessageText"), "score goal \n3000");
  EXPECT_EQ(level.Label("ScoreText"), "0");

  const auto& l = trace.lines;
  // Each search starts at the hit before it, so the second opening message cannot be taken for the
  // first, and the win sound has to come after the win message.
  const int opening = Find(l, "MessageText: score goal \n3000");
  const int win = Find(l, "MessageText: level\ncomplete", opening);
  const int sound = Find(l, "sound: win", win);
  const int again = Find(l, "MessageText: score goal \n3000", sound);
  EXPECT_GE(opening, 0);
  EXPECT_GT(win, opening);
  EXPECT_GT(sound, win);
  EXPECT_GT(again, sound);
}

TEST(GameLoop, LevelWithoutHudOrBoardStillRunsAndReloads) {
  LevelOptions o;
  o.hud = false;
  // With no moves the game is lost soon after it begins, so the three seconds below reach the
  // closing, where a reload request is accepted.
  o.movesLeft = 0;
  Level level(o);
  level.run.Frame();
  level.game()->BeginGame();
  level.run.Seconds(3);
  level.game()->ReloadScene();
  // Taken after ReloadScene on purpose: the call only asks, the old manager is still there, and
  // the next frame replaces it.
  Ref<GameManager> old = level.game();
  level.run.Frame();
  EXPECT_FALSE(old);
  EXPECT_NE(GameManager::Instance(), nullptr);
  // An exception inside a routine ends up in the log rather than failing the test, so the log is
  // searched. rfind with position 0 matches only at the start of a line.
  for (const LogLine& line : level.engine.log().Lines())
    EXPECT_EQ(line.text.rfind("A routine threw", 0), std::string::npos) << line.text;
}

TEST(GameLoop, MovesLabelShowsTheStoredMovesAndEachMoveTakesOne) {
  Level level;
  level.run.Frame();
  EXPECT_EQ(level.Label("MovesText"), "30");
  EXPECT_EQ(level.goal()->movesLeft, 30);
  // The goal holds the count and the label follows it: 30 becomes 29 in the same call, with no
  // frame in between.
  level.game()->UpdateMoves();
  EXPECT_EQ(level.Label("MovesText"), "29");
  EXPECT_TRUE(level.engine.world().FindByName("MovesCounter")->activeSelf());
  EXPECT_FALSE(level.engine.world().FindByName("Clock")->activeSelf());
  EXPECT_FALSE(level.engine.world().FindByName("GoalRow")->activeSelf());
}

TEST(GameLoop, TimedLevelCountsNoMovesAndShowsTheClock) {
  LevelOptions o;
  o.kind = GoalKind::Timed;
  Level level(o);
  level.run.Frame();
  EXPECT_EQ(level.goal()->movesLeft, 31) << "one above its stored value; nothing reads it";
  // In a timed level this call must leave the count alone, so 31 stays 31 and the label stays
  // empty.
  level.game()->UpdateMoves();
  EXPECT_EQ(level.goal()->movesLeft, 31);
  EXPECT_EQ(level.Label("MovesText"), "");
  EXPECT_EQ(level.Label("GoalText"), "60 seconds");
  EXPECT_FALSE(level.engine.world().FindByName("MovesCounter")->activeSelf());
  EXPECT_TRUE(level.engine.world().FindByName("Clock")->activeSelf());
}

TEST(GameLoop, GameManagerReadsTheCounterTheLevelGoalSettled) {
  LevelOptions o;
  o.levelCounter = LevelCounter::Timer;  // Stored wrongly; the scored goal makes it Moves.
  Level level(o);
  level.run.Frame();
  // If the manager chose its display before the goal corrected the counter, the clock would show
  // here and the moves label would be empty, as in a timed level.
  EXPECT_EQ(level.Label("MovesText"), "30");
  EXPECT_TRUE(level.engine.world().FindByName("MovesCounter")->activeSelf());
  EXPECT_FALSE(level.engine.world().FindByName("Clock")->activeSelf());
}

TEST(GameLoop, NoMovesAtTheStartIsLostAtTheFirstPoll) {
  LevelOptions o;
  o.movesLeft = 0;
  Level level(o);
  level.run.Frame();
  EXPECT_EQ(level.Label("MovesText"), "0");
  level.game()->BeginGame();
  // Having no moves does not end the game inside BeginGame. The game is still on after half a
  // second, and the frame after that finds the count at 0 and ends it.
  level.run.Seconds(0.5);
  EXPECT_FALSE(level.game()->IsGameOver());
  level.run.Frame();
  EXPECT_TRUE(level.game()->IsGameOver());
  // Long enough for the half-second wait of the settling stage and for the closing to fill in the
  // window.
  level.run.Seconds(1.1);
  EXPECT_EQ(level.Label("MessageText"), "level\nfailed");
  EXPECT_EQ(level.Label("GoalText"), "Out of moves!");
  EXPECT_EQ(level.window()->goalImage->sprite, level.window()->goalFailedIcon);
  ASSERT_FALSE(level.run.audio().played.empty());
  EXPECT_EQ(level.run.audio().played.back().clip, "lose");
  EXPECT_FLOAT_EQ(level.run.audio().played.back().volume, 0.5f);
}

TEST(GameLoop, ReloadRequestBeforeTheClosingIsDropped) {
  LevelOptions o;
  o.movesLeft = 0;
  Level level(o);
  level.run.Frame();
  level.Click();  // The one button asks for both the begin and the reload.
  Ref<GameManager> old = level.game();
  // Were the early reload request remembered, the closing would act on it at once and `old` would
  // be empty well before the ten seconds are up. The second click is the one that counts.
  level.run.Seconds(10);
  EXPECT_TRUE(old);
  EXPECT_EQ(level.Label("MessageText"), "level\nfailed");
  level.Click();
  level.run.Frame();
  EXPECT_FALSE(old);
}

TEST(GameLoop, BeginRequestBeforeTheOpeningIsKept) {
  Level level;
  level.game()->BeginGame();  // Before the activation step starts the loop.
  level.run.Frames(2);
  // The fader's alpha drops below 1 once the fade has started, so it shows that the early request
  // carried the loop past the opening.
  EXPECT_LT(level.engine.world().FindByName("Fader")->GetComponent<Graphic>()->alpha, 1.0f) << "no click was needed";
}

TEST(GameLoop, LoseCaptionOfATimedLevelAndTheClockFrozenAtTheEnd) {
  LevelOptions o;
  o.kind = GoalKind::Timed;
  o.timeLeft = 3;
  Level level(o);
  level.run.Frame();
  level.game()->BeginGame();
  level.run.Seconds(4);
  EXPECT_TRUE(level.game()->IsGameOver());
  Timer* clock = level.ui()->timer.get();
  EXPECT_TRUE(clock->paused);
  // A paused clock ignores the time it is given: 42 is passed in and the label still reads 0.
  clock->UpdateTimer(42);
  EXPECT_EQ(level.Label("ClockText"), "0");
  level.run.Seconds(2);
  EXPECT_FLOAT_EQ(clock->clockImage->alpha, 0.0f);
  EXPECT_EQ(level.Label("GoalText"), "Out of time!");
}

TEST(GameLoop, ABoardGivenUpForWantOfMovesEndsTheGameAsLostWithItsGoalsCaption) {
  for (const GoalKind kind : {GoalKind::Scored, GoalKind::Timed}) {
    LevelOptions o;
    o.kind = kind;
    Level level(o);
    level.run.Frame();
    level.game()->BeginGame();
    level.run.Seconds(1);
    // By itself this score would be a win with one star when the moves ran out, so the loss below
    // can come only from the board giving up. It stays under the top goal, which would end the
    // game as won.
    level.game()->ScorePoints(Piece(level.engine, 1500), 1, 0);  // Past the first goal.
    level.run.Seconds(1);
    ASSERT_FALSE(level.game()->IsGameOver());
    level.game()->BoardOutOfMoves();
    level.run.Frame();
    EXPECT_TRUE(level.game()->IsGameOver());
    level.run.Seconds(2);
    EXPECT_EQ(level.Label("MessageText"), "level\nfailed");
    // The caption follows the kind of goal, not the cause: here neither the moves nor the time has
    // run out.
    EXPECT_EQ(level.Label("GoalText"), kind == GoalKind::Timed ? "Out of time!" : "Out of moves!");
  }
}

TEST(GameLoop, PointsScoredWhileTheBoardSettlesDoNotChangeTheResult) {
  LevelOptions o;
  o.movesLeft = 1;
  Level level(o);
  level.run.Frame();
  level.game()->BeginGame();
  level.run.Seconds(1);
  // Spends the last move, 1 to 0, with the score at 0, so the result is fixed as lost before the
  // points below arrive.
  level.game()->UpdateMoves();
  level.run.Frame();
  level.run.Frame();
  ASSERT_TRUE(level.game()->IsGameOver());
  // 1000 times 2 gives 2000, enough to pass the first goal. The total still takes the points, but
  // the verdict was reached when the game ended and does not turn into a win.
  level.game()->ScorePoints(Piece(level.engine, 1000), 2, 0);
  level.run.Seconds(3);
  EXPECT_EQ(level.Label("MessageText"), "level\nfailed");
  EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), 2000);
}

TEST(GameLoop, SettlingWaitsForTheBoardToFinishRefilling) {
  LevelOptions o;
  o.movesLeft = 0;
  o.board = true;
  Level level(o);
  level.run.Frame();
  Board* board = level.engine.world().FindObjectOfType<Board>();
  ASSERT_NE(board, nullptr);
  level.game()->BeginGame();
  level.run.Seconds(0.5);
  // The flag is set by hand, so no real cascade runs and the test decides exactly when the board
  // comes to rest.
  BoardProbe::SetRefilling(*board, true);  // A cascade still running when the game ends.
  level.run.Frames(2);
  ASSERT_TRUE(level.game()->IsGameOver());
  level.run.Seconds(5);
  EXPECT_EQ(level.Label("MessageText"), "score goal \n3000");
  BoardProbe::SetRefilling(*board, false);
  // 0.45 seconds falls just short of the half-second wait and the 0.1 below takes it to 0.55, just
  // past it. The wait has to start when the refill ends, not when the game does.
  level.run.Seconds(0.45);
  EXPECT_EQ(level.Label("MessageText"), "score goal \n3000") << "the half-second wait after the board";
  level.run.Seconds(0.1);
  EXPECT_EQ(level.Label("MessageText"), "level\nfailed");
}

TEST(ScorePoints, PointsArePieceValueTimesMultiplierPlusBonus) {
  Level level;
  level.run.Frame();
  const struct {
    int value, multiplier, bonus, points;
  } cases[] = {{20, 1, 0, 20}, {20, 1, 20, 40}, {20, 2, 0, 40}, {50, 3, 20, 170}};
  // The score adds up over the cases: 20 + 40 + 40 + 170 = 270. In the last case the bonus is
  // added after multiplying, 50 * 3 + 20.
  int total = 0;
  for (auto& c : cases) {
    level.game()->ScorePoints(Piece(level.engine, c.value), c.multiplier, c.bonus);
    total += c.points;
    EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), total);
  }
  EXPECT_EQ(level.goal()->scoreStars, 0);
  // 270 + 2000 = 2270 passes two goals but not the top one, so the meter stands at 2270 / 3000,
  // about 0.76, with its third star unlit.
  level.game()->ScorePoints(Piece(level.engine, 2000), 1, 0);
  EXPECT_EQ(level.goal()->scoreStars, 2);
  EXPECT_FLOAT_EQ(level.ui()->scoreMeter->slider->value, 2270.0f / 3000.0f);
  EXPECT_TRUE(level.ui()->scoreMeter->scoreStars[1]->activated);
  EXPECT_FALSE(level.ui()->scoreMeter->scoreStars[2]->activated);
}

TEST(ScorePoints, ADeepCascadeScoresNoMoreThanTheMostAScoreCanBe) {
  Level level;
  level.run.Frame();
  std::vector<int> points;
  Subscription scored = level.engine.events().Subscribe<PieceScored>([&](const PieceScored& e) { points.push_back(e.points); });
  // 10000 * 300000 is 3,000,000,000, more than a 32-bit int can hold, so the product has to be
  // limited before it is reported as an int. The second call reports its full 10000 although the
  // total is already at its limit and stays there.
  level.game()->ScorePoints(Piece(level.engine, 10000), 300000, 20);
  level.game()->ScorePoints(Piece(level.engine, 10000), 1, 0);
  EXPECT_EQ(points, (std::vector<int>{ScoreManager::kMaxScore, 10000}));
  EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), ScoreManager::kMaxScore);
  EXPECT_EQ(level.goal()->scoreStars, 3);
}

TEST(ScorePoints, ClearSoundPlaysAtTheEffectsVolumeAndEmptyPieceDoesNothing) {
  Level level;
  level.run.Frame();
  SoundManager::Instance()->fxVolume = 0.7f;
  // The opening may already have played sounds, so the checks compare with this count rather than
  // with zero.
  const size_t before = level.run.audio().played.size();
  level.game()->ScorePoints(nullptr, 1, 0);
  EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), 0);
  level.game()->ScorePoints(Piece(level.engine), 1, 0);
  EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), 20) << "a piece without a clear sound still scores";
  EXPECT_EQ(level.run.audio().played.size(), before);
  level.game()->ScorePoints(Piece(level.engine, 20, TestClip("clear_0")), 1, 0);
  ASSERT_EQ(level.run.audio().played.size(), before + 1);
  EXPECT_FLOAT_EQ(level.run.audio().played.back().volume, 0.7f);
  EXPECT_NE(level.run.audio().played.back().pitch, 1.0f);
}

TEST(ScorePoints, WinCaptionHasTwoLines) {
  Level level;
  level.run.Frame();
  level.game()->BeginGame();
  level.run.Seconds(1);
  // The goals are replaced during play, and the new top goal of 1200 is the one that counts: 1234
  // wins, though it is far below the old 3000.
  level.goal()->scoreGoals = {1000, 1200};
  level.game()->ScorePoints(Piece(level.engine, 1234), 1, 0);
  level.run.Seconds(2.5);
  EXPECT_EQ(level.Label("GoalText"), "you scored\n1234 points!");
  EXPECT_EQ(level.window()->goalText->GetComponent<RectTransform>()->anchoredPosition.y, 70);
  EXPECT_EQ(level.window()->goalImage->sprite, level.window()->goalCompleteIcon);
}

TEST(GameManager, TimeIsAddedOnlyInTimedLevels) {
  Level moves;
  moves.run.Frame();
  moves.game()->AddTime(5);
  // The goal holds a time even when the level counts moves; 5 more seconds must leave it at 60.
  EXPECT_EQ(moves.goal()->timeLeft, 60);
}

TEST(GameManager, CollectionLevelLaysOutBothRowsAndCountsClearedPieces) {
  LevelOptions o;
  o.kind = GoalKind::Collected;
  o.collect = {2, 4};
  Level level(o);
  level.run.Frame();
  GameObject* hudRow = level.ui()->collectionGoalLayout.get();
  GameObject* windowRow = level.window()->collectionGoalLayout.get();
  EXPECT_TRUE(hudRow->activeSelf());
  EXPECT_FLOAT_EQ(hudRow->GetComponent<RectTransform>()->width(), 250);
  EXPECT_FLOAT_EQ(windowRow->GetComponent<RectTransform>()->width(), 160);
  EXPECT_EQ(level.window()->goalImage->sprite, level.window()->collectIcon);
  EXPECT_EQ(level.Label("GoalText"), "30 moves");

  // The cast is unchecked and holds because the options above ask for a collection goal.
  auto* collected = static_cast<LevelGoalCollected*>(level.goal());
  // The cleared piece borrows the sprite of the first goal's prefab, and is red, so that the goal
  // recognises it as its kind.
  const GamePiece* redTemplate = collected->collectionGoals[0]->prefabToCollect.get();
  GameObject* cleared = level.engine.world().CreateObject("PieceRed");
  cleared->AddComponent<GamePiece>()->matchValue = MatchValue::Red;
  cleared->AddComponent<SpriteRenderer>()->sprite = redTemplate->GetComponent<SpriteRenderer>()->sprite;
  level.game()->UpdateCollectionGoals(cleared->GetComponent<GamePiece>());
  // One piece counts towards both goals, 2 to 1 and 4 to 3; the first match does not use it up.
  EXPECT_EQ(collected->collectionGoals[0]->numberToCollect, 1);
  EXPECT_EQ(collected->collectionGoals[1]->numberToCollect, 3);
  const auto panels = hudRow->GetActiveComponentsInChildren<CollectionGoalPanel>();
  ASSERT_EQ(panels.size(), 2u) << "the third panel is hidden";
  EXPECT_EQ(panels[0]->numberLeftText->text, "1");
  EXPECT_EQ(panels[1]->numberLeftText->text, "3");
}

namespace {
// Both handlers capture `this`, so a recorder must not be copied or moved. The subscriptions are
// declared after the strings they write to and are therefore destroyed before them.
struct StageRecorder {
  std::vector<std::string> stages;
  std::string result;
  Subscription onStage, onResult;
  explicit StageRecorder(Engine& engine)
      : onStage(engine.events().Subscribe<StageChanged>(
            [this](const StageChanged& e) { stages.emplace_back(StageName(e.stage)); })),
        onResult(engine.events().Subscribe<LevelResult>([this](const LevelResult& e) {
          // Reads as outcome, score, stars and moves left, for example "won 1500 1 0".
          result = (e.winner ? "won " : "lost ") + std::to_string(e.score) + " " + std::to_string(e.stars) + " " +
                   std::to_string(e.movesLeft);
        })) {}
};
}  // namespace

TEST(GameLoop, ReportsEachStageOnceInOrderAndTheResult) {
  LevelOptions o;
  o.movesLeft = 1;
  Level level(o);
  // Built before the first frame, or the "opening" stage would be missed. It listens on the
  // engine, not on the scene, so it also hears the stages after the reload.
  StageRecorder events(level.engine);
  level.run.Frame();
  level.game()->BeginGame();
  level.run.Seconds(1);
  level.game()->ScorePoints(Piece(level.engine, 1500), 1, 0);
  // Spends the only move with 1500 points scored: past the first goal but not the second, which
  // makes a win with one star and 0 moves left.
  level.game()->UpdateMoves();
  level.run.Seconds(3);
  level.game()->ReloadScene();
  // The first frame swaps the scene and the second starts the new loop, which adds the last
  // "opening".
  level.run.Frames(2);
  EXPECT_EQ(events.stages, (std::vector<std::string>{"opening", "play", "settling", "closing", "reload", "opening"}));
  EXPECT_EQ(events.result, "won 1500 1 0");
}
