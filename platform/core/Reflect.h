#pragma once
// The field registry: each component type lists its fields once (name, type,
// doc). The scene loader reads scene data through it, cloning re-points the
// references it finds through it, and the level-format reference and the JSON
// Schema are printed from it.
//
// A component type is registered with
//   types.Add<Board>("Board", "The playing field.", [](TypeBuilder<Board>& t) {
//     t.Field("width", &Board::width, "Number of columns.");
//     t.Action("ShuffleBoard", &Board::ShuffleBoard);
//   });
// A field's C++ type decides its scene-data type: int, float, bool,
// std::string, an enum with EnumNames, Vec2, Vec3, Color, Ref<GameObject> (an
// object), Prefab (a template), Ref<SomeComponent>, SpriteRef, AudioClipRef,
// MaterialRef, a record type with a static Describe(RecordBuilder<R>&), an
// ActionBinding, or a std::vector of any of these.
//
// This header is what components and the engine need: the registry, the
// kinds of fields, the names of enums. It knows JSON only by name. How each
// type reads, writes and re-points its values (the codecs) is in
// ReflectCodecs.h, for the code that registers types, the scene loader and
// the schema writer; a file that only uses components never parses it.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace m3 {

using Json = nlohmann::json;

class TypeRegistry;
struct TypeInfo;

// A template: a stored object tree outside the scene, cloned to make pieces,
// tiles, bombs and effects. Fields holding one end in "Prefab".
class Prefab : public Ref<GameObject> {
 public:
  using Ref<GameObject>::Ref;
  Prefab() = default;
  Prefab(const Ref<GameObject>& r) : Ref<GameObject>(r) {}
};

// A control's binding to a game operation, "Type.Operation" on a target.
struct ActionBinding {
  Ref<GameObject> target;
  std::string action;  // e.g. "GameManager.BeginGame"
};

// Enum names for scene data: specialise with a static `values` array of
// {name, value} pairs.
template <class E>
struct EnumNames;

// What the loader offers a value while it is read.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Records one error at a JSON path ("objects[2].components[0].width").
  virtual void Fail(const std::string& path, const std::string& message) = 0;
  // Finds the object that a reference text names ("#id" or "@Template").
  virtual GameObject* ResolveObject(const std::string& path, const Json& value) = 0;
  virtual SpriteRef LoadSprite(const std::string& path, const Json& value) = 0;
  virtual AudioClipRef LoadAudioClip(const std::string& path, const Json& value) = 0;
  virtual MaterialRef LoadMaterial(const std::string& path, const Json& value) = 0;
  virtual const TypeRegistry& types() const = 0;
  // "a string", "an integer": how a JSON value looks, for messages.
  static std::string Describe(const Json& value);
  void Expected(const std::string& path, const std::string& expected, const Json& found) {
    Fail(path, "expected " + expected + ", found " + Describe(found));
  }
};

// Old object of a cloned tree -> its copy.
class RefMap {
 public:
  std::vector<std::pair<const GameObject*, GameObject*>> objects;  // Each original once.
  GameObject* Map(const GameObject* old) const;
  Component* Map(const Component* old) const;

 private:
  // Sorted by original, for maps of a whole scene; made at the first look-up
  // after `objects` changed size.
  mutable std::vector<std::pair<const GameObject*, GameObject*>> sorted_;
};

struct FieldType;

// The values a number field (or each number of a list field) may take, ends
// included; either end may stay open: `{.min = 1}`.
struct FieldRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool bounded() const { return min > -std::numeric_limits<double>::infinity() || max < std::numeric_limits<double>::infinity(); }
};

struct FieldInfo {
  std::string name;
  std::string doc;
  const FieldType* type = nullptr;
  std::function<void*(void*)> address;  // Owner (component or record) -> value.
  // As a newly made owner has it; null when no owner can be made (abstract types).
  std::shared_ptr<const Json> defaultValue;
  FieldRange range;  // Checked by the scene loader.
};

enum class FieldKind {
  Int, Float, Bool, String, Enum, Vec2, Vec3, Color,
  Object, Template, ComponentRef, Sprite, Sound, Material, Action, Record, List
};

struct FieldType {
  FieldKind kind;
  std::string name;                     // For the docs: "int", "list of template".
  const FieldType* element = nullptr;   // List.
  std::vector<std::string> enumNames;   // Enum.
  std::vector<FieldInfo> recordFields;  // Record.
  std::type_index component = typeid(void);  // ComponentRef.
  bool (*read)(const Json&, void*, ReadContext&, const std::string&) = nullptr;
  void (*remap)(void*, const RefMap&) = nullptr;
  Json (*toJson)(const void*) = nullptr;
};

template <class V, class = void>
struct Codec;  // In ReflectCodecs.h, for every supported value type.

// The one description of a value type; defined with the codecs.
template <class V>
const FieldType& TypeOf();

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  // Defined in ReflectCodecs.h.
  template <class V>
  RecordBuilder& Field(const char* name, V R::*member, const char* doc = "", FieldRange range = {});

 private:
  std::vector<FieldInfo>& fields_;
};

// What a component's own check found wrong once all its fields were read
// (defined in ReflectCodecs.h).
struct FieldProblem;

struct TypeInfo {
  std::string name;
  std::string doc;
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::vector<FieldInfo> fields;  // Inherited ones first.
  std::function<std::unique_ptr<Component>()> make;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::function<Component*(const GameObject&)> findOn;  // GetComponent<T>.
  std::map<std::string, std::function<void(Component&)>> actions;
  // Rules across fields and objects that a range cannot say; run by the
  // scene loader before the scene starts.
  std::function<std::optional<FieldProblem>(const Component&)> check;
  bool abstract = false;
  // The fields whose values may hold a reference (objects, templates,
  // components, actions, and records and lists of them): all that a clone
  // needs re-pointed.
  std::vector<const FieldInfo*> referenceFields;

  const FieldInfo* FindField(std::string_view field) const {
    for (auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
};

// Field, Base and Check are defined in ReflectCodecs.h: only the code that
// registers types calls them.
template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeInfo& info, const TypeRegistry& registry) : info_(info), registry_(registry) {}

  template <class V, class Owner>
  TypeBuilder& Field(const char* name, V Owner::*member, const char* doc = "", FieldRange range = {});

  // Takes over the fields (and actions) of a registered base type.
  template <class B>
  TypeBuilder& Base();

  TypeBuilder& Check(std::function<std::optional<FieldProblem>(const T&)> rule);

  TypeBuilder& Action(const char* name, void (T::*method)()) {
    info_.actions[name] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
    return *this;
  }

 private:
  TypeInfo& info_;
  const TypeRegistry& registry_;
};

// What a rule over a whole scene found wrong: the component at fault, or
// none when the scene as a whole lacks something.
struct SceneProblem {
  const Component* at = nullptr;
  std::string expected, found;
};
// A rule over a whole scene (its objects, descendants included), run by the
// scene loader once every component has passed its own check, for a scene
// meant to be played on its own: every scene whose file does not say
// "standalone": false.
using SceneCheck = std::function<std::optional<SceneProblem>(const std::vector<GameObject*>& objects)>;

class TypeRegistry {
 public:
  void AddSceneCheck(SceneCheck check) { sceneChecks_.push_back(std::move(check)); }
  const std::vector<SceneCheck>& sceneChecks() const { return sceneChecks_; }

  template <class T>
  void Add(const std::string& name, const std::string& doc, const std::function<void(TypeBuilder<T>&)>& describe = {}) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->doc = doc;
    info->type = typeid(T);
    info->abstract = std::is_abstract_v<T>;
    if constexpr (!std::is_abstract_v<T>) {
      info->make = [] { return std::unique_ptr<Component>(new T()); };
      info->clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
    }
    info->findOn = [](const GameObject& o) -> Component* { return o.GetComponent<T>(); };
    TypeBuilder<T> builder(*info, *this);
    if (describe) describe(builder);
    for (const FieldInfo& f : info->fields)
      if (MayHoldReferences(*f.type)) info->referenceFields.push_back(&f);
    byType_[info->type] = info.get();
    byAddress_[&typeid(T)] = info.get();
    byName_[name] = info.get();
    order_.push_back(std::move(info));
  }

  const TypeInfo* Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
  }
  const TypeInfo* Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
  }
  // By the type_info's address first: comparing type_index values compares
  // names, and clones ask this for every component.
  const TypeInfo* Of(const Component& c) const {
    const std::type_info& type = typeid(c);
    if (auto it = byAddress_.find(&type); it != byAddress_.end()) return it->second;
    return Find(std::type_index(type));
  }
  const std::vector<std::unique_ptr<TypeInfo>>& all() const { return order_; }

  // Calls "Type.Operation" on the target's component of that type.
  bool Invoke(const ActionBinding& binding) const;
  bool HasAction(const std::string& action) const;

  // Re-points the references of a cloned component into its clone.
  void Remap(Component& clone, const RefMap& map) const;

 private:
  static bool MayHoldReferences(const FieldType& type);
  std::map<std::type_index, const TypeInfo*> byType_;
  std::unordered_map<const std::type_info*, const TypeInfo*> byAddress_;
  std::map<std::string, const TypeInfo*> byName_;
  std::vector<std::unique_ptr<TypeInfo>> order_;
  std::vector<SceneCheck> sceneChecks_;
};

}  // namespace m3
