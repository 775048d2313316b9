#pragma once
// Single-instance managers, reached from anywhere by their type.
//
// Each engine's world keeps its own slot for each kind, a Ref, so it compares empty
// once the registered manager's scene is gone: a reloaded scene registers its
// own managers. A second copy removes its whole object in its creation step;
// that is safe because every creation step of a scene runs before any
// activation step, and no creation step reads Instance().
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
  // The engine's registered manager, or one found in the scene when the slot
  // is empty; none when the scene has none. A look-up never makes one: a
  // manager that is not there is not there, and the caller does without.
  static T* Instance(Engine& engine) {
    Ref<Component>& slot = Slot(engine);
    if (Component* registered = slot.get()) return static_cast<T*>(registered);
    T* found = engine.world().template FindObjectOfType<T>();
    if (found) slot = found;
    return found;
  }

  void OnCreate() override {
    Ref<Component>& slot = Slot(engine());
    if (slot) {
      engine().world().Destroy(&gameObject());
      return;
    }
    slot = static_cast<T*>(this);
  }

 private:
  static Ref<Component>& Slot(Engine& engine) { return engine.world().InstanceSlot(detail::InstanceKind<T>()); }
};

}  // namespace m3
