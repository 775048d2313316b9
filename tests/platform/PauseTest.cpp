/*
 * Drives an engine frame by frame with a fixed step and checks what a pause holds back: game time,
 * routine waits, pointer input and fades outside the pause layer. The fixture owns one engine and
 * one log; the ticker's routines and the pads write lines into that log, and the tests compare it
 * whole, so a wrong order or an extra line both fail. Frame numbers keep counting while paused,
 * which shows at which frame a wait ended. The last two tests subscribe to pause and back-key
 * events instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

class Ticker : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  // The name is taken by value so that the coroutine holds its own copy; a reference to the
  // caller's temporary would dangle once the routine is suspended.
  Routine Timed(std::string name, float seconds) {
    co_await WaitSeconds(seconds);
    log->push_back(name + " at " + std::to_string(engine().clock().frameCount));
  }
  Routine Real(std::string name, float seconds) {
    co_await WaitSecondsRealtime(seconds);
    log->push_back(name + " at " + std::to_string(engine().clock().frameCount));
  }
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame();
      log->push_back("frame " + std::to_string(engine().clock().frameCount));
    }
  }
};

class Pad : public Component, public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown() override { log->push_back(gameObject().name + " down"); }
  void OnPointerUp() override { log->push_back(gameObject().name + " up"); }
};

struct PauseFixture : ::testing::Test {
  static constexpr float kDt = 0.1f;
  Engine engine;
  std::vector<std::string> log;
  Ticker* ticker = nullptr;
  GameObject* canvas = nullptr;
  PauseFixture() {
    ticker = engine.world().CreateObject("ticker")->AddComponent<Ticker>();
    ticker->log = &log;
    canvas = engine.world().CreateObject("canvas");
    canvas->AddComponent<Canvas>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  // A UI pad centred at a screen point.
  GameObject* PadAt(const char* name, GameObject* parent, float x, float y) {
    GameObject* o = engine.world().CreateObject(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = {x, y};
    rect->sizeDelta = {100, 100};
    o->AddComponent<Pad>()->log = &log;
    return o;
  }
  void Tap(PointerType type, float x, float y) {
    // Pads and pointer events measure y from opposite edges of the screen, so y is flipped here
    // and a test can give the same point to PadAt and Tap.
    engine.input().Push({type, x, static_cast<float>(engine.screenHeight()) - y});
  }
};

}  // namespace

TEST_F(PauseFixture, NoGameTimePassesAndRoutinesWaitWhereTheyStopped) {
  // 0.45 s lies between four and five steps of 0.1 s, so rounding cannot move the end: two frames,
  // 30 paused ones, then three more make frame 35.
  StartRoutine(*ticker, ticker->Timed("timed", 0.45f));
  StartRoutine(*ticker, ticker->Real("real", 0.45f));
  Frames(2);  // 0.2 s of both clocks.
  engine.SetPaused(true);
  const double time = engine.clock().time;
  Frames(30);
  EXPECT_EQ(engine.clock().time, time) << "the game clock stands still";
  EXPECT_EQ(engine.clock().deltaTime, 0.0f);
  EXPECT_TRUE(log.empty()) << "neither a game-time nor a real-time wait ends while paused";
  engine.SetPaused(false);
  Frames(2);
  EXPECT_TRUE(log.empty()) << "0.4 s of waiting so far, of 0.45";
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"timed at 35", "real at 35"}))
      << "both waits end after 0.45 s of running time, the pause left out";
  EXPECT_NEAR(engine.clock().time, 0.5, 1e-6);
}

TEST_F(PauseFixture, FrameRoutinesDoNotStepWhilePaused) {
  StartRoutine(*ticker, ticker->EveryFrame());
  Frames(1);
  engine.SetPaused(true);
  Frames(5);
  engine.SetPaused(false);
  Frames(1);
  // Frames 2 to 6 pass while paused; the routine steps next in frame 7 and does not make up for
  // the missed ones.
  EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "frame 7"}));
}

TEST_F(PauseFixture, OnlyThePauseLayerTakesInputWhilePaused) {
  GameObject* menu = engine.world().CreateObject("menu", canvas);
  PadAt("resume", menu, 300, 300);
  PadAt("hud", canvas, 700, 300);
  GameObject* tile = engine.world().CreateObject("tile");
  tile->AddComponent<BoxCollider2D>();
  tile->AddComponent<Pad>()->log = &log;
  engine.SetPauseLayer(menu);
  engine.SetPaused(true);
  const float cx = static_cast<float>(engine.screenWidth()) / 2, cy = static_cast<float>(engine.screenHeight()) / 2;
  // The pad in the menu comes last, and all six events are queued before a single frame handles
  // them, so the log shows which of the three targets heard anything.
  for (auto [x, y] : {std::pair{700.0f, 300.0f}, {cx, cy}, {300.0f, 300.0f}}) {
    Tap(PointerType::Down, x, y);
    Tap(PointerType::Up, x, y);
  }
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"resume down", "resume up"}))
      << "the HUD and the board under the menu hear nothing";
}

TEST_F(PauseFixture, ADragUnderWayWhenThePauseComesIsNeverReleased) {
  PadAt("pad", canvas, 300, 300);
  Tap(PointerType::Down, 300, 300);
  Frames(1);
  engine.SetPaused(true);
  // This release goes unheard, and the one after the pause finds no press left to end, so the log
  // keeps just the press.
  Tap(PointerType::Up, 300, 300);
  Frames(1);
  engine.SetPaused(false);
  Tap(PointerType::Up, 300, 300);
  Frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"pad down"});
}

TEST_F(PauseFixture, EffectsOutsideThePauseLayerHoldStill) {
  GameObject* menu = engine.world().CreateObject("menu", canvas);
  auto* menuFade = engine.world().CreateObject("panel", menu)->AddComponent<Graphic>();
  auto* hudFade = engine.world().CreateObject("hud", canvas)->AddComponent<Graphic>();
  engine.SetPauseLayer(menu);
  engine.SetPaused(true);
  menuFade->CrossFadeAlpha(0, 1, true);
  hudFade->CrossFadeAlpha(0, 1, true);
  // Five steps of 0.1 s are half of the one-second fade from 1 to 0. The HUD was given the same
  // fade but starts moving only after the pause.
  Frames(5);
  EXPECT_NEAR(menuFade->alpha, 0.5f, 1e-4) << "the menu's own fade runs on real time";
  EXPECT_EQ(hudFade->alpha, 1.0f);
  engine.SetPaused(false);
  Frames(5);
  EXPECT_NEAR(hudFade->alpha, 0.5f, 1e-4) << "resumes where it stood";
}

TEST_F(PauseFixture, ListenersHearEachChangeOnceAndAReloadResumes) {
  std::vector<bool> heard;
  Subscription listening =
      engine.events().Subscribe<PauseChanged>([&](const PauseChanged& e) { heard.push_back(e.paused); });
  engine.SetPaused(true);
  engine.SetPaused(true);
  engine.SetPaused(false);
  engine.SetPaused(true);
  // Ended before the load, so the list holds just what the SetPaused calls caused; the repeated
  // true changes nothing and sends nothing.
  listening.End();
  engine.scenes().Register("empty", [](Engine&) -> Result<> { return {}; });
  ASSERT_TRUE(engine.scenes().LoadNow("empty"));
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(engine.paused()) << "a new scene starts running";
}

TEST_F(PauseFixture, TheBackKeyIsTheFirstTakersAndTheProgramsWhenNobodyTakesIt) {
  EXPECT_FALSE(engine.Back()) << "nobody listens: the program acts on it";
  std::vector<std::string> heard;
  Subscription first = engine.events().Subscribe<BackPressed>([&](const BackPressed& e) {
    heard.push_back(e.taken ? "first saw it taken" : "first took it");
    // Listeners get the event as const yet can set this flag, which is how one claims the key.
    // Later listeners still run and see it set, and Back returns true.
    e.taken = true;
  });
  Subscription second = engine.events().Subscribe<BackPressed>(
      [&](const BackPressed& e) { heard.push_back(e.taken ? "second left it" : "second took it"); });
  EXPECT_TRUE(engine.Back());
  EXPECT_EQ(heard, (std::vector<std::string>{"first took it", "second left it"}));
}
