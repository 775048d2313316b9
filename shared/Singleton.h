#pragma once
// Single-instance managers, reached from anywhere by their type.
//
// Each engine keeps its own slot for each kind, a Ref, so it compares empty
// once the registered manager's scene is gone: a reloaded scene registers its
// own managers. A second copy removes its whole object in its creation step;
// that is safe because every creation step of a scene runs before any
// activation step, and no creation step reads Instance().
#include <string>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace m3 {

template <class T>
class Singleton : public Component {
 public:
  // The registered manager of the current engine (see Engine::Current()).
  static T* Instance() {
    Engine* engine = Engine::Current();
    return engine ? Instance(*engine) : nullptr;
  }
  // The engine's registered manager; finds one in the scene, or makes one on
  // a new object named after the type, when the slot is empty.
  static T* Instance(Engine& engine) {
    Ref<Component>& slot = Slot(engine);
    if (Component* registered = slot.get()) return static_cast<T*>(registered);
    T* found = engine.template FindObjectOfType<T>();
    if (!found) {
      GameObject* object = engine.CreateObject(TypeName(engine));
      found = object->template AddComponent<T>();
    }
    slot = found;
    return found;
  }

  void OnCreate() override {
    Ref<Component>& slot = Slot(engine());
    if (slot) {
      engine().Destroy(&gameObject());
      return;
    }
    slot = static_cast<T*>(this);
  }

 private:
  static Ref<Component>& Slot(Engine& engine) { return engine.InstanceSlot(detail::InstanceKind<T>()); }
  static std::string TypeName(const Engine& engine) {
    if (engine.types())
      if (const TypeInfo* info = engine.types()->Find(std::type_index(typeid(T)))) return info->name;
    return "Manager";
  }
};

}  // namespace m3
