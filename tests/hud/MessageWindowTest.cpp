/*
 * Tests the message window, the slide that moves it, the screen fader and the closing message with
 * its stars. Fixtures build the object tree by hand and hand the widgets to the window, then the
 * tests call its Show methods and read the widgets back. Slides and fades advance with frames, so
 * those tests count frames or seconds and compare positions or alpha with the curve. The window
 * and its mover sit on one object, so a closing result can be timed against the slide.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/Types.h"
#include "hud/MessageWindow.h"
#include "hud/RectXformMover.h"
#include "fx/SoundManager.h"
#include "hud/ScreenFader.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

SpriteRef Icon(const std::string& name) {
  // Makes a new sprite at every call, so the picture checks compare identity: two icons with equal
  // names would still differ.
  return std::make_shared<Sprite>(Sprite{name, "assets/sprites/" + name + ".png"});
}

// A window with its widgets and icons wired up. The widgets are children of the window object, and
// the caption gets its own RectTransform so that tests can watch it shift.
struct WindowFixture : test::GameTest {
  MessageWindow* window = nullptr;
  RectTransform* captionRect = nullptr;

  WindowFixture() {
    GameObject* o = engine.world().CreateObject("MessageWindow");
    o->AddComponent<RectTransform>();
    o->AddComponent<RectXformMover>();
    window = o->AddComponent<MessageWindow>();
    window->messageImage = engine.world().CreateObject("MessageImage", o)->AddComponent<Image>();
    window->messageText = engine.world().CreateObject("MessageText", o)->AddComponent<Text>();
    window->buttonText = engine.world().CreateObject("ButtonText", o)->AddComponent<Text>();
    window->goalImage = engine.world().CreateObject("GoalImage", o)->AddComponent<Image>();
    GameObject* caption = engine.world().CreateObject("GoalText", o);
    captionRect = caption->AddComponent<RectTransform>();
    window->goalText = caption->AddComponent<Text>();
    window->collectionGoalLayout = engine.world().CreateObject("GoalRow", o);
    window->goalIcon = Icon("icon_goal");
    window->winIcon = Icon("icon_win");
    window->loseIcon = Icon("icon_lose");
    window->timerIcon = Icon("icon_timer");
    window->movesIcon = Icon("icon_moves");
    window->collectIcon = Icon("icon_collect");
  }
  std::string message() const { return window->messageText->text; }
  std::string button() const { return window->buttonText->text; }
  std::string caption() const { return window->goalText->text; }
  const SpriteRef& picture() const { return window->messageImage->sprite; }
  const SpriteRef& goalPicture() const { return window->goalImage->sprite; }
};

}  // namespace

TEST_F(WindowFixture, MessagesShowTheirExactTextsAndPictures) {
  window->ShowScoreMessage(3000);
  EXPECT_EQ(message(), "score goal \n3000");
  EXPECT_EQ(button(), "start");
  EXPECT_EQ(picture(), window->goalIcon);
  window->ShowWinMessage();
  EXPECT_EQ(message(), "level\ncomplete");
  EXPECT_EQ(button(), "ok");
  EXPECT_EQ(picture(), window->winIcon);
  window->ShowLoseMessage();
  EXPECT_EQ(message(), "level\nfailed");
  EXPECT_EQ(button(), "ok");
  EXPECT_EQ(picture(), window->loseIcon);
}

TEST_F(WindowFixture, GoalCaptionsNameTheLimitWithItsIcon) {
  window->ShowTimedGoal(60);
  EXPECT_EQ(caption(), "60 seconds");
  EXPECT_EQ(goalPicture(), window->timerIcon);
  window->ShowMovesGoal(30);
  EXPECT_EQ(caption(), "30 moves");
  EXPECT_EQ(goalPicture(), window->movesIcon);
  // The caption starts at the origin, so a shift by either goal call above would show here.
  EXPECT_EQ(captionRect->anchoredPosition, (Vec2{0, 0})) << "goal captions are not shifted";
}

TEST_F(WindowFixture, EmptyCaptionKeepsTheCaptionAndShowsTheIcon) {
  window->ShowMovesGoal(30);
  window->ShowGoal("", window->collectIcon);
  EXPECT_EQ(caption(), "30 moves");
  EXPECT_EQ(goalPicture(), window->collectIcon);
}

TEST_F(WindowFixture, GoalImageWithoutASpriteIsHidden) {
  window->ShowGoalImage(window->timerIcon);
  EXPECT_TRUE(window->goalImage->gameObject().activeSelf());
  window->ShowGoalImage(nullptr);
  EXPECT_FALSE(window->goalImage->gameObject().activeSelf());
  window->ShowGoalImage(window->timerIcon);
  EXPECT_TRUE(window->goalImage->gameObject().activeSelf());
}

TEST_F(WindowFixture, CaptionShiftsAddUp) {
  captionRect->anchoredPosition = {10, -20};
  // Each call adds its offset to where the caption stands: from y = -20 the first 70 gives 50 and
  // the second 120, while x stays 10. Callers that repeat a caption therefore move it again.
  window->ShowGoalCaption("you scored\n1234 points!", 0, 70);
  window->ShowGoalCaption("you scored\n1234 points!", 0, 70);
  EXPECT_EQ(captionRect->anchoredPosition, (Vec2{10, 120}));
}

TEST_F(WindowFixture, CollectionGoalShowsTheRowAndOnlyHidesItAgain) {
  window->ShowMovesGoal(30);
  // Hidden first, so that finding the row active below proves the call switched it on.
  window->collectionGoalLayout->SetActive(false);
  window->ShowCollectionGoal(true);
  EXPECT_TRUE(window->collectionGoalLayout->activeSelf());
  EXPECT_EQ(goalPicture(), window->collectIcon);
  EXPECT_EQ(caption(), "30 moves");
  window->ShowCollectionGoal(false);
  EXPECT_FALSE(window->collectionGoalLayout->activeSelf());
  // Hiding the row restores nothing: the collect picture stays until another goal call replaces
  // it.
  EXPECT_EQ(goalPicture(), window->collectIcon);
}

TEST(MessageWindow, MissingWidgetsAreSkipped) {
  // No widget, icon or mover is set here, so each Show call meets null pointers. The test passes
  // by getting through them all.
  Engine engine;
  engine.SetTypes(&GameTypes());
  auto* window = engine.world().CreateObject("MessageWindow")->AddComponent<MessageWindow>();
  window->ShowScoreMessage(3000);
  window->ShowTimedGoal(60);
  window->ShowCollectionGoal(true);
  window->ShowGoalCaption("x", 0, 70);
  window->ShowGoalImage(nullptr);
  SUCCEED();
}

// --- The slide ---------------------------------------------------------------------

namespace {

// A window that slides in from y = 1000 to 0 and out to -1000. With 1000 units to cover, Covered()
// turns y into a share: y = 1000 gives 0, y = 500 gives 0.5 and y = 0 gives 1.
struct SlideFixture : test::GameTest {
  RectTransform* rect = nullptr;
  RectXformMover* mover = nullptr;

  SlideFixture() {
    GameObject* o = engine.world().CreateObject("Window");
    rect = o->AddComponent<RectTransform>();
    mover = o->AddComponent<RectXformMover>();
    mover->startPosition = {0, 1000, 0};
    mover->onscreenPosition = {0, 0, 0};
    mover->endPosition = {0, -1000, 0};
    // MoveOn takes its first step with the last frame's time, so one frame has to pass before any
    // slide begins.
    run.Frame();
  }
  // Share of the slide-in covered so far.
  float Covered() const { return (1000 - rect->anchoredPosition.y) / 1000; }
};

}  // namespace

TEST_F(SlideFixture, SlideFollowsTheSmootherstepCurve) {
  // The first step runs inside MoveOn with the last frame's time, so after n
  // more frames (n + 1) frame times have passed.
  mover->MoveOn();
  // 14 frames and the step inside MoveOn make 15 of the 60 in a slide, so t = 0.25 and 6t^5 -
  // 15t^4 + 10t^3 is about 0.104. The next two checks fall at t = 0.5 and t = 0.75, where the
  // curve gives 0.5 and about 0.896.
  run.Frames(14);
  EXPECT_NEAR(Covered(), 0.104f, 0.001f);
  run.Frames(15);
  EXPECT_NEAR(Covered(), 0.5f, 0.001f);
  run.Frames(15);
  EXPECT_NEAR(Covered(), 0.896f, 0.001f);
}

TEST_F(SlideFixture, SlideEndsOnTheFirstFrameThatFindsItArrived) {
  mover->MoveOn();
  EXPECT_TRUE(mover->isMoving);
  int frames = 0;
  // The limit of 200 ends the loop if the slide never finishes, so the test fails on the count
  // instead of hanging.
  while (mover->isMoving && frames < 200) {
    run.Frame();
    ++frames;
  }
  // The step in MoveOn and 59 frames fill the second, and the 60th frame finds the window arrived.
  EXPECT_LE(frames, 60) << "at the latest the frame after a whole second";
  EXPECT_GT(frames, 50);
  EXPECT_NEAR(rect->anchoredPosition.y, 0, 0.01f);
  // The slide's routine must be gone too, not just its isMoving flag cleared.
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

TEST_F(SlideFixture, RequestsDuringASlideAreDropped) {
  mover->MoveOn();
  // About half way in, so both requests below come while isMoving is still set.
  run.Frames(30);
  mover->MoveOff();
  mover->MoveOn();
  // Long enough for the rest of this slide and a whole slide-out after it, so a request that was
  // queued instead of dropped would leave the window away from y = 0.
  run.Seconds(2);
  EXPECT_NEAR(rect->anchoredPosition.y, 0, 0.01f) << "the slide-out was dropped; the window stays on screen";
}

TEST_F(SlideFixture, MoveOnAfterASlideOutStartsAgainFromTheStart) {
  mover->MoveOn();
  run.Seconds(1.1);
  mover->MoveOff();
  run.Seconds(1.1);
  EXPECT_NEAR(rect->anchoredPosition.y, -1000, 0.01f);
  mover->MoveOn();
  // The first step is already taken when MoveOn returns, so y is a little under 1000: at t = 1/60
  // the curve has covered less than 0.0001 of the way. Without the jump back to the start, y would
  // still be near -1000.
  EXPECT_GT(rect->anchoredPosition.y, 999);
}

TEST_F(SlideFixture, PositionsWithDepthStillArrive) {
  // The rect's position has only x and y, so a target depth of 5 can never be matched by it. An
  // arrival test that counted the depth would keep the slide running for good.
  mover->onscreenPosition = {0, 0, 5};
  mover->MoveOn();
  run.Seconds(1.1);
  EXPECT_FALSE(mover->isMoving);
}

// --- The fader ---------------------------------------------------------------------

TEST(ScreenFader, FadeStartsAfterItsDelayAndRunsInRealTime) {
  test::HeadlessGame game;
  Engine& engine = game.engine;
  HeadlessRunner& run = game.run;
  GameObject* o = engine.world().CreateObject("Fader");
  auto* cover = o->AddComponent<Graphic>();
  auto* fader = o->AddComponent<ScreenFader>();
  fader->delay = 0.5f;
  fader->timeToFade = 1.0f;
  run.Frame();
  engine.SetTimeScale(0.5f);  // Game time at half speed: the delay doubles, the fade does not.
  fader->FadeOff();
  // 59 frames are 0.983 s of real time but about 0.49 s of game time, just short of the 0.5 s
  // delay.
  for (int i = 0; i < 59; ++i) engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(cover->alpha, 1.0f) << "still waiting for the delay";
  // Together 120 frames, or 2 s of real time: one for the delay at half speed and one for the
  // fade. A fade in game time would be only half done here.
  for (int i = 0; i < 61; ++i) engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(cover->alpha, 0.0f);
  fader->FadeOn();
  run.Seconds(0.75);
  EXPECT_GT(cover->alpha, 0.0f);
  EXPECT_LT(cover->alpha, 1.0f);
  run.Seconds(1);
  EXPECT_FLOAT_EQ(cover->alpha, 1.0f);
}

// On a tall narrow screen a canvas with a minimum width shows more than its
// reference height: the window must still start and end its slides off it.
TEST(SlideOnATallScreen, StartsAndEndsOffTheScreen) {
  test::HeadlessGame game;
  // With the width held to 880 units, 860 pixels of height become 860 * 880 / 300, about 2523
  // units, so half the canvas is about 1261.
  game.engine.SetScreenSize(300, 860);
  GameObject* canvas = game.engine.world().CreateObject("Canvas");
  canvas->AddComponent<Canvas>()->minWidth = 880;
  GameObject* o = game.engine.world().CreateObject("Window", canvas);
  auto* rect = o->AddComponent<RectTransform>();
  rect->sizeDelta = {820, 1100};
  auto* mover = o->AddComponent<RectXformMover>();
  mover->startPosition = {0, 1700, 0};
  mover->endPosition = {0, -1700, 0};
  game.run.Frame();
  const float halfHeight = canvas->GetComponent<Canvas>()->CanvasRect().h / 2;
  // The window is 1100 high, so at y = 1700 its lower edge is at 1150, which is still below the
  // canvas top.
  ASSERT_GT(halfHeight, 1700 - 550) << "the reference positions alone would leave the window showing";
  mover->MoveOn();
  // Half the window's height is taken off to get its lower edge. The check at the end adds it to
  // get the upper edge.
  EXPECT_GE(rect->anchoredPosition.y - 550, halfHeight) << "starts above the top";
  game.run.Seconds(1.1);
  EXPECT_NEAR(rect->anchoredPosition.y, 0, 0.01f);
  mover->MoveOff();
  game.run.Seconds(1.1);
  EXPECT_LE(rect->anchoredPosition.y + 550, -halfHeight) << "ends below the bottom";
}

// --- The closing message's controls and celebration ---------------------------------

namespace {

// Adds the three closing controls to the window. Next and Retry share the place at x = -185 and
// Map stands at 185, and the indices of the vector follow the order of the list: 0 is Next, 1 is
// Retry, 2 is Map.
struct ClosingFixture : WindowFixture {
  std::vector<RectTransform*> controls;
  ClosingFixture() {
    GameObject* o = &window->gameObject();
    for (auto [name, x] : {std::pair{"Next", -185.0f}, {"Retry", -185.0f}, {"Map", 185.0f}}) {
      GameObject* c = engine.world().CreateObject(name, o);
      controls.push_back(c->AddComponent<RectTransform>());
      controls.back()->anchoredPosition.x = x;
    }
    window->nextButton = &controls[0]->gameObject();
    window->retryButton = &controls[1]->gameObject();
    window->mapButton = &controls[2]->gameObject();
  }
};

}  // namespace

TEST_F(ClosingFixture, ALoneControlStandsInTheMiddleAndPairsKeepTheirPlaces) {
  window->ShowFlowControls(false, false);
  EXPECT_FLOAT_EQ(controls[1]->anchoredPosition.x, 0) << "retry alone, outside a campaign";
  // Retry was moved to 0 by the call before, so getting -185 back requires that its first place
  // was remembered and not read from where it now stands.
  window->ShowFlowControls(false, true);
  EXPECT_FLOAT_EQ(controls[1]->anchoredPosition.x, -185);
  EXPECT_FLOAT_EQ(controls[2]->anchoredPosition.x, 185);
  window->ShowFlowControls(true, false);
  EXPECT_FLOAT_EQ(controls[0]->anchoredPosition.x, 0);
}

// After the slide the earned stars come in one by one, each with its tween and
// its sound, while the score counts up to the result.
TEST_F(ClosingFixture, AWinCelebratesStarByStarWhileTheScoreCountsUp) {
  GameObject* o = &window->gameObject();
  engine.world().CreateObject("SoundManager")->AddComponent<SoundManager>();
  window->starLit = Icon("star");
  window->starUnlit = Icon("star_empty");
  std::vector<Tween*> pops;
  for (int i = 0; i < 3; ++i) {
    GameObject* star = engine.world().CreateObject("Star", o);
    window->resultStars.emplace_back(star->AddComponent<Image>());
    pops.push_back(star->AddComponent<Tween>());
    // Keeps the tween still until the window starts it, so isPlaying() below can be credited to
    // the celebration.
    pops.back()->playOnAwake = false;
  }
  window->scoreText = engine.world().CreateObject("Score", o)->AddComponent<Text>();
  window->starInterval = 0.3f;
  window->scoreCountTime = 1;
  window->starSound = std::make_shared<AudioClip>(AudioClip{"star", "assets/sounds/star.wav", 0.7f});
  run.Frame();
  // Read from the mover, so the waits below still fit if the length of the slide changes.
  const float slide = window->GetComponent<RectXformMover>()->timeToMove;

  window->ShowResult(2, 1000, "", false);
  // Counts the stars that carry the very starLit sprite; it is called again at each stage.
  auto lit = [&] {
    int n = 0;
    for (auto& star : window->resultStars) n += star->sprite == window->starLit;
    return n;
  };
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(window->scoreText->text, "score 0");
  // 0.35 s after the slide, the first star's interval of 0.3 s is over and the second's, ending at
  // 0.6 s, is not. The score is then part of the way through its count of 1 s.
  run.Seconds(slide + 0.35);
  EXPECT_EQ(lit(), 1);
  EXPECT_TRUE(pops[0]->isPlaying());
  EXPECT_NE(window->scoreText->text, "score 0");
  EXPECT_NE(window->scoreText->text, "score 1000");
  // Now 1.35 s after the slide: a third star would have come at 0.9 s, so its absence is no matter
  // of timing, and the score has finished counting.
  run.Seconds(1);
  EXPECT_EQ(lit(), 2) << "only the stars earned";
  EXPECT_EQ(window->scoreText->text, "score 1000");
  int sounded = 0;
  // Matched by clip name, so other sounds played meanwhile do not disturb the count.
  for (const auto& p : played()) sounded += p.clip == "star";
  EXPECT_EQ(sounded, 2);
}
