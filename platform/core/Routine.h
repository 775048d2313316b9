#pragma once
// Routines: behaviour that spans frames, written as C++20 coroutines.
//
// A routine starts eagerly: StartRoutine runs its first step inside the call.
// It then suspends on one of the waits below. Each frame the scheduler resumes
// two groups in turn: first every routine waiting for the next frame, in the
// order in which they suspended; then every routine whose timed wait has
// ended, in the order in which those waits end (ties in suspension order).
// That order is what lets a piece's last move step (a frame wait) land before
// an equally long timed wait, started in the same frame, ends: the swap's
// match test then sees both pieces in their new cells, at 30 as at 60 frames
// a second. A timed wait always lasts at least until the next frame.
//
// A routine belongs to the object of the component that started it. It ends,
// and never resumes again, when that object is destroyed, when the scene is
// unloaded, or when it is stopped through its handle. `co_await Child()` runs
// a child routine on the same owner and resumes the parent in the same frame
// in which the child finishes. Routine parameters are taken by value; never
// write a coroutine as a capturing lambda.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Coro.h"
#include "platform/core/Object.h"

namespace m3 {

class Scheduler;

struct RoutineHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no routine
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    // Small, so that a routine's frame fits one cache line: a frame with
    // thousands of routines waiting reads every frame once.
    Scheduler* scheduler = nullptr;
    coro::coroutine_handle<> continuation;  // The parent awaiting this child.
    uint32_t slot = 0;
    uint32_t rootSlot : 31 = 0;
    uint32_t starting : 1 = false;  // Inside the call that starts it.

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine() { Release(); }

  // Awaiting a routine starts it as a child and waits until it has finished.
  bool await_ready() const noexcept { return !h_; }
  template <class P>
  bool await_suspend(coro::coroutine_handle<P> parent) {
    return StartAsChild(parent.promise().scheduler, parent.promise().rootSlot, parent);
  }
  void await_resume() { Release(); }

 private:
  friend class Scheduler;
  explicit Routine(Handle h) : h_(h) {}
  bool StartAsChild(Scheduler* scheduler, uint32_t rootSlot, coro::coroutine_handle<> parent);
  void Release();
  Handle h_;
};

// Waits. Use as `co_await NextFrame();`, `co_await WaitSeconds(0.5f);`.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  inline void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// The next frame, as NextFrame, for a routine that only looks again at a
// condition that other work changes (`while (!ready) co_await
// RecheckNextFrame();`). Its place in the frame is NextFrame's; but a frame
// in which nothing else would run cannot change the answer, so a back end
// may leave such frames out and sleep (see Engine::SecondsUntilDue).
// Given seconds of game time, the routine also has something of its own due
// then (a hint to show, a pulse's next step): frames may be left out until
// that moment, but not past it. Every frame that does run resumes it.
struct RecheckNextFrame {
  RecheckNextFrame() = default;
  explicit RecheckNextFrame(double dueIn) : seconds(dueIn) {}
  double seconds = std::numeric_limits<double>::infinity();
  bool await_ready() const noexcept { return false; }
  inline void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Real (unscaled) time, for effects that must not follow the game's speed.
struct WaitSecondsRealtime {
  explicit WaitSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

class Logger;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  ~Scheduler();

  // Runs the routine's first step now. The handle may already be finished.
  RoutineHandle Start(Routine routine, const ObjectId& owner);
  void Stop(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  // Ends every routine of an owner (its object is being destroyed).
  void StopAllOf(const ObjectId& owner);
  void StopAll();

  // One frame's resumption: the frame-wait group, then the timed group.
  void Resume(double gameTime, double realTime, uint64_t frame);

  size_t LiveCount() const { return live_; }
  // Real seconds until the next resumption that may change anything, with
  // game time running at `timeScale`: 0 while a routine waits for the next
  // frame (rechecks aside), infinity when none waits at all. A stopped
  // routine's wait may still count.
  double SecondsUntilDue(double timeScale) const;
  void SetLogger(Logger* log) { log_ = log; }

 private:
  friend class Routine;
  friend struct NextFrame;
  friend struct RecheckNextFrame;
  friend struct WaitSeconds;
  friend struct WaitSecondsRealtime;

  // Kept small (owners live apart) so that resuming thousands of routines a
  // frame stays within the cache.
  struct Slot {
    coro::coroutine_handle<> handle;
    uint32_t generation = 1;
    uint32_t rootSlot : 28 = 0;  // Far more routines than the game ever runs at once.
    uint32_t used : 1 = false;
    uint32_t isRoot : 1 = false;
    uint32_t running : 1 = false;
    uint32_t stopRequested : 1 = false;
  };

 public:
  struct Timed {
    double due;
    uint64_t seq;
    uint64_t frame;  // Frame in which the wait began; it ends in a later one.
    uint32_t slot, generation;
  };
  struct Waiting {
    uint32_t slot, generation;
  };

 private:

  // The owner is taken by value: the slot tables may grow under a reference.
  uint32_t Allocate(coro::coroutine_handle<> h, ObjectId owner, bool isRoot, uint32_t rootSlot);
  void Free(uint32_t slot);
  void ResumeSlot(uint32_t slot);
  void DestroyRoot(uint32_t slot);
  void PushTimed(uint32_t slot, float seconds, bool realtime);
  void PopDue(std::vector<Timed>& heap, double now, std::vector<Timed>& out);

  std::vector<Slot> slots_;
  std::vector<ObjectId> owners_;
  std::vector<uint32_t> free_;
  std::vector<Waiting> nextFrame_, resuming_;
  size_t nextFrameWork_ = 0;  // Of nextFrame_, those from NextFrame (not rechecks).
  // The soonest game time a recheck waiting in nextFrame_ has something due.
  double recheckDue_ = std::numeric_limits<double>::infinity();
  std::vector<Timed> timedGame_, timedReal_, due_;
  uint64_t seq_ = 0;
  double gameTime_ = 0, realTime_ = 0;
  uint64_t frame_ = 0;
  size_t live_ = 0;
  Logger* log_ = nullptr;
};

inline void NextFrame::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.scheduler->nextFrame_.push_back({p.slot, p.scheduler->slots_[p.slot].generation});
  ++p.scheduler->nextFrameWork_;
}
inline void RecheckNextFrame::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.scheduler->nextFrame_.push_back({p.slot, p.scheduler->slots_[p.slot].generation});
  if (seconds < std::numeric_limits<double>::infinity())
    p.scheduler->recheckDue_ = std::min(p.scheduler->recheckDue_, p.scheduler->gameTime_ + std::max(0.0, seconds));
}

}  // namespace m3
