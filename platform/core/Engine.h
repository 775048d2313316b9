#pragma once
// The engine conducts the frame over its parts: the object world (World.h),
// the scenes (Scenes.h), the routines, the input, and what game code reaches
// through it: the clock, random numbers, the log, the event channel, and the
// device's sound, music, vibration and settings (Services.h).
//
// One frame, in order:
//   1. pending activation steps (objects loaded, cloned or added since the
//      last frame), lowest ExecutionOrder first, otherwise in creation order;
//   2. pointer events delivered;
//   3. routines resumed (see Routine.h for the two groups);
//   4. timed widget effects advance (fades over real time, particles);
//   5. destructions that are due take effect, then a requested scene load;
//   6. the back end draws.
//
// A paused engine still runs frames, so that a pause menu can be drawn and
// pressed, but game time stands still: the clock does not move, no routine
// resumes (real-time waits are put off by the length of the pause too), and
// only the objects under the pause layer take pointer input and animate.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Clock.h"
#include "platform/core/Events.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Result.h"
#include "platform/core/Routine.h"
#include "platform/core/Scenes.h"
#include "platform/core/Services.h"
#include "platform/core/World.h"

namespace m3 {

class Input;
class TypeRegistry;

class Text;

// What the engine itself publishes on its event channel.
struct LabelChanged {
  const Text& label;
};
struct SoundPlayed {
  const AudioSource& source;
};
struct LogWritten {
  LogLevel level;
  std::string_view text;
};
// After every scene load, the scene built and not yet activated.
struct SceneLoaded {
  Engine& engine;
};
// The pause began or ended: the one announcement of it.
struct PauseChanged {
  bool paused;
};
// The back key (Escape, a phone's or the browser's back). A handler that acts
// on it marks it taken, and later handlers leave it alone; one that nobody
// took is the program's (the window closes).
struct BackPressed {
  mutable bool taken = false;
};
// The screen's size or its safe area changed: a resize, a phone turned.
struct ScreenChanged {};

// Screen pixels along each edge that a notch, rounded corners or a home bar
// may cover; controls keep out of them, backgrounds may run under them.
struct SafeArea {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const SafeArea&, const SafeArea&) = default;
};

// Widgets with effects that advance by themselves each frame (step 4).
class Animated {
 public:
  virtual ~Animated() = default;
  // Answers false once nothing is left to animate.
  virtual bool Animate(const FrameClock& clock) = 0;
  // Game seconds until the effect next looks different; frames before then
  // may be left out (a slow glow steps a few times a second). 0: every frame.
  virtual double SecondsUntilChange() const { return 0; }
};

namespace detail {
// The engine running a frame or a scene load on this thread, and the newest
// live engine of this thread (see Engine::Current).
extern thread_local constinit Engine* t_running;
extern thread_local constinit Engine* t_newest;
size_t NextInstanceKind();
// A small number for each kind of single-instance manager, the same on every thread.
template <class T>
size_t InstanceKind() {
  static const size_t kind = NextInstanceKind();
  return kind;
}
}  // namespace detail

struct EngineConfig {
  uint64_t seed = 1;
  int screenWidth = 1080;
  int screenHeight = 1920;
  // False for an engine that only holds objects to copy from (a library's
  // built scenes): it is never Engine::Current() and may go on any thread.
  bool listed = true;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game code talks to: the one running a frame or loading a
  // scene on this thread, otherwise the newest live engine of this thread.
  static Engine* Current() { return detail::t_running ? detail::t_running : detail::t_newest; }

  // The objects of this engine: create, clone, destroy, find (World.h).
  World& world() { return world_; }
  const World& world() const { return world_; }
  // The scenes it can load, and the loaded one (Scenes.h).
  Scenes& scenes() { return scenes_; }
  const Scenes& scenes() const { return scenes_; }
  // Sound, music, vibration and the player's settings (Services.h).
  Services& services() { return services_; }
  const Services& services() const { return services_; }

  // --- Routines -------------------------------------------------------------
  RoutineHandle StartRoutine(const Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle) { scheduler_.Stop(handle); }
  Scheduler& scheduler() { return scheduler_; }

  // --- Frame ----------------------------------------------------------------
  // Runs one frame of dt game seconds (realDt real seconds; default the same).
  void Frame(float dt, float realDt = -1);
  const FrameClock& clock() const { return clock_; }
  void SetTimeScale(float scale) { clock_.timeScale = scale; }
  // Real seconds until a frame could change anything (a routine resumes, an
  // effect moves, an object comes or goes, input arrives): 0 when the next
  // frame may; infinity when nothing is waiting for time at all. A back end
  // may sleep that long and then catch up on the game time it slept through.
  double SecondsUntilDue() const;
  void AddAnimated(Animated* a);
  void RemoveAnimated(Animated* a);

  // --- Pause ------------------------------------------------------------------
  // Back ends pause when the window loses focus or the app goes to the
  // background; the game's pause menu pauses and resumes too.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // The objects that stay live while paused (the pause menu's tree).
  void SetPauseLayer(GameObject* layer) { pauseLayer_ = layer; }
  GameObject* pauseLayer() const { return pauseLayer_.get(); }
  bool InPauseLayer(const GameObject* object) const;
  // The back key, published as BackPressed. Answers false when nothing in
  // the scene took it.
  bool Back();
  // The game asks the program to end (a quit control).
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- Reached through the engine -------------------------------------------
  Random& random() { return random_; }
  Logger& log() { return log_; }
  Input& input() { return *input_; }
  // The game's events and the engine's own (above) go out here.
  EventChannel& events() { return events_; }
  int screenWidth() const { return config_.screenWidth; }
  int screenHeight() const { return config_.screenHeight; }
  // Either change is published (ScreenChanged) at once, so a scene refits
  // in place, whatever it is doing.
  void SetScreenSize(int w, int h);
  const SafeArea& safeArea() const { return safeArea_; }
  void SetSafeArea(const SafeArea& area);
  // Wider than tall: the scene's landscape layout applies.
  bool landscape() const { return config_.screenWidth > config_.screenHeight; }
  const TypeRegistry* types() const { return types_; }
  void SetTypes(const TypeRegistry* types) { types_ = types; }
  // Nothing of this engine is ever drawn (the simulator): work whose only
  // outcome is the picture is left out, such as the particles of emitters.
  void SetHeadless(bool headless) { headless_ = headless; }
  bool headless() const { return headless_; }

 private:
  friend class Scenes;
  // Makes an engine the one game code talks to while it runs a frame or loads
  // a scene (see Current()).
  class Running {
   public:
    explicit Running(Engine* engine) : previous_(std::exchange(detail::t_running, engine)) {}
    ~Running() { detail::t_running = previous_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    Engine* previous_;
  };
  // The end of a scene: every routine, object, effect and pointer state, and
  // its pause.
  void EndScene();

  EngineConfig config_;
  std::vector<Animated*> animated_;

  FrameClock clock_;
  Random random_;
  Logger log_;
  Scheduler scheduler_;
  std::unique_ptr<Input> input_;
  EventChannel events_;
  const TypeRegistry* types_ = nullptr;

  SafeArea safeArea_;
  bool paused_ = false;
  bool headless_ = false;
  bool quitRequested_ = false;
  Ref<GameObject> pauseLayer_;
  double pausedRealTime_ = 0;  // Real seconds spent paused, kept from routines.

  // Made after the log and the channel they report to; the world last, so
  // that nothing of it outlives the parts its objects reach.
  Scenes scenes_{*this};
  Services services_;
  World world_{*this};
};

// Starts a routine owned by a component's object:
//   StartRoutine(*this, MoveRoutine(destination, time));
inline RoutineHandle StartRoutine(const Component& owner, Routine routine) {
  return owner.engine().StartRoutine(owner, std::move(routine));
}

}  // namespace m3
