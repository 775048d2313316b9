#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/core/Input.h"
#include "platform/core/Reflect.h"
#include "platform/core/Widgets.h"

namespace m3 {

namespace {
// The engines of this thread, oldest first, and the one running a frame or a
// scene load, if any.
thread_local std::vector<Engine*> t_engines;
using detail::t_running;
constexpr double kTimeEpsilon = 1e-6;

// Every live engine of the process under a small number, which object ids
// carry: a Ref finds its own engine's serials there, and reads an empty slot once
// that engine has gone. Object serials are unique in the process, so an
// engine that takes over a freed number never matches an old id.
using detail::kMaxEngines;
std::mutex g_enginesMutex;
std::vector<uint32_t> g_freeEngineNumbers;
uint32_t g_nextEngineNumber = 1;  // 0 names no engine.
std::atomic<uint64_t> g_serial{0};

uint32_t TakeEngineNumber(const detail::Liveness* liveness) {
  std::lock_guard<std::mutex> lock(g_enginesMutex);
  uint32_t n = 0;
  if (!g_freeEngineNumbers.empty()) {
    n = g_freeEngineNumbers.back();
    g_freeEngineNumbers.pop_back();
  } else if (g_nextEngineNumber < kMaxEngines) {
    n = g_nextEngineNumber++;
  }
  if (n) detail::g_liveness[n].store(liveness, std::memory_order_release);
  return n;
}

void ReturnEngineNumber(uint32_t n) {
  if (!n) return;
  std::lock_guard<std::mutex> lock(g_enginesMutex);
  detail::g_liveness[n].store(nullptr, std::memory_order_release);
  g_freeEngineNumbers.push_back(n);
}

// Makes an engine the current one while it runs.
class Running {
 public:
  explicit Running(Engine* engine) : previous_(std::exchange(t_running, engine)) {}
  ~Running() { t_running = previous_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Engine* previous_;
};
}  // namespace

namespace detail {
std::atomic<const Liveness*> g_liveness[kMaxEngines];
thread_local constinit Engine* t_running = nullptr;
thread_local constinit Engine* t_newest = nullptr;
ObjectId IdOf(const GameObject* object) { return object ? object->id() : ObjectId{}; }
// A component that was never added to an object has no owner; a reference to
// it stays empty rather than reading through a null object.
ObjectId IdOf(const Component* component) {
  return (component && component->object_) ? component->object_->id() : ObjectId{};
}
size_t NextInstanceKind() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

Engine& Component::engine() const { return object_->engine(); }

// --- GameObject ----------------------------------------------------------

namespace {
bool ShapesTargetsBelow(const GameObject& o);
}  // namespace

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

Vec3 GameObject::position() const { return parent_ ? parent_->position() + local_ : local_; }

void GameObject::SetPosition(const Vec3& world) { local_ = parent_ ? world - parent_->position() : world; }

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ || parent == this) return;
  const Vec3 world = position();
  auto& from = parent_ ? parent_->children_ : (template_ ? engine_->templateRoots_ : engine_->roots_);
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  auto& to = parent_ ? parent_->children_ : (template_ ? engine_->templateRoots_ : engine_->roots_);
  to.push_back(this);
  ++engine_->structureVersion_;
  // A piece goes under the board as it comes: a subtree without any target
  // (or canvas) leaves every target where it was.
  if (ShapesTargetsBelow(*this)) ++engine_->targetsVersion_;
  SetPosition(world);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  ++engine_->structureVersion_;
  engine_->NoteComponent(*this, *c);
  if (!template_ && !engine_->building_) {
    c->OnCreate();
    engine_->QueueActivation(c);
  }
  return c;
}

// --- Engine ----------------------------------------------------------------

Engine::Engine(EngineConfig config) : config_(config), random_(config.seed) {
  if (config_.listed) {
    t_engines.push_back(this);
    detail::t_newest = this;
  }
  number_ = TakeEngineNumber(&liveness_);
  if (!number_) log_.Error("Too many engines at once: references to this one's objects always read as empty");
  input_ = std::make_unique<Input>(*this);
  scheduler_.SetLogger(&log_);
  log_.AddSink([this](LogLevel level, std::string_view text) { events_.Publish(LogWritten{level, text}); });
}

Engine::~Engine() {
  {
    const Running running(this);
    UnloadScene();
  }
  if (config_.listed) {
    t_engines.erase(std::remove(t_engines.begin(), t_engines.end(), this), t_engines.end());
    detail::t_newest = t_engines.empty() ? nullptr : t_engines.back();
  }
  ReturnEngineNumber(number_);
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

GameObject* Engine::NewObject(std::string_view name, GameObject* parent, bool isTemplate) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    liveness_.serials.push_back(0);
  }
  auto object = std::unique_ptr<GameObject>(new GameObject(this));
  GameObject* o = object.get();
  o->id_ = {index, number_, g_serial.fetch_add(1, std::memory_order_relaxed) + 1};
  o->number_ = ++lastNumber_;
  o->name = std::string(name);
  o->template_ = isTemplate || (parent && parent->template_);
  o->inScene_ = !o->template_;
  slots_[index].object = std::move(object);
  liveness_.serials[index] = o->id_.serial;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  } else {
    (o->template_ ? templateRoots_ : roots_).push_back(o);
  }
  ++liveObjects_;
  ++structureVersion_;
  return o;
}

GameObject* Engine::CreateObject(std::string_view name, GameObject* parent) { return NewObject(name, parent, false); }

GameObject* Engine::CreateTemplate(std::string_view name, GameObject* parent) { return NewObject(name, parent, true); }

bool Engine::IsAlive(const ObjectId& id) const {
  return id.serial != 0 && id.slot < liveness_.serials.size() && liveness_.serials[id.slot] == id.serial;
}

GameObject* Engine::Resolve(const ObjectId& id) const { return IsAlive(id) ? slots_[id.slot].object.get() : nullptr; }

// One object and its components, without its children; the components'
// references still point into the original until they are remapped.
GameObject* Engine::CopyObject(const GameObject& original, GameObject* parent, bool asTemplate,
                               std::vector<Component*>& made) {
  GameObject* copy = NewObject(original.name, parent, asTemplate);
  copy->tag = original.tag;
  copy->active_ = original.active_;
  copy->local_ = original.local_;
  for (auto& c : original.components_) {
    const TypeInfo* info = types_ ? types_->Of(*c) : nullptr;
    if (!info || !info->clone) {
      log_.Error("Cannot clone a component of an unregistered type on " + original.name);
      continue;
    }
    auto clone = info->clone(*c);
    clone->object_ = copy;
    made.push_back(clone.get());
    NoteComponent(*copy, *clone);
    copy->components_.push_back(std::move(clone));
    ++structureVersion_;
  }
  return copy;
}

GameObject* Engine::CloneTree(const GameObject& original, GameObject* parent,
                              std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<Component*>& made,
                              bool asTemplate) {
  GameObject* copy = CopyObject(original, parent, asTemplate, made);
  map.emplace_back(original.id_, copy->id_);
  for (GameObject* child : original.children_) CloneTree(*child, copy, map, made, asTemplate);
  return copy;
}

void Engine::RemapClones(const std::vector<std::pair<ObjectId, ObjectId>>& ids, const std::vector<Component*>& made) {
  if (!types_) return;
  RefMap map;
  for (auto& [from, to] : ids) map.objects.emplace_back(Resolve(from), Resolve(to));
  for (Component* c : made) types_->Remap(*c, map);
}

GameObject* Engine::CopyTemplate(const GameObject& original) {
  std::vector<std::pair<ObjectId, ObjectId>> ids;
  std::vector<Component*> made;
  GameObject* root = CloneTree(original, nullptr, ids, made, true);
  RemapClones(ids, made);
  return root;
}

void Engine::CopyObjectsOf(const Engine& source) {
  // Slots in the order of creation: an engine that only keeps objects to copy
  // never frees one, so parents come before their children.
  std::vector<GameObject*> copies(source.slots_.size(), nullptr);
  std::vector<Component*> made;
  RefMap map;
  for (size_t i = 0; i < source.slots_.size(); ++i) {
    const GameObject* o = source.slots_[i].object.get();
    if (!o) continue;
    GameObject* parent = o->parent_ ? copies[o->parent_->id_.slot] : nullptr;
    GameObject* copy = CopyObject(*o, parent, o->template_, made);
    copies[i] = copy;
    map.objects.emplace_back(o, copy);
  }
  if (types_)
    for (Component* c : made) types_->Remap(*c, map);
}

GameObject* Engine::Instantiate(const GameObject& original, const Vec3& position, GameObject* parent) {
  std::vector<std::pair<ObjectId, ObjectId>> ids;
  std::vector<Component*> made;
  GameObject* root = CloneTree(original, parent, ids, made);
  root->SetPosition(position);
  RemapClones(ids, made);
  for (Component* c : made) {
    if (c->gameObject().isDestroying()) continue;
    c->OnCreate();
  }
  for (Component* c : made) QueueActivation(c);
  return root;
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
  if (!object) return;
  if (delaySeconds > 0) {
    delayedDestroy_.push_back({clock_.time + delaySeconds, object->id_});
    firstDelayedDue_ = std::min(firstDelayedDue_, delayedDestroy_.back().due);
    return;
  }
  if (object->destroying_) return;
  object->destroying_ = true;
  destroyQueue_.push_back(object->id_);
}

namespace {
bool ShapesTargetsBelow(const GameObject& o) {
  if (o.shapesTargets()) return true;
  for (const GameObject* child : o.children())
    if (ShapesTargetsBelow(*child)) return true;
  return false;
}
}  // namespace

void Engine::NoteComponent(GameObject& object, const Component& c) {
  if (!Input::ShapesTargets(c)) return;
  object.shapesTargets_ = true;
  ++targetsVersion_;
}

void Engine::DestroyNow(GameObject* object) {
  // Taken out whole: each child would otherwise look for itself in the list.
  const std::vector<GameObject*> children = std::move(object->children_);
  object->children_.clear();
  for (GameObject* child : children) DestroyNow(child);
  // Looking through every routine is worth it only for an owner of some.
  if (object->startedRoutines_) scheduler_.StopAllOf(object->id_);
  if (object->shapesTargets_) ++targetsVersion_;
  if (object->parent_) {
    auto& siblings = object->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
  } else {
    auto& list = object->template_ ? templateRoots_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
  }
  const uint32_t index = object->id_.slot;
  liveness_.serials[index] = 0;
  slots_[index].object.reset();
  freeSlots_.push_back(index);
  --liveObjects_;
  ++structureVersion_;
}

void Engine::Sweep() {
  // Every effect waits a second or so to go: look through them only when
  // the first is due.
  if (!delayedDestroy_.empty() && firstDelayedDue_ <= clock_.time + kTimeEpsilon) {
    size_t keep = 0;
    firstDelayedDue_ = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < delayedDestroy_.size(); ++i) {
      const DelayedDestroy d = delayedDestroy_[i];
      if (d.due <= clock_.time + kTimeEpsilon) {
        if (GameObject* o = Resolve(d.id)) Destroy(o);
      } else {
        delayedDestroy_[keep++] = d;
        firstDelayedDue_ = std::min(firstDelayedDue_, d.due);
      }
    }
    delayedDestroy_.resize(keep);
  }
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (GameObject* o = Resolve(destroyQueue_[i])) DestroyNow(o);
  destroyQueue_.clear();
}

void Engine::QueueActivation(Component* c) { pendingActivation_.emplace_back(c); }

void Engine::RunActivations() {
  std::vector<Ref<Component>> batch;
  auto earlier = [](const Ref<Component>& a, const Ref<Component>& b) {
    const int oa = a ? a->ExecutionOrder() : 0, ob = b ? b->ExecutionOrder() : 0;
    return oa < ob;
  };
  while (!pendingActivation_.empty()) {
    batch.swap(pendingActivation_);
    pendingActivation_.clear();
    // Mostly all of one order (a refill's pieces): nothing to sort, and a
    // stable sort would still take a buffer.
    if (!std::is_sorted(batch.begin(), batch.end(), earlier)) std::stable_sort(batch.begin(), batch.end(), earlier);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c || c->activated_) continue;
      bool doomed = false;
      for (const GameObject* o = &c->gameObject(); o; o = o->parent()) doomed |= o->isDestroying();
      if (doomed) continue;
      c->activated_ = true;
      c->OnActivate();
    }
    batch.clear();
    // The buffer serves the next frame's activations too.
    if (pendingActivation_.empty()) pendingActivation_.swap(batch);
  }
}

void Engine::SetAudioOutput(AudioOutput* out) {
  audio_ = out;
  if (!audio_) return;
  audio_->Apply(settings_);
  if (music_) audio_->PlayMusic(music_.get(), musicVolume_, isMusicLooped_, musicCrossFade_);
  // They start from their beginning: a sound device opens within the first
  // second, when what plays is the level's opening music.
  if (!settings_.sound) return;
  VisitScene([&](GameObject& o) {
    if (auto* source = o.GetComponent<AudioSource>(); source && source->IsSounding()) audio_->Play(*source);
    return true;
  });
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

void Engine::SetSettings(const Settings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  if (audio_) audio_->Apply(settings_);
  if (settingsStore_) settingsStore_->Save(settings_);
  events_.Publish(SettingsChanged{settings_});
}

void Engine::SetSettingsStore(SettingsStore* store) {
  settingsStore_ = store;
  Settings kept = settings_;
  if (store && store->Load(kept)) {
    settings_ = kept;
    if (audio_) audio_->Apply(settings_);
  }
}

void Engine::Vibrate(int milliseconds) {
  if (!settings_.haptics || milliseconds <= 0) return;
  if (haptics_) haptics_->Vibrate(milliseconds);
  events_.Publish(Vibrated{milliseconds});
}

void Engine::PlayMusic(const AudioClipRef& clip, float volume, bool loop, float crossFade) {
  const bool same = clip && music_ && clip->path == music_->path;
  musicVolume_ = volume;
  if (same) {
    if (audio_) audio_->SetMusicVolume(volume);
    return;
  }
  music_ = clip;
  isMusicLooped_ = loop;
  musicCrossFade_ = crossFade;
  if (audio_) audio_->PlayMusic(clip.get(), volume, loop, crossFade);
  events_.Publish(MusicStarted{clip.get(), volume, loop});
}

void Engine::AddAnimated(Animated* a) {
  if (std::find(animated_.begin(), animated_.end(), a) == animated_.end()) animated_.push_back(a);
}

void Engine::RemoveAnimated(Animated* a) { animated_.erase(std::remove(animated_.begin(), animated_.end(), a), animated_.end()); }

void Engine::Frame(float dt, float realDt) {
  const Running running(this);
  if (realDt < 0) realDt = dt;
  clock_.deltaTime = paused_ ? 0.0f : dt * clock_.timeScale;
  clock_.unscaledDeltaTime = realDt;
  clock_.time += clock_.deltaTime;
  clock_.realTime += realDt;
  if (paused_) pausedRealTime_ += realDt;
  ++clock_.frameCount;

  RunActivations();
  input_->Deliver();
  if (!paused_) scheduler_.Resume(clock_.time, clock_.realTime - pausedRealTime_, clock_.frameCount);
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
  Sweep();
  if (!pendingScene_.empty()) {
    const std::string name = pendingScene_;
    pendingScene_.clear();
    (void)LoadSceneNow(name);  // A failure is in the log.
  }
}

double Engine::SecondsUntilDue() const {
  if (!pendingActivation_.empty() || input_->pending() || !destroyQueue_.empty() || !pendingScene_.empty()) return 0;
  const double scale = clock_.timeScale;
  double until = std::numeric_limits<double>::infinity();
  // While paused nothing but the pause layer's effects moves.
  for (Animated* a : animated_) {
    if (!paused_) {
      if (scale <= 0) continue;
      until = std::min(until, a->SecondsUntilChange() / scale);
      if (until <= 0) return 0;
      continue;
    }
    const auto* c = ComponentCast<const Component>(a);
    if (c && InPauseLayer(&c->gameObject())) return 0;
  }
  if (paused_) return std::numeric_limits<double>::infinity();
  until = std::min(until, scheduler_.SecondsUntilDue(scale));
  if (scale > 0)
    for (const DelayedDestroy& d : delayedDestroy_) until = std::min(until, (d.due - clock_.time) / scale);
  return std::max(0.0, until);
}

RoutineHandle Engine::StartRoutine(const Component& owner, Routine routine) {
  owner.gameObject().startedRoutines_ = true;
  return scheduler_.Start(std::move(routine), owner.gameObject().id());
}

namespace {
bool VisitTree(GameObject& o, const std::function<bool(GameObject&)>& visit) {
  if (o.isDestroying()) return true;
  if (!visit(o)) return false;
  // Index loop: a visit may add children.
  for (size_t i = 0; i < o.children().size(); ++i)
    if (!VisitTree(*o.children()[i], visit)) return false;
  return true;
}
}  // namespace

void Engine::VisitScene(const std::function<bool(GameObject&)>& visit) const {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (!VisitTree(*roots_[i], visit)) return;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  VisitScene([&](GameObject& o) {
    if (o.activeInHierarchy() && o.tag == tag) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

GameObject* Engine::FindByName(std::string_view name) const {
  GameObject* found = nullptr;
  VisitScene([&](GameObject& o) {
    if (o.name == name) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void Engine::UnloadScene() {
  scheduler_.StopAll();
  while (!roots_.empty()) DestroyNow(roots_.back());
  while (!templateRoots_.empty()) DestroyNow(templateRoots_.back());
  pendingActivation_.clear();
  destroyQueue_.clear();
  delayedDestroy_.clear();
  firstDelayedDue_ = std::numeric_limits<double>::infinity();
  animated_.clear();
  input_->Reset();
  // A new scene starts running; its own pause menu (if any) takes over.
  pauseLayer_ = nullptr;
  SetPaused(false);
}

Result<> Engine::LoadSceneNow(const std::string& name) {
  const Running running(this);
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    const std::string message = "No scene is registered under the name \"" + name + "\"";
    log_.Error(message);
    return Error{message};
  }
  UnloadScene();
  activeScene_ = name;
  building_ = true;
  Result<> built = it->second(*this);
  building_ = false;
  if (!built) {
    UnloadScene();
    activeScene_.clear();
    log_.Error(built.error());
    return built;
  }
  // Every creation step of the scene runs before any activation step.
  std::vector<Ref<Component>> made;
  VisitScene([&](GameObject& o) {
    for (auto& c : o.components()) made.emplace_back(c.get());
    return true;
  });
  for (auto& ref : made)
    if (Component* c = ref.get(); c && !c->gameObject().isDestroying()) c->OnCreate();
  for (auto& ref : made)
    if (Component* c = ref.get()) QueueActivation(c);
  events_.Publish(SceneLoaded{*this});
  return {};
}

}  // namespace m3
