/*
 * Drives the object world, routines, input and animated effects through one frame at a time, and
 * keeps a per-thread record of which engine is current. Frame moves the clock before anything
 * else, so every later step reads the same times. SecondsUntilDue asks those same parts how long
 * the next frame can wait. The paused flag runs through both: it stops game time and routines, and
 * lets only effects under the pause layer move.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "platform/core/Input.h"
#include "platform/core/Widgets.h"

namespace m3 {

namespace {
// The engines of this thread, oldest first.
thread_local std::vector<Engine*> t_engines;
}  // namespace

namespace detail {
thread_local constinit Engine* t_running = nullptr;
thread_local constinit Engine* t_newest = nullptr;
size_t NextInstanceKind() {
  static std::atomic<size_t> next{0};
  // Relaxed order is enough: callers need distinct numbers, and no other data is passed along with
  // them.
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

Engine& Component::engine() const { return object_->engine(); }

// --- Engine ----------------------------------------------------------------

Engine::Engine(EngineConfig config)
    : config_(config), random_(config.seed), services_(events_, [this](AudioOutput& out) {
        // world_ is constructed after services_, so this callback may be stored during
        // construction but not called until the engine is complete.
        world_.VisitScene([&](GameObject& o) {
          if (auto* source = o.GetComponent<AudioSource>(); source && source->IsSounding()) out.Play(*source);
          return true;
        });
      }) {
  if (config_.listed) {
    t_engines.push_back(this);
    detail::t_newest = this;
  }
  input_ = std::make_unique<Input>(*this);
  scheduler_.SetLogger(&log_);
  log_.AddSink([this](LogLevel level, std::string_view text) { events_.Publish(LogWritten{level, text}); });
}

Engine::~Engine() {
  {
    // Code run by the unloading finds this engine through Current(), even when a newer one exists
    // on the thread.
    const Running running(this);
    scenes_.Unload();
  }
  if (config_.listed) {
    t_engines.erase(std::remove(t_engines.begin(), t_engines.end(), this), t_engines.end());
    // Engines may go in any order: of A, B and C, destroying B leaves C the newest, and destroying
    // C then makes it A.
    detail::t_newest = t_engines.empty() ? nullptr : t_engines.back();
  }
}

void Engine::SetScreenSize(int w, int h) {
  if (w == config_.screenWidth && h == config_.screenHeight) return;
  config_.screenWidth = w;
  config_.screenHeight = h;
  events_.Publish(ScreenChanged{});
}

void Engine::SetSafeArea(const SafeArea& area) {
  if (area == safeArea_) return;
  safeArea_ = area;
  events_.Publish(ScreenChanged{});
}

bool Engine::InPauseLayer(const GameObject* object) const {
  const GameObject* layer = pauseLayer_.get();
  if (!layer) return false;
  for (const GameObject* o = object; o; o = o->parent())
    if (o == layer) return true;
  return false;
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // A drag under way when the game pauses is dropped, not finished later:
  // its release must not reach the board.
  if (paused_) input_->Cancel();
  events_.Publish(PauseChanged{paused_});
}

bool Engine::Back() {
  const BackPressed pressed;
  events_.Publish(pressed);
  return pressed.taken;
}

void Engine::AddAnimated(Animated* a) {
  if (std::find(animated_.begin(), animated_.end(), a) == animated_.end()) animated_.push_back(a);
}

void Engine::RemoveAnimated(Animated* a) { animated_.erase(std::remove(animated_.begin(), animated_.end(), a), animated_.end()); }

void Engine::Frame(float dt, float realDt) {
  const Running running(this);
  if (realDt < 0) realDt = dt;
  // With dt 0.02 and a time scale of 0.5, game time moves 0.01 while real time still moves by
  // realDt.
  clock_.deltaTime = paused_ ? 0.0f : dt * clock_.timeScale;
  clock_.unscaledDeltaTime = realDt;
  clock_.time += clock_.deltaTime;
  clock_.realTime += realDt;
  if (paused_) pausedRealTime_ += realDt;
  ++clock_.frameCount;

  world_.RunActivations();
  input_->Deliver();
  // Routines see real time without the pauses: after a pause from 10 s to 15 s, a wait due at 12 s
  // ends when realTime reaches 17 s.
  if (!paused_) scheduler_.Resume(clock_.time, clock_.realTime - pausedRealTime_, clock_.frameCount);
  // Goes by index because an Animate call may add effects and reallocate the vector; i stays put
  // after an erase, since the next effect has moved into that slot.
  for (size_t i = 0; i < animated_.size();) {
    // While paused only the pause layer's effects move; the others wait
    // where they are, neither advanced nor dropped.
    if (paused_) {
      const auto* c = ComponentCast<const Component>(animated_[i]);
      if (!c || !InPauseLayer(&c->gameObject())) {
        ++i;
        continue;
      }
    }
    if (animated_[i]->Animate(clock_))
      ++i;
    else
      animated_.erase(animated_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  world_.Sweep();
  scenes_.LoadPending();
}

double Engine::SecondsUntilDue() const {
  if (world_.HasWorkDue() || input_->pending() || scenes_.HasPending()) return 0;
  const double scale = clock_.timeScale;
  double until = std::numeric_limits<double>::infinity();
  // While paused nothing but the pause layer's effects moves.
  for (Animated* a : animated_) {
    if (!paused_) {
      if (scale <= 0) continue;
      // Turns game seconds into real ones: a change 0.5 game seconds away at scale 2 is due in
      // 0.25 s.
      until = std::min(until, a->SecondsUntilChange() / scale);
      if (until <= 0) return 0;
      continue;
    }
    const auto* c = ComponentCast<const Component>(a);
    if (c && InPauseLayer(&c->gameObject())) return 0;
  }
  if (paused_) return std::numeric_limits<double>::infinity();
  until = std::min(until, scheduler_.SecondsUntilDue(scale));
  if (scale > 0) until = std::min(until, world_.SecondsUntilDelayedDestroy() / scale);
  return std::max(0.0, until);
}

RoutineHandle Engine::StartRoutine(const Component& owner, Routine routine) {
  owner.gameObject().startedRoutines_ = true;
  // The owner is the object's id, so routines started by different components of one object share
  // it.
  return scheduler_.Start(std::move(routine), owner.gameObject().id());
}

void Engine::EndScene() {
  scheduler_.StopAll();
  world_.Clear();
  // These are unowned pointers, so none may stay for the next frame once the scene's objects are
  // gone.
  animated_.clear();
  input_->Reset();
  // A new scene starts running; its own pause menu (if any) takes over.
  pauseLayer_ = nullptr;
  SetPaused(false);
}

}  // namespace m3
