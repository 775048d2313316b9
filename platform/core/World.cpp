/*
 * Keeps the object tree of one engine: creates, copies, re-parents, finds and deletes game
 * objects, and starts their components. Each object lives in a slot, and its id joins that slot to
 * a serial, so an id kept after the object has gone resolves to null even when the slot is used
 * again. New components first get OnCreate and are then queued, and RunActivations drains that
 * queue. Destroy only marks and queues an object; Sweep does the deleting, so pointers stay good
 * in between. The two version counters grow when the tree or the pointer targets change.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Reflect.h"

namespace m3 {

namespace {
constexpr double kTimeEpsilon = 1e-6;

// Every live world of the process under a small number, which object ids
// carry: a Ref finds its own world's serials there, and reads an empty slot
// once that world has gone. Object serials are unique in the process, so a
// world that takes over a freed number never matches an old id.
using detail::kMaxEngines;
// Guards the free list and the counter below. The liveness slots are atomic, so reading one does
// not need this lock.
std::mutex g_worldsMutex;
std::vector<uint32_t> g_freeNumbers;
uint32_t g_nextNumber = 1;  // 0 names no world.
std::atomic<uint64_t> g_serial{0};

// Hands out the number returned last, else the next unused one, and 0 once all are taken. The
// release store publishes the table's contents along with its address.
uint32_t TakeNumber(const detail::Liveness* liveness) {
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  uint32_t n = 0;
  if (!g_freeNumbers.empty()) {
    n = g_freeNumbers.back();
    g_freeNumbers.pop_back();
  } else if (g_nextNumber < kMaxEngines) {
    n = g_nextNumber++;
  }
  if (n) detail::g_liveness[n].store(liveness, std::memory_order_release);
  return n;
}

// The slot is emptied before the number goes back, under the same lock; the other way round, the
// null could overwrite the table of the number's next owner.
void ReturnNumber(uint32_t n) {
  if (!n) return;
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  detail::g_liveness[n].store(nullptr, std::memory_order_release);
  g_freeNumbers.push_back(n);
}

// Looks at the object itself first, then down its subtree, and stops at the first flag that
// NoteComponent has set.
bool ShapesTargetsBelow(const GameObject& o) {
  if (o.shapesTargets()) return true;
  for (const GameObject* child : o.children())
    if (ShapesTargetsBelow(*child)) return true;
  return false;
}

// Walks parents before children. False ends the whole walk; an object being destroyed is passed
// over with its subtree but answers true, so its siblings are still visited.
bool VisitTree(GameObject& o, const std::function<bool(GameObject&)>& visit) {
  if (o.isDestroying()) return true;
  if (!visit(o)) return false;
  // Index loop: a visit may add children.
  for (size_t i = 0; i < o.children().size(); ++i)
    if (!VisitTree(*o.children()[i], visit)) return false;
  return true;
}
}  // namespace

namespace detail {
std::atomic<const Liveness*> g_liveness[kMaxEngines];
ObjectId IdOf(const GameObject* object) { return object ? object->id() : ObjectId{}; }
// A component that was never added to an object has no owner; a reference to
// it stays empty rather than reading through a null object.
ObjectId IdOf(const Component* component) {
  return (component && component->object_) ? component->object_->id() : ObjectId{};
}
}  // namespace detail

// --- GameObject ----------------------------------------------------------

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// Only offsets add up along the parents: a child at local x 2 under a parent at x 3 stands at 5.
// Each call climbs to the root.
Vec3 GameObject::position() const { return parent_ ? parent_->position() + local_ : local_; }

void GameObject::SetPosition(const Vec3& world) { local_ = parent_ ? world - parent_->position() : world; }

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ || parent == this) return;
  World& w = engine_->world();
  // Read before parent_ changes, because position() goes through the parent.
  const Vec3 world = position();
  auto& from = parent_ ? parent_->children_ : (template_ ? w.templateRoots_ : w.roots_);
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  auto& to = parent_ ? parent_->children_ : (template_ ? w.templateRoots_ : w.roots_);
  // The object becomes the last child, and so the last that a walk of its new siblings meets.
  to.push_back(this);
  ++w.structureVersion_;
  // A piece goes under the board as it comes: a subtree without any target
  // (or canvas) leaves every target where it was.
  if (ShapesTargetsBelow(*this)) ++w.targetsVersion_;
  // Recomputes local_ against the new parent, so the object stays where it was: at world x 5 under
  // a parent at 3, local x becomes 2.
  SetPosition(world);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  World& w = engine_->world();
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  ++w.structureVersion_;
  w.NoteComponent(*this, *c);
  // A template's components stay dormant; their clones are started by Instantiate. While the world
  // is being built, starting waits too, and CreateScene does it over the finished tree.
  if (!template_ && !w.building_) {
    c->OnCreate();
    w.QueueActivation(c);
  }
  return c;
}

// --- World -----------------------------------------------------------------

World::World(Engine& engine) : engine_(engine) {
  // The address of liveness_ is published here, so it must not move until the number is returned.
  number_ = TakeNumber(&liveness_);
  if (!number_) engine_.log().Error("Too many engines at once: references to this one's objects always read as empty");
}

// Runs before the members are destroyed, so the published pointer is gone before the table it
// points to.
World::~World() { ReturnNumber(number_); }

GameObject* World::NewObject(std::string_view name, GameObject* parent, bool isTemplate) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // slots_ and liveness_.serials grow together: one index serves both.
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    liveness_.serials.push_back(0);
  }
  auto object = std::unique_ptr<GameObject>(new GameObject(&engine_));
  GameObject* o = object.get();
  // fetch_add answers the old value, so the first serial is 1 and 0 stays free to mean "no
  // object". Relaxed order is enough, as only uniqueness matters.
  o->id_ = {index, number_, g_serial.fetch_add(1, std::memory_order_relaxed) + 1};
  o->number_ = ++lastNumber_;
  o->name = std::string(name);
  // Anything made under a template is a template too, even through CreateObject.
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

GameObject* World::CreateObject(std::string_view name, GameObject* parent) { return NewObject(name, parent, false); }

GameObject* World::CreateTemplate(std::string_view name, GameObject* parent) { return NewObject(name, parent, true); }

// A freed slot holds serial 0, so without the first test an empty id would match it. If slot 3
// held serial 17 and now holds 41, an id with 17 reads as dead.
bool World::IsAlive(const ObjectId& id) const {
  return id.serial != 0 && id.slot < liveness_.serials.size() && liveness_.serials[id.slot] == id.serial;
}

GameObject* World::Resolve(const ObjectId& id) const { return IsAlive(id) ? slots_[id.slot].object.get() : nullptr; }

// One object and its components, without its children; the components'
// references still point into the original until they are remapped.
GameObject* World::CopyObject(const GameObject& original, GameObject* parent, bool asTemplate,
                              std::vector<Component*>& made) {
  GameObject* copy = NewObject(original.name, parent, asTemplate);
  copy->tag = original.tag;
  copy->active_ = original.active_;
  copy->local_ = original.local_;
  const TypeRegistry* types = engine_.types();
  for (auto& c : original.components_) {
    const TypeInfo* info = types ? types->Of(*c) : nullptr;
    if (!info || !info->clone) {
      engine_.log().Error("Cannot clone a component of an unregistered type on " + original.name);
      // The copy goes on without this component.
      continue;
    }
    auto clone = info->clone(*c);
    // Attached by hand, since AddComponent could run OnCreate while the clone's references still
    // point into the original.
    clone->object_ = copy;
    made.push_back(clone.get());
    NoteComponent(*copy, *clone);
    copy->components_.push_back(std::move(clone));
    ++structureVersion_;
  }
  return copy;
}

GameObject* World::CloneTree(const GameObject& original, GameObject* parent,
                             std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<Component*>& made,
                             bool asTemplate) {
  GameObject* copy = CopyObject(original, parent, asTemplate, made);
  map.emplace_back(original.id_, copy->id_);
  for (GameObject* child : original.children_) CloneTree(*child, copy, map, made, asTemplate);
  return copy;
}

void World::RemapClones(const std::vector<std::pair<ObjectId, ObjectId>>& ids, const std::vector<Component*>& made) {
  const TypeRegistry* types = engine_.types();
  // Without a registry CopyObject clones no components, so there is nothing to remap.
  if (!types) return;
  RefMap map;
  // Both ids are resolved in this world, so the originals must live here too.
  for (auto& [from, to] : ids) map.objects.emplace_back(Resolve(from), Resolve(to));
  for (Component* c : made) types->Remap(*c, map);
}

// The copy becomes a template root; none of its components is created or activated.
GameObject* World::CopyTemplate(const GameObject& original) {
  std::vector<std::pair<ObjectId, ObjectId>> ids;
  std::vector<Component*> made;
  GameObject* root = CloneTree(original, nullptr, ids, made, true);
  RemapClones(ids, made);
  return root;
}

void World::CopyObjectsOf(const World& source) {
  // Slots in the order of creation: a world that only keeps objects to copy
  // never frees one, so parents come before their children.
  std::vector<GameObject*> copies(source.slots_.size(), nullptr);
  std::vector<Component*> made;
  RefMap map;
  for (size_t i = 0; i < source.slots_.size(); ++i) {
    const GameObject* o = source.slots_[i].object.get();
    if (!o) continue;
    // copies is indexed by the source's slots, so the parent's slot leads to the parent's copy.
    GameObject* parent = o->parent_ ? copies[o->parent_->id_.slot] : nullptr;
    GameObject* copy = CopyObject(*o, parent, o->template_, made);
    copies[i] = copy;
    // Pointers rather than ids, because the source's ids do not resolve in this world.
    map.objects.emplace_back(o, copy);
  }
  if (const TypeRegistry* types = engine_.types())
    for (Component* c : made) types->Remap(*c, map);
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, GameObject* parent) {
  std::vector<std::pair<ObjectId, ObjectId>> ids;
  std::vector<Component*> made;
  GameObject* root = CloneTree(original, parent, ids, made);
  // Placed and remapped before any OnCreate, which therefore sees the final position and the
  // copy's own references.
  root->SetPosition(position);
  RemapClones(ids, made);
  for (Component* c : made) {
    // An earlier OnCreate may have destroyed this object. It is only marked until Sweep, so the
    // pointer still holds.
    if (c->gameObject().isDestroying()) continue;
    c->OnCreate();
  }
  for (Component* c : made) QueueActivation(c);
  return root;
}

void World::Destroy(GameObject* object, float delaySeconds) {
  if (!object) return;
  if (delaySeconds > 0) {
    // Only the id is kept, so an object that goes earlier by another way does no harm. At time 10
    // a delay of 1.5 is due at 11.5.
    delayedDestroy_.push_back({engine_.clock().time + delaySeconds, object->id_});
    firstDelayedDue_ = std::min(firstDelayedDue_, delayedDestroy_.back().due);
    return;
  }
  if (object->destroying_) return;
  // Only this object is marked, not its children; whoever must know about a whole branch has to
  // look up through the parents.
  object->destroying_ = true;
  destroyQueue_.push_back(object->id_);
}

// Raises the flag that ShapesTargetsBelow and DestroyNow read, so that objects without targets
// leave targetsVersion_ alone.
void World::NoteComponent(GameObject& object, const Component& c) {
  if (!Input::ShapesTargets(c)) return;
  object.shapesTargets_ = true;
  ++targetsVersion_;
}

void World::DestroyNow(GameObject* object) {
  // Taken out whole: each child would otherwise look for itself in the list.
  const std::vector<GameObject*> children = std::move(object->children_);
  // Children go before their parent, and each finds this list empty when it looks for itself.
  object->children_.clear();
  for (GameObject* child : children) DestroyNow(child);
  // Looking through every routine is worth it only for an owner of some.
  if (object->startedRoutines_) engine_.scheduler().StopAllOf(object->id_);
  if (object->shapesTargets_) ++targetsVersion_;
  if (object->parent_) {
    auto& siblings = object->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
  } else {
    auto& list = object->template_ ? templateRoots_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
  }
  const uint32_t index = object->id_.slot;
  // The id dies before the object does, so a destructor that looks it up already gets null. The
  // slot is freed only after the reset, so nothing made meanwhile can take it.
  liveness_.serials[index] = 0;
  slots_[index].object.reset();
  freeSlots_.push_back(index);
  --liveObjects_;
  ++structureVersion_;
}

void World::Sweep() {
  const double now = engine_.clock().time;
  // Every effect waits a second or so to go: look through them only when
  // the first is due.
  if (!delayedDestroy_.empty() && firstDelayedDue_ <= now + kTimeEpsilon) {
    size_t keep = 0;
    // Worked out afresh from the entries kept. With dues 1, 5 and 2 at time 2, only 5 stays and
    // becomes the first due.
    firstDelayedDue_ = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < delayedDestroy_.size(); ++i) {
      const DelayedDestroy d = delayedDestroy_[i];
      if (d.due <= now + kTimeEpsilon) {
        if (GameObject* o = Resolve(d.id)) Destroy(o);
      } else {
        delayedDestroy_[keep++] = d;
        firstDelayedDue_ = std::min(firstDelayedDue_, d.due);
      }
    }
    delayedDestroy_.resize(keep);
  }
  // By index, as a destructor may queue more. An object already deleted with its parent resolves
  // to null and is skipped.
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (GameObject* o = Resolve(destroyQueue_[i])) DestroyNow(o);
  destroyQueue_.clear();
}

// Infinity when nothing waits, zero or less when something is overdue.
double World::SecondsUntilDelayedDestroy() const {
  double until = std::numeric_limits<double>::infinity();
  for (const DelayedDestroy& d : delayedDestroy_) until = std::min(until, d.due - engine_.clock().time);
  return until;
}

void World::QueueActivation(Component* c) { pendingActivation_.emplace_back(c); }

void World::RunActivations() {
  std::vector<Ref<Component>> batch;
  // A component that has gone sorts as order 0. Equal orders keep the order in which they were
  // queued.
  auto earlier = [](const Ref<Component>& a, const Ref<Component>& b) {
    const int oa = a ? a->ExecutionOrder() : 0, ob = b ? b->ExecutionOrder() : 0;
    return oa < ob;
  };
  while (!pendingActivation_.empty()) {
    // Swapped out, so that OnActivate may queue more without disturbing this loop; those run in
    // the next round of the same call.
    batch.swap(pendingActivation_);
    pendingActivation_.clear();
    // Mostly all of one order (a refill's pieces): nothing to sort, and a
    // stable sort would still take a buffer.
    if (!std::is_sorted(batch.begin(), batch.end(), earlier)) std::stable_sort(batch.begin(), batch.end(), earlier);
    for (auto& ref : batch) {
      Component* c = ref.get();
      // A component queued twice is activated once: the flag is set before OnActivate runs.
      if (!c || c->activated_) continue;
      bool doomed = false;
      // Destroy marks only the object it was given, so every ancestor is asked as well.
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

void World::CreateScene() {
  // Gathered before the first OnCreate, so what an OnCreate adds is not in this list. Activations
  // are queued only after every OnCreate has run.
  std::vector<Ref<Component>> made;
  VisitScene([&](GameObject& o) {
    for (auto& c : o.components()) made.emplace_back(c.get());
    return true;
  });
  for (auto& ref : made)
    if (Component* c = ref.get(); c && !c->gameObject().isDestroying()) c->OnCreate();
  for (auto& ref : made)
    if (Component* c = ref.get()) QueueActivation(c);
}

void World::Clear() {
  while (!roots_.empty()) DestroyNow(roots_.back());
  while (!templateRoots_.empty()) DestroyNow(templateRoots_.back());
  // Emptied after the objects, since their destructors may still have queued something.
  pendingActivation_.clear();
  destroyQueue_.clear();
  delayedDestroy_.clear();
  firstDelayedDue_ = std::numeric_limits<double>::infinity();
}

// Templates are not visited. The index loop lets a visit add roots.
void World::VisitScene(const std::function<bool(GameObject&)>& visit) const {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (!VisitTree(*roots_[i], visit)) return;
}

// The first match, parents before children, or null. Inactive objects are passed over, which
// FindByName does not do.
GameObject* World::FindWithTag(std::string_view tag) const {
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

GameObject* World::FindByName(std::string_view name) const {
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

}  // namespace m3
