#pragma once
// Scene objects, components and references.
//
// A Ref<T> names an object (or a component on one) by its engine, its slot
// and a serial number that is unique for the whole run of the program.
// Destroying an object is a request: the object stays readable until the end
// of the frame, when the sweep frees its slot. From then on every Ref to it
// compares equal to an empty Ref, even after its engine has gone. A Ref asks
// its object's own engine, so engines live side by side, on one thread or on
// several (each engine and its Refs used by one thread at a time).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"

namespace m3 {

class Engine;
class World;
class GameObject;
class Component;
class Routine;

struct ObjectId {
  uint32_t slot = 0;
  uint32_t engine = 0;  // The engine's number among the live engines; 0: none.
  uint64_t serial = 0;  // 0: no object
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

namespace detail {
// The serial of the object in each slot of an engine (0: a free slot), which
// every Ref reads on every use: kept apart from the objects, and read inline,
// since the board's grid alone asks it dozens of times a frame.
struct Liveness {
  std::vector<uint64_t> serials;
};
constexpr uint32_t kMaxEngines = 4096;
// Indexed by the engine's number; null where no engine has the number.
extern std::atomic<const Liveness*> g_liveness[kMaxEngines];
inline bool IsAlive(const ObjectId& id) {
  const Liveness* live = id.engine < kMaxEngines ? g_liveness[id.engine].load(std::memory_order_relaxed) : nullptr;
  return live && id.serial != 0 && id.slot < live->serials.size() && live->serials[id.slot] == id.serial;
}
ObjectId IdOf(const GameObject* object);
ObjectId IdOf(const Component* component);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) id_ = detail::IdOf(p);
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : id_(other.id()), ptr_(other.raw()) {}

  T* get() const { return (ptr_ && detail::IsAlive(id_)) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // Identity: two refs are equal when they name the same live thing; every
  // empty or dead ref equals every other.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    const void* a = static_cast<const void*>(ToBase(get()));
    const void* b = static_cast<const void*>(Ref<U>::ToBase(o.get()));
    return a == b;
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  const ObjectId& id() const { return id_; }
  T* raw() const { return ptr_; }  // Without the liveness test: for remapping, or to compare addresses before it.
  void Reset() { *this = Ref(); }

  // Comparisons across types go through the most basic type.
  static const void* ToBase(const T* p) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<const Component*>(p);
    else
      return static_cast<const void*>(p);
  }

 private:
  ObjectId id_;
  T* ptr_ = nullptr;
};

namespace detail {
// Casting a component to a type it may derive from costs a dynamic_cast the
// first time each (component class, static type, target type) is met on a
// thread; the answer (the pointer offset, or none) is kept and reused. The
// offset holds for every object of one most-derived class, seen through one
// static type. Keys are the addresses of the type_info objects, never their
// names: comparing names is what makes dynamic_cast slow.
struct CastEntry {
  const std::type_info* from = nullptr;
  std::ptrdiff_t offset = 0;
  bool ok = false;
};
// Open addressing on the type_info's address; room for every component class
// the game has, several times over. A full table falls back to dynamic_cast.
constexpr size_t kCastCacheSize = 128;
template <class Target, class Source>
struct CastCache {
  CastEntry entries[kCastCacheSize];
  size_t count = 0;
};
template <class Target, class Source>
inline CastCache<Target, Source>& CastCacheOf() {
  static thread_local CastCache<Target, Source> cache;
  return cache;
}
inline size_t CastSlot(const std::type_info* key) {
  return (reinterpret_cast<uintptr_t>(key) >> 4) % kCastCacheSize;
}
}  // namespace detail

// dynamic_cast<T*> for components (T a component class or an interface that
// components implement), without its cost on the frame's and the pointer's
// paths.
template <class T, class C>
T* ComponentCast(C* component) {
  static_assert(std::is_polymorphic_v<C>);
  using Source = std::remove_const_t<C>;
  using Target = std::remove_const_t<T>;
  if (!component) return nullptr;
  auto* c = const_cast<Source*>(component);
  const std::type_info* key = &typeid(*c);
  if constexpr (std::is_base_of_v<Source, Target>)
    if (key == &typeid(Target)) return static_cast<Target*>(c);
  auto& cache = detail::CastCacheOf<Target, Source>();
  size_t slot = detail::CastSlot(key);
  for (size_t probe = 0; probe < detail::kCastCacheSize; ++probe, slot = (slot + 1) % detail::kCastCacheSize) {
    const detail::CastEntry& e = cache.entries[slot];
    if (e.from == key) return e.ok ? reinterpret_cast<Target*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
    if (!e.from) break;
  }
  Target* t = dynamic_cast<Target*>(c);
  // Keep a quarter of the table free so that a miss ends soon.
  if (cache.entries[slot].from == nullptr && cache.count < detail::kCastCacheSize * 3 / 4) {
    cache.entries[slot] = {key, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0, t != nullptr};
    ++cache.count;
  }
  return t;
}

class Component {
 public:
  Component() = default;
  Component(const Component& other) : enabled(other.enabled) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Runs when the component is made: with its scene, when it is cloned, or when
  // it is added. No creation step may read another object's state that its own
  // creation step sets up.
  virtual void OnCreate() {}
  // Runs once, before the object's first frame.
  virtual void OnActivate() {}
  // Lower runs first among activation steps that are due in the same frame.
  virtual int ExecutionOrder() const { return 0; }

  bool enabled = true;

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  bool activated() const { return activated_; }

  template <class T>
  T* GetComponent() const;

 protected:
  // Null only for a component that was never added to an object.
  GameObject* owner() const { return object_; }

 private:
  friend class GameObject;
  friend class World;
  friend ObjectId detail::IdOf(const Component* component);
  GameObject* object_ = nullptr;
  bool activated_ = false;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag;

  const ObjectId& id() const { return id_; }
  // The object's number in its engine, in the order of creation.
  uint64_t number() const { return number_; }
  Engine& engine() const { return *engine_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active) { active_ = active; }
  bool isTemplate() const { return template_; }
  // Destruction has been requested; the object is still readable.
  bool isDestroying() const { return destroying_; }
  // Some component of it may make it a pointer target (Input::ShapesTargets).
  bool shapesTargets() const { return shapesTargets_; }

  // Positions are world positions; the local one is relative to the parent.
  Vec3 position() const;
  void SetPosition(const Vec3& world);
  const Vec3& localPosition() const { return local_; }
  void SetLocalPosition(const Vec3& local) { local_ = local; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Keeps the world position, as attaching a piece under the board must.
  void SetParent(GameObject* parent);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  // The enabled components of type T on active objects of this subtree, in
  // hierarchy order (this object first, then each child's subtree in turn).
  template <class T>
  std::vector<T*> GetActiveComponentsInChildren() const {
    std::vector<T*> out;
    CollectActive<T>(out);
    return out;
  }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Adds the component and runs its creation step at once; its activation
  // step runs before the next frame.
  Component* AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class World;
  explicit GameObject(Engine* engine) : engine_(engine) {}
  template <class T>
  void CollectActive(std::vector<T*>& out) const {
    if (!activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && c->enabled) out.push_back(t);
    for (auto* child : children_) child->CollectActive<T>(out);
  }

  Engine* engine_;
  ObjectId id_;
  uint64_t number_ = 0;
  Vec3 local_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool template_ = false;
  bool destroying_ = false;
  bool inScene_ = false;
  bool shapesTargets_ = false;   // A component may make it a pointer target (see World::targetsVersion).
  bool startedRoutines_ = false;  // Some routine was started with it as owner.
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace m3
