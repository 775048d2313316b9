#pragma once
// The object world: every object and template of one engine, kept in slots.
//
// An object lives in a slot until the sweep at the end of a frame frees it;
// the slot's serial, kept apart in a Liveness list that every Ref reads, is
// what makes a Ref to it compare empty from then on. Destroying is only a
// request, so an object is readable for the rest of the frame in which it was
// destroyed. Creation steps run when an object is made (or when its scene has
// been built); activation steps wait for the next frame, and the engine's
// frame runs them (Engine.h has the order of a frame).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace m3 {

class Engine;

class World {
 public:
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // --- Objects -------------------------------------------------------------
  GameObject* CreateObject(std::string_view name, GameObject* parent = nullptr);
  // A stored object outside the scene: never activated, never found by the
  // queries, only cloned.
  GameObject* CreateTemplate(std::string_view name, GameObject* parent = nullptr);
  // Deep copy of an object tree at a world position, with the references that
  // point inside the tree re-pointed into the copy. Creation steps run at once.
  GameObject* Instantiate(const GameObject& original, const Vec3& position, GameObject* parent = nullptr);
  // A new template made as a deep copy of another (tools derive variants of a
  // level's templates this way). No steps run.
  GameObject* CopyTemplate(const GameObject& original);
  // Copies every object of another world, its templates and its scene, in
  // the order they were made there, with their components and with the
  // references among them pointed at the copies. No steps run: a scene
  // builder copies a scene built once into an engine of its own (see
  // LevelLibrary::CopyBuiltScenes), and the copy is what that build makes.
  void CopyObjectsOf(const World& source);
  // Creation steps wait, as while a scene builder runs: for building a scene
  // into an engine that only keeps it to copy from.
  void SetBuilding(bool building) { building_ = building; }
  bool building() const { return building_; }
  // Destroys with every child, at the end of this frame or after a delay.
  void Destroy(GameObject* object, float delaySeconds = 0);
  GameObject* Resolve(const ObjectId& id) const;
  bool IsAlive(const ObjectId& id) const;

  // --- Queries (scene objects only, hierarchy order) ----------------------
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    VisitScene([&](GameObject& o) {
      if (!o.activeInHierarchy()) return true;
      if (auto* t = o.GetComponent<T>()) {
        found = t;
        return false;
      }
      return true;
    });
    return found;
  }
  GameObject* FindWithTag(std::string_view tag) const;
  GameObject* FindByName(std::string_view name) const;
  // Visits every scene object depth first; stop by answering false.
  void VisitScene(const std::function<bool(GameObject&)>& visit) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t ObjectCount() const { return liveObjects_; }
  // Changes whenever scene objects come or go, move in the hierarchy or gain
  // components, so that lists derived from the hierarchy know to rebuild.
  uint64_t structureVersion() const { return structureVersion_; }
  // The same for the pointer's targets alone (Input::ShapesTargets): changes
  // when an object with such a component comes or goes, when an object gains
  // one, and when objects move in the hierarchy. Pieces come and go all game
  // long without a target among them.
  uint64_t targetsVersion() const { return targetsVersion_; }

  // The single-instance manager of a kind (Singleton.h), one per world.
  Ref<Component>& InstanceSlot(size_t kind) {
    if (kind >= instances_.size()) instances_.resize(kind + 1);
    return instances_[kind];
  }

 private:
  // The engine owns its world and runs its steps; a scene load runs the
  // creation steps of what it built; an object keeps its lists current.
  friend class Engine;
  friend class Scenes;
  friend class GameObject;
  struct Slot {
    std::unique_ptr<GameObject> object;
  };
  struct DelayedDestroy {
    double due;
    ObjectId id;
  };

  explicit World(Engine& engine);

  // Steps of the engine's frame (1 and 5).
  void RunActivations();
  void Sweep();
  // Something is due in the next frame: an activation or a destruction.
  bool HasWorkDue() const { return !pendingActivation_.empty() || !destroyQueue_.empty(); }
  // Game seconds until the first delayed destruction is due (infinity: none).
  double SecondsUntilDelayedDestroy() const;
  // Every creation step of the scene just built, then every activation step
  // queued: no creation step sees another's activation.
  void CreateScene();
  // Destroys every scene object and template now, and forgets what was due.
  void Clear();

  GameObject* NewObject(std::string_view name, GameObject* parent, bool isTemplate);
  GameObject* CopyObject(const GameObject& original, GameObject* parent, bool asTemplate, std::vector<Component*>& made);
  GameObject* CloneTree(const GameObject& original, GameObject* parent, std::vector<std::pair<ObjectId, ObjectId>>& map,
                        std::vector<Component*>& made, bool asTemplate = false);
  void RemapClones(const std::vector<std::pair<ObjectId, ObjectId>>& ids, const std::vector<Component*>& made);
  void QueueActivation(Component* c);
  void NoteComponent(GameObject& object, const Component& c);
  void DestroyNow(GameObject* object);

  Engine& engine_;
  uint32_t number_ = 0;  // Among the live worlds (object ids carry it).
  std::vector<Slot> slots_;
  detail::Liveness liveness_;  // Beside slots_, one serial for each.
  std::vector<uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templateRoots_;
  size_t liveObjects_ = 0;
  uint64_t structureVersion_ = 1;
  uint64_t targetsVersion_ = 1;
  uint64_t lastNumber_ = 0;
  std::vector<Ref<Component>> pendingActivation_;
  std::vector<ObjectId> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;
  double firstDelayedDue_ = std::numeric_limits<double>::infinity();  // Of delayedDestroy_.
  bool building_ = false;  // A scene builder is running: creation steps wait.
  std::vector<Ref<Component>> instances_;
};

}  // namespace m3
