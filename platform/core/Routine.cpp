#include "platform/core/Routine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/core/Log.h"

namespace m3 {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

// --- Routine ---------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    Release();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

void Routine::Release() {
  if (!h_) return;
  auto& p = h_.promise();
  if (p.scheduler && p.slot) p.scheduler->Free(p.slot);
  h_.destroy();
  h_ = nullptr;
}

bool Routine::StartAsChild(Scheduler* scheduler, uint32_t rootSlot, coro::coroutine_handle<> parent) {
  auto& p = h_.promise();
  p.scheduler = scheduler;
  p.rootSlot = rootSlot;
  p.continuation = parent;
  p.slot = scheduler->Allocate(h_, scheduler->owners_[rootSlot], false, rootSlot);
  p.starting = true;
  h_.resume();
  p.starting = false;
  // Finished within its first step: the parent goes on without suspending.
  return !h_.done();
}

// Resumes the parent from here rather than by symmetric transfer: transfer
// needs WebAssembly tail calls, which not every phone browser has. The child
// is already suspended, so the parent may destroy it while this call is still
// on the stack; nothing below touches the child's frame afterwards. The order
// of resumption is the same as with a transfer.
void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation && !p.starting) {
    coro::coroutine_handle<> parent = p.continuation;
    parent.resume();
  }
}

// The message is what lets a designer find the fault without a debugger:
// the routine itself is gone by the time anyone looks.
void Routine::promise_type::unhandled_exception() noexcept {
  if (!scheduler || !scheduler->log_) return;
  std::string what = "an exception that is not a std::exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  scheduler->log_->Error("A routine threw an exception and was stopped: " + what);
}


void WaitSeconds::await_suspend(Routine::Handle h) {
  h.promise().scheduler->PushTimed(h.promise().slot, seconds, false);
}

void WaitSecondsRealtime::await_suspend(Routine::Handle h) {
  h.promise().scheduler->PushTimed(h.promise().slot, seconds, true);
}

// --- Scheduler -------------------------------------------------------------

Scheduler::~Scheduler() { StopAll(); }

uint32_t Scheduler::Allocate(coro::coroutine_handle<> h, ObjectId owner, bool isRoot, uint32_t rootSlot) {
  if (slots_.empty()) {  // Slot 0 is never used.
    slots_.emplace_back();
    owners_.emplace_back();
  }
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    owners_.emplace_back();
  }
  Slot& s = slots_[index];
  s.handle = h;
  owners_[index] = owner;
  s.used = true;
  s.isRoot = isRoot;
  s.rootSlot = isRoot ? index : rootSlot;
  s.running = false;
  s.stopRequested = false;
  ++live_;
  return index;
}

void Scheduler::Free(uint32_t index) {
  Slot& s = slots_[index];
  if (!s.used) return;
  s.used = false;
  s.handle = nullptr;
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(index);
  --live_;
}

RoutineHandle Scheduler::Start(Routine routine, const ObjectId& owner) {
  Routine::Handle h = routine.h_;
  routine.h_ = nullptr;
  if (!h) return {};
  auto& p = h.promise();
  p.scheduler = this;
  p.slot = Allocate(h, owner, true, 0);
  p.rootSlot = p.slot;
  const RoutineHandle handle{p.slot, slots_[p.slot].generation};
  ResumeSlot(p.slot);
  return handle;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  return handle && handle.slot < slots_.size() && slots_[handle.slot].used &&
         slots_[handle.slot].generation == handle.generation;
}

void Scheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Slot& s = slots_[handle.slot];
  if (!s.isRoot) return;
  if (s.running)
    s.stopRequested = true;  // Ends when its current step suspends.
  else
    DestroyRoot(handle.slot);
}

void Scheduler::StopAllOf(const ObjectId& owner) {
  for (uint32_t i = 1; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (s.used && s.isRoot && owners_[i] == owner) Stop({i, s.generation});
  }
}

void Scheduler::StopAll() {
  for (uint32_t i = 1; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (s.used && s.isRoot) Stop({i, s.generation});
  }
  nextFrame_.clear();
  nextFrameWork_ = 0;
  recheckDue_ = std::numeric_limits<double>::infinity();
  timedGame_.clear();
  timedReal_.clear();
}

void Scheduler::DestroyRoot(uint32_t index) {
  coro::coroutine_handle<> h = slots_[index].handle;
  Free(index);
  // Destroying the frame destroys the child it awaits, which frees its slot.
  h.destroy();
}

void Scheduler::ResumeSlot(uint32_t index) {
  // Slots may be reallocated while the routine runs (it may start others), so
  // nothing below holds a reference into slots_ across the resume.
  if (slots_[index].rootSlot == index) {
    // A routine without a parent, most of them: one slot to look at.
    const uint32_t generation = slots_[index].generation;
    coro::coroutine_handle<> handle = slots_[index].handle;
    slots_[index].running = true;
    handle.resume();
    Slot& s = slots_[index];
    if (s.generation != generation) return;
    s.running = false;
    if (s.stopRequested || handle.done()) DestroyRoot(index);
    return;
  }
  const uint32_t root = slots_[index].rootSlot;
  const uint32_t rootGeneration = slots_[root].generation;
  const coro::coroutine_handle<> rootHandle = slots_[root].handle;
  // Not const: older libc++ (the web build's) declares resume() non-const.
  coro::coroutine_handle<> handle = slots_[index].handle;
  slots_[root].running = true;
  handle.resume();
  Slot& r = slots_[root];
  if (r.generation != rootGeneration) return;
  r.running = false;
  if (r.stopRequested || rootHandle.done()) DestroyRoot(root);
}

namespace {
// Min-heap on the end time, then on the order of suspension.
bool LaterThan(const Scheduler::Timed& a, const Scheduler::Timed& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

void Scheduler::PushTimed(uint32_t index, float seconds, bool realtime) {
  const double now = realtime ? realTime_ : gameTime_;
  auto& heap = realtime ? timedReal_ : timedGame_;
  heap.push_back({now + static_cast<double>(seconds), seq_++, frame_, index, slots_[index].generation});
  std::push_heap(heap.begin(), heap.end(), LaterThan);
}

void Scheduler::PopDue(std::vector<Timed>& heap, double now, std::vector<Timed>& out) {
  // A wait that began in this very frame ends in a later one, even if it is 0 s long.
  std::vector<Timed> tooNew;
  while (!heap.empty() && heap.front().due <= now + kTimeEpsilon) {
    std::pop_heap(heap.begin(), heap.end(), LaterThan);
    const Timed t = heap.back();
    heap.pop_back();
    if (t.frame < frame_)
      out.push_back(t);
    else
      tooNew.push_back(t);
  }
  for (const Timed& t : tooNew) {
    heap.push_back(t);
    std::push_heap(heap.begin(), heap.end(), LaterThan);
  }
}

double Scheduler::SecondsUntilDue(double timeScale) const {
  if (nextFrameWork_ > 0) return 0;
  double until = std::numeric_limits<double>::infinity();
  if (recheckDue_ < until && timeScale > 0) until = (recheckDue_ - gameTime_) / timeScale;
  if (!timedReal_.empty()) until = std::min(until, timedReal_.front().due - realTime_);
  if (!timedGame_.empty() && timeScale > 0) until = std::min(until, (timedGame_.front().due - gameTime_) / timeScale);
  return std::max(0.0, until);
}

void Scheduler::Resume(double gameTime, double realTime, uint64_t frame) {
  gameTime_ = gameTime;
  realTime_ = realTime;
  frame_ = frame;

  resuming_.swap(nextFrame_);
  nextFrame_.clear();
  nextFrameWork_ = 0;
  recheckDue_ = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < resuming_.size(); ++i) {
    const Waiting w = resuming_[i];
    Slot& s = slots_[w.slot];
    if (s.generation != w.generation) continue;
    if (s.rootSlot != w.slot) {
      ResumeSlot(w.slot);
      continue;
    }
    // ResumeSlot's way for a routine without a parent, in place: this loop
    // may resume thousands a frame.
    coro::coroutine_handle<> handle = s.handle;
    s.running = true;
    handle.resume();
    Slot& after = slots_[w.slot];
    if (after.generation != w.generation) continue;
    after.running = false;
    if (after.stopRequested || handle.done()) DestroyRoot(w.slot);
  }
  resuming_.clear();

  due_.clear();
  PopDue(timedGame_, gameTime, due_);
  PopDue(timedReal_, realTime, due_);
  // Ends closer than a microsecond count as the same instant, so rounding in
  // the sums of frame times cannot reorder waits that end together.
  std::sort(due_.begin(), due_.end(), [](const Timed& a, const Timed& b) {
    const long long ua = std::llround(a.due * 1e6), ub = std::llround(b.due * 1e6);
    return ua != ub ? ua < ub : a.seq < b.seq;
  });
  // Index loop: resuming may start routines and grow the wait lists.
  for (size_t i = 0; i < due_.size(); ++i) {
    const Timed t = due_[i];
    if (slots_[t.slot].generation == t.generation) ResumeSlot(t.slot);
  }
  due_.clear();
}

}  // namespace m3
