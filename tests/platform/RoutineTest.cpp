/*
 * Checks when routines run: the first step inside the starting call, then frame waits, then timed
 * waits, in a fixed order within a frame. Recorder's routines write into the fixture's log with
 * the frame number, so comparing the log checks both order and timing. Further tests cover
 * stopping, destruction and exceptions, and how SecondsUntilDue tells a sleeping program when the
 * next frame is needed. Frames are stepped by hand with chosen lengths, so no real time is waited
 * for.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

using namespace m3;

namespace {

// A component whose routines write what they do into a shared log.
class Recorder : public Component {
 public:
  std::vector<std::string>* log = nullptr;

  Routine Frames(std::string name, int n) {
    log->push_back(name + " start");
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      log->push_back(name + " frame " + std::to_string(engine().clock().frameCount));
    }
  }
  Routine Timed(std::string name, float seconds) {
    co_await WaitSeconds(seconds);
    log->push_back(name + " waited " + std::to_string(engine().clock().frameCount));
  }
  Routine Realtime(std::string name, float seconds) {
    co_await WaitSecondsRealtime(seconds);
    log->push_back(name + " real " + std::to_string(engine().clock().frameCount));
  }
  Routine Parent() {
    log->push_back("parent before");
    // The parent stays suspended until the child has run to its end, here two frames later.
    co_await Frames("child", 2);
    log->push_back("parent after " + std::to_string(engine().clock().frameCount));
  }
  Routine Instant() {
    log->push_back("instant");
    co_return;
  }
  Routine ManyInstant(int n) {
    for (int i = 0; i < n; ++i) co_await Instant();
    log->push_back("many done");
  }
  Routine Forever() {
    for (;;) co_await NextFrame();
  }
  // Looks every frame that runs, with something of its own due every
  // `every` game seconds.
  int looks = 0;
  Routine Due(double every) {
    for (;;) {
      // With a due time the recheck counts towards SecondsUntilDue, yet the routine still looks in
      // frames that come earlier. The wait starts afresh after each look.
      co_await RecheckNextFrame(every);
      ++looks;
    }
  }
  bool ready = false;
  Routine Poll() {
    while (!ready) co_await RecheckNextFrame();
    log->push_back("ready " + std::to_string(engine().clock().frameCount));
  }
};

struct RoutineFixture : ::testing::Test {
  Engine engine;
  std::vector<std::string> log;
  Recorder* recorder = nullptr;
  GameObject* object = nullptr;
  RoutineFixture() {
    object = engine.world().CreateObject("recorder");
    recorder = object->AddComponent<Recorder>();
    recorder->log = &log;
  }
};

}  // namespace

TEST_F(RoutineFixture, FirstStepRunsInsideTheStartingCall) {
  StartRoutine(*recorder, recorder->Frames("a", 1));
  ASSERT_EQ(log, std::vector<std::string>{"a start"});
  engine.Frame(1.0f / 60);
  EXPECT_EQ(log.back(), "a frame 1");
}

TEST_F(RoutineFixture, FrameWaitsResumeInSuspensionOrderBeforeTimedWaits) {
  // Started first and due in the very next frame, the timed wait still comes last, because frame
  // waits are resumed before it.
  StartRoutine(*recorder, recorder->Timed("t", 1.0f / 60));
  StartRoutine(*recorder, recorder->Frames("b", 1));
  StartRoutine(*recorder, recorder->Frames("a", 1));
  engine.Frame(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"b start", "a start", "b frame 1", "a frame 1", "t waited 1"}));
}

TEST_F(RoutineFixture, TimedWaitsResumeInTheOrderTheyEnd) {
  StartRoutine(*recorder, recorder->Timed("long", 0.05f));
  StartRoutine(*recorder, recorder->Timed("short", 0.02f));
  StartRoutine(*recorder, recorder->Timed("tie", 0.05f));
  // One long frame ends all three waits together. They resume by end time, 0.02 s before 0.05 s,
  // and the two equal ones in the order they were started.
  engine.Frame(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"short waited 1", "long waited 1", "tie waited 1"}));
}

// A move made of frame waits that lasts as long as a timed wait started in the
// same frame finishes first within the frame in which the wait ends.
class SameFrameOrder : public ::testing::TestWithParam<int> {};

TEST_P(SameFrameOrder, LastMoveStepLandsBeforeAnEquallyLongWaitEnds) {
  Engine engine;
  std::vector<std::string> log;
  struct Mover : Component {
    std::vector<std::string>* log;
    Routine Move(float duration) {
      float elapsed = 0;
      // Same shape as a piece's move: arrival test, then advance, then wait.
      for (;;) {
        // The test comes before the advance, so arrival is noticed one frame after the last
        // addition. That extra frame makes up for the first addition, which happens inside the
        // starting call.
        if (elapsed >= duration) {
          log->push_back("arrived " + std::to_string(engine().clock().frameCount));
          co_return;
        }
        elapsed += engine().clock().deltaTime;
        co_await NextFrame();
      }
    }
    Routine Swap(float duration) {
      co_await WaitSeconds(duration);
      log->push_back("wait over " + std::to_string(engine().clock().frameCount));
    }
  };
  auto* m = engine.world().CreateObject("m")->AddComponent<Mover>();
  m->log = &log;
  const float dt = 1.0f / static_cast<float>(GetParam());
  // Gives the clock a delta time before Move starts, since its first step already adds one.
  engine.Frame(dt);
  StartRoutine(*m, m->Swap(0.5f));
  StartRoutine(*m, m->Move(0.5f));
  for (int i = 0; i < GetParam(); ++i) engine.Frame(dt);
  // At 60 frames per second, Move adds 1/60 s in frames 1 to 30 and arrives in frame 31. The wait
  // started in frame 1 covers frames 2 to 31, so it ends there too.
  const int frame = 1 + GetParam() / 2;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "arrived " + std::to_string(frame));
  EXPECT_EQ(log[1], "wait over " + std::to_string(frame));
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, SameFrameOrder, ::testing::Values(60, 30));

TEST_F(RoutineFixture, AwaitedRoutineResumesItsParentInTheFrameItEnds) {
  StartRoutine(*recorder, recorder->Parent());
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"parent before", "child start", "child frame 1", "child frame 2",
                                           "parent after 2"}));
}

TEST_F(RoutineFixture, AMillionInstantChildrenDoNotGrowTheStack) {
  // Instant ends without suspending, so the whole loop runs inside this call with no frame in
  // between. If resuming the parent nested a call for each child, the stack would grow a million
  // levels deep.
  StartRoutine(*recorder, recorder->ManyInstant(1000000));
  EXPECT_EQ(log.back(), "many done");
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

TEST_F(RoutineFixture, RealTimeWaitsIgnoreTheGameSpeed) {
  engine.SetTimeScale(0.5f);
  StartRoutine(*recorder, recorder->Realtime("r", 0.1f));
  StartRoutine(*recorder, recorder->Timed("g", 0.1f));
  // At half speed this frame gives 0.1 s of real time but 0.05 s of game time, so the game wait
  // needs a second frame.
  engine.Frame(0.1f);
  EXPECT_EQ(log, std::vector<std::string>{"r real 1"});
  engine.Frame(0.1f);
  EXPECT_EQ(log.back(), "g waited 2");
}

TEST_F(RoutineFixture, RoutinesEndWithTheirObjectAndCanBeStopped) {
  auto h = StartRoutine(*recorder, recorder->Forever());
  auto* other = engine.world().CreateObject("other")->AddComponent<Recorder>();
  other->log = &log;
  auto h2 = StartRoutine(*other, other->Parent());
  EXPECT_TRUE(engine.scheduler().IsRunning(h));
  engine.StopRoutine(h);
  EXPECT_FALSE(engine.scheduler().IsRunning(h));
  // StopRoutine takes effect at once, but Destroy leaves the object's routines alive until the
  // frame ends. Parent and the child it awaits then go together, which brings the live count to
  // zero.
  engine.world().Destroy(&other->gameObject());
  EXPECT_TRUE(engine.scheduler().IsRunning(h2)) << "destruction waits for the end of the frame";
  engine.Frame(0.1f);
  EXPECT_FALSE(engine.scheduler().IsRunning(h2));
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

// What a sleeping window asks before it sleeps: how long until anything is
// due. A routine that only rechecks a condition does not keep it awake, yet
// runs in every frame that does happen.
TEST_F(RoutineFixture, TimeUntilDueCountsWaitsButNotRechecks) {
  engine.Frame(0.1f);  // The recorder's activation step.
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(engine.SecondsUntilDue(), infinity);
  engine.StartRoutine(*recorder, recorder->Poll());
  // Polling alone gives no due time, so a program could sleep until something else wakes it.
  EXPECT_EQ(engine.SecondsUntilDue(), infinity);
  engine.StartRoutine(*recorder, recorder->Timed("half", 0.5f));
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.5, 1e-9);
  engine.SetTimeScale(2);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.25, 1e-9) << "game time runs twice as fast";
  engine.SetTimeScale(0);
  EXPECT_EQ(engine.SecondsUntilDue(), infinity) << "a paused game's waits never come due";
  engine.SetTimeScale(1);
  engine.StartRoutine(*recorder, recorder->Realtime("real", 0.2f));
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.2, 1e-6);
  // Runs 0.3 s: the real wait of 0.2 s ends, and the game wait keeps 0.5 - 0.3 = 0.2 s. Poll looks
  // in this frame as well but is not ready yet.
  engine.Frame(0.3f);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.2, 1e-6) << "the real wait is over, the game wait has 0.2 s left";
  recorder->ready = true;  // Seen at the next frame, whichever wakes it.
  engine.Frame(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"real real 2", "ready 3", "half waited 3"}));
  // A plain frame wait is due at once, unlike a recheck, so the answer drops to zero until the
  // routine has ended.
  engine.StartRoutine(*recorder, recorder->Frames("f", 1));
  EXPECT_EQ(engine.SecondsUntilDue(), 0);
  engine.Frame(0.1f);
  EXPECT_EQ(engine.SecondsUntilDue(), infinity);
  engine.input().Push({PointerType::Down, 0, 0});
  EXPECT_EQ(engine.SecondsUntilDue(), 0) << "input waits for the next frame";
}

// A recheck with something due of its own lets frames be left out until
// then, not past it, and still runs in every frame that does.
TEST_F(RoutineFixture, ARecheckWithADueTimeKeepsFramesAwayOnlyUntilThen) {
  engine.Frame(0.1f);
  engine.StartRoutine(*recorder, recorder->Due(0.3));
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.3, 1e-9);
  // The look comes after 0.1 s, long before the due time, and sets a new 0.3 s. At double speed
  // these 0.3 game seconds take 0.15 s.
  engine.Frame(0.1f);
  EXPECT_EQ(recorder->looks, 1);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.3, 1e-6) << "due again 0.3 s after the look";
  engine.SetTimeScale(2);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.15, 1e-6);
  engine.SetTimeScale(1);
  engine.StartRoutine(*recorder, recorder->Timed("soon", 0.1f));
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.1, 1e-6) << "the sooner of the two";
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(recorder->looks, 3) << "every frame that runs looks";
  engine.StartRoutine(*recorder, recorder->Due(0));
  EXPECT_EQ(engine.SecondsUntilDue(), 0) << "due at once: every frame";
}

// A routine that throws is stopped, the frame goes on, and the log says why,
// with the exception's own words; a parent awaiting it resumes as if it ended.
TEST_F(RoutineFixture, AThrowingRoutineLogsTheExceptionsMessage) {
  struct Thrower : Component {
    std::vector<std::string>* log = nullptr;
    Routine Throw(std::string what, bool standard) {
      co_await NextFrame();
      if (standard) throw std::runtime_error(what);
      throw 42;
    }
    Routine Parent() {
      co_await Throw("inner fault", true);
      log->push_back("parent goes on");
    }
  };
  auto* thrower = engine.world().CreateObject("thrower")->AddComponent<Thrower>();
  thrower->log = &log;
  StartRoutine(*thrower, thrower->Throw("no tile prefab for obstacles", true));
  // An int carries no message, so the log uses a fixed text in its place.
  StartRoutine(*thrower, thrower->Throw("", false));
  StartRoutine(*thrower, thrower->Parent());
  StartRoutine(*recorder, recorder->Frames("after", 2));
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  std::vector<std::string> errors;
  for (const LogLine& line : engine.log().Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "A routine threw an exception and was stopped: no tile prefab for obstacles",
                        "A routine threw an exception and was stopped: an exception that is not a std::exception",
                        "A routine threw an exception and was stopped: inner fault"}));
  // The awaiting parent resumes in the frame its child throws, and ahead of the recorder's
  // routine, which was started later.
  EXPECT_EQ(log, (std::vector<std::string>{"after start", "parent goes on", "after frame 1", "after frame 2"}));
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}
