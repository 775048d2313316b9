#pragma once
// Single-instance managers, reached from anywhere by their type.
//
// The slot is a Ref, so it compares empty once the registered manager's scene
// is gone: a reloaded scene registers its own managers although the slot still
// names the old one. A second copy removes its whole object in its creation
// step; that is safe because every creation step of a scene runs before any
// activation step, and no creation step reads Instance().
#include <string>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace m3 {

template <class T>
class Singleton : public Component {
 public:
  // The registered manager; finds one in the scene, or makes one on a new
  // object named after the type, when the slot is empty.
  static T* Instance() {
    if (!instance_) {
      Engine* engine = Engine::Current();
      if (!engine) return nullptr;
      instance_ = engine->template FindObjectOfType<T>();
      if (!instance_) {
        GameObject* object = engine->CreateObject(TypeName());
        instance_ = object->template AddComponent<T>();
      }
    }
    return instance_.get();
  }

  void OnCreate() override {
    if (instance_) {
      engine().Destroy(&gameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
  }

 private:
  static std::string TypeName() {
    if (const Engine* e = Engine::Current(); e && e->types())
      if (const TypeInfo* info = e->types()->Find(std::type_index(typeid(T)))) return info->name;
    return "Manager";
  }
  inline static Ref<T> instance_;
};

}  // namespace m3
