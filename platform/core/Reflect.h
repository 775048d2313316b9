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
// std::string, an enum with EnumNames, Vec3, Color, Ref<GameObject> (an
// object), Prefab (a template), Ref<SomeComponent>, SpriteRef, AudioClipRef,
// MaterialRef, a record type with a static Describe(RecordBuilder<R>&), an
// ActionBinding, or a std::vector of any of these.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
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
  std::vector<std::pair<const GameObject*, GameObject*>> objects;
  GameObject* Map(const GameObject* old) const {
    for (auto& [from, to] : objects)
      if (from == old) return to;
    return nullptr;
  }
  Component* Map(const Component* old) const;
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
  Json defaultValue;                    // As a newly made owner has it.
  FieldRange range;                     // Checked by the scene loader.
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
struct Codec;  // Defined below for every supported value type.

template <class V>
const FieldType& TypeOf() {
  static const FieldType type = Codec<V>::Make();
  return type;
}

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  template <class V>
  RecordBuilder& Field(const char* name, V R::*member, const char* doc = "", FieldRange range = {}) {
    FieldInfo f;
    f.name = name;
    f.doc = doc;
    f.range = range;
    f.type = &TypeOf<V>();
    f.address = [member](void* owner) -> void* { return &(static_cast<R*>(owner)->*member); };
    R fresh{};
    f.defaultValue = f.type->toJson(&(fresh.*member));
    fields_.push_back(std::move(f));
    return *this;
  }

 private:
  std::vector<FieldInfo>& fields_;
};

// What a component's own check found wrong once all its fields were read:
// the path below the component ("startingTiles[2].x", empty for the
// component itself), what was expected, and what was found.
struct FieldProblem {
  std::string path;
  std::string expected;
  Json found;
  std::string foundText;  // In place of a description of `found`, when set.
};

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

  const FieldInfo* FindField(std::string_view field) const {
    for (auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
};

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeInfo& info, const TypeRegistry& registry) : info_(info), registry_(registry) {}

  template <class V, class Owner>
  TypeBuilder& Field(const char* name, V Owner::*member, const char* doc = "", FieldRange range = {}) {
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = name;
    f.doc = doc;
    f.range = range;
    f.type = &TypeOf<V>();
    f.address = [member](void* owner) -> void* {
      return &(static_cast<Owner*>(static_cast<T*>(static_cast<Component*>(owner)))->*member);
    };
    if constexpr (!std::is_abstract_v<T>) {
      T fresh;
      f.defaultValue = f.type->toJson(&(fresh.*member));
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Takes over the fields (and actions) of a registered base type.
  template <class B>
  TypeBuilder& Base();

  TypeBuilder& Check(std::function<std::optional<FieldProblem>(const T&)> rule) {
    info_.check = [rule = std::move(rule)](const Component& c) { return rule(static_cast<const T&>(c)); };
    return *this;
  }

  TypeBuilder& Action(const char* name, void (T::*method)()) {
    info_.actions[name] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
    return *this;
  }

 private:
  TypeInfo& info_;
  const TypeRegistry& registry_;
};

class TypeRegistry {
 public:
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
    byType_[info->type] = info.get();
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
  const TypeInfo* Of(const Component& c) const { return Find(std::type_index(typeid(c))); }
  const std::vector<std::unique_ptr<TypeInfo>>& all() const { return order_; }

  // Calls "Type.Operation" on the target's component of that type.
  bool Invoke(const ActionBinding& binding) const;
  bool HasAction(const std::string& action) const;

  // Re-points the references of a cloned component into its clone.
  void Remap(Component& clone, const RefMap& map) const;

 private:
  std::map<std::type_index, const TypeInfo*> byType_;
  std::map<std::string, const TypeInfo*> byName_;
  std::vector<std::unique_ptr<TypeInfo>> order_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  const TypeInfo* base = registry_.Find(std::type_index(typeid(B)));
  if (!base) return *this;
  info_.base = base;
  for (const FieldInfo& f : base->fields) {
    FieldInfo copy = f;
    if constexpr (!std::is_abstract_v<T>) {
      T fresh;
      copy.defaultValue = f.type->toJson(f.address(static_cast<Component*>(&fresh)));
    }
    info_.fields.push_back(std::move(copy));
  }
  for (auto& [name, fn] : base->actions) info_.actions[name] = fn;
  if (base->check) info_.check = base->check;
  return *this;
}

// --- Codecs ------------------------------------------------------------------

namespace detail {
template <class V>
void NoRemap(void*, const RefMap&) {}
}  // namespace detail

template <>
struct Codec<int> {
  static FieldType Make() {
    FieldType t{FieldKind::Int, "int"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (!j.is_number_integer()) {
        ctx.Expected(path, "an integer", j);
        return false;
      }
      // A large unsigned number would wrap to a negative one in a signed read.
      if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) {
        ctx.Expected(path, "a 32-bit integer", j);
        return false;
      }
      const auto n = j.get<long long>();
      if (n < INT32_MIN || n > INT32_MAX) {
        ctx.Expected(path, "a 32-bit integer", j);
        return false;
      }
      *static_cast<int*>(v) = static_cast<int>(n);
      return true;
    };
    t.remap = detail::NoRemap<int>;
    t.toJson = [](const void* v) { return Json(*static_cast<const int*>(v)); };
    return t;
  }
};

template <>
struct Codec<float> {
  static FieldType Make() {
    FieldType t{FieldKind::Float, "float"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (!j.is_number()) {
        ctx.Expected(path, "a number", j);
        return false;
      }
      const double d = j.get<double>();
      if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max()) {
        ctx.Expected(path, "a number within the range of a float", j);
        return false;
      }
      *static_cast<float*>(v) = static_cast<float>(d);
      return true;
    };
    t.remap = detail::NoRemap<float>;
    t.toJson = [](const void* v) { return Json(*static_cast<const float*>(v)); };
    return t;
  }
};

template <>
struct Codec<bool> {
  static FieldType Make() {
    FieldType t{FieldKind::Bool, "bool"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (!j.is_boolean()) {
        ctx.Expected(path, "true or false", j);
        return false;
      }
      *static_cast<bool*>(v) = j.get<bool>();
      return true;
    };
    t.remap = detail::NoRemap<bool>;
    t.toJson = [](const void* v) { return Json(*static_cast<const bool*>(v)); };
    return t;
  }
};

template <>
struct Codec<std::string> {
  static FieldType Make() {
    FieldType t{FieldKind::String, "string"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (!j.is_string()) {
        ctx.Expected(path, "a string", j);
        return false;
      }
      *static_cast<std::string*>(v) = j.get<std::string>();
      return true;
    };
    t.remap = detail::NoRemap<std::string>;
    t.toJson = [](const void* v) { return Json(*static_cast<const std::string*>(v)); };
    return t;
  }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static FieldType Make() {
    FieldType t{FieldKind::Enum, "enum"};
    for (auto& [name, value] : EnumNames<E>::values) t.enumNames.push_back(name);
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_string()) {
        for (auto& [name, value] : EnumNames<E>::values)
          if (j.get<std::string>() == name) {
            *static_cast<E*>(v) = value;
            return true;
          }
      }
      std::string names;
      for (auto& [name, value] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
      ctx.Expected(path, "one of " + names, j);
      return false;
    };
    t.remap = detail::NoRemap<E>;
    t.toJson = [](const void* v) {
      for (auto& [name, value] : EnumNames<E>::values)
        if (value == *static_cast<const E*>(v)) return Json(name);
      return Json(static_cast<int>(*static_cast<const E*>(v)));
    };
    return t;
  }
};

namespace detail {
bool ReadFloats(const Json& j, float* out, int n, ReadContext& ctx, const std::string& path, const char* what);
}

template <>
struct Codec<Vec3> {
  static FieldType Make() {
    FieldType t{FieldKind::Vec3, "vec3"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      auto* p = static_cast<Vec3*>(v);
      float f[3] = {0, 0, 0};
      if (j.is_array() && j.size() == 2) {
        if (!detail::ReadFloats(j, f, 2, ctx, path, "[x, y] or [x, y, z]")) return false;
      } else if (!detail::ReadFloats(j, f, 3, ctx, path, "[x, y] or [x, y, z]")) {
        return false;
      }
      *p = {f[0], f[1], f[2]};
      return true;
    };
    t.remap = detail::NoRemap<Vec3>;
    t.toJson = [](const void* v) {
      auto* p = static_cast<const Vec3*>(v);
      return Json::array({p->x, p->y, p->z});
    };
    return t;
  }
};

template <>
struct Codec<Color> {
  static FieldType Make() {
    FieldType t{FieldKind::Color, "color"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      float f[4] = {1, 1, 1, 1};
      if (j.is_array() && j.size() == 3) {
        if (!detail::ReadFloats(j, f, 3, ctx, path, "[r, g, b] or [r, g, b, a]")) return false;
      } else if (!detail::ReadFloats(j, f, 4, ctx, path, "[r, g, b] or [r, g, b, a]")) {
        return false;
      }
      *static_cast<Color*>(v) = {f[0], f[1], f[2], f[3]};
      return true;
    };
    t.remap = detail::NoRemap<Color>;
    t.toJson = [](const void* v) {
      auto* c = static_cast<const Color*>(v);
      return Json::array({c->r, c->g, c->b, c->a});
    };
    return t;
  }
};

template <>
struct Codec<Ref<GameObject>> {
  static FieldType Make() {
    FieldType t{FieldKind::Object, "object"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_null()) {
        *static_cast<Ref<GameObject>*>(v) = nullptr;
        return true;
      }
      GameObject* o = ctx.ResolveObject(path, j);
      if (!o) return false;
      *static_cast<Ref<GameObject>*>(v) = Ref<GameObject>(o);
      return true;
    };
    t.remap = [](void* v, const RefMap& map) {
      auto* r = static_cast<Ref<GameObject>*>(v);
      if (GameObject* to = map.Map(r->raw())) *r = Ref<GameObject>(to);
    };
    t.toJson = [](const void*) { return Json(); };
    return t;
  }
};

template <>
struct Codec<Prefab> {
  static FieldType Make() {
    FieldType t = Codec<Ref<GameObject>>::Make();
    t.kind = FieldKind::Template;
    t.name = "template";
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_null()) {
        *static_cast<Prefab*>(v) = Prefab();
        return true;
      }
      // A scene object is no template: cloning it would copy live state.
      if (j.is_string() && j.get_ref<const std::string&>().rfind('#', 0) == 0) {
        ctx.Expected(path, "a template \"@name\"", j);
        return false;
      }
      GameObject* o = ctx.ResolveObject(path, j);
      if (!o) return false;
      *static_cast<Prefab*>(v) = Prefab(o);
      return true;
    };
    t.remap = [](void* v, const RefMap& map) {
      auto* r = static_cast<Prefab*>(v);
      if (GameObject* to = map.Map(r->raw())) *r = Prefab(to);
    };
    return t;
  }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static FieldType Make() {
    FieldType t{FieldKind::ComponentRef, "component"};
    t.component = typeid(T);
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_null()) {
        *static_cast<Ref<T>*>(v) = nullptr;
        return true;
      }
      GameObject* o = ctx.ResolveObject(path, j);
      if (!o) return false;
      T* c = o->GetComponent<T>();
      if (!c) {
        const TypeInfo* info = ctx.types().Find(std::type_index(typeid(T)));
        ctx.Fail(path, "the object " + j.dump() + " has no " + (info ? info->name : std::string("such")) + " component");
        return false;
      }
      *static_cast<Ref<T>*>(v) = Ref<T>(c);
      return true;
    };
    t.remap = [](void* v, const RefMap& map) {
      auto* r = static_cast<Ref<T>*>(v);
      if (!r->raw()) return;
      if (Component* to = map.Map(static_cast<Component*>(r->raw()))) *r = Ref<T>(static_cast<T*>(to));
    };
    t.toJson = [](const void*) { return Json(); };
    return t;
  }
};

template <>
struct Codec<SpriteRef> {
  static FieldType Make() {
    FieldType t{FieldKind::Sprite, "sprite"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_null()) {
        *static_cast<SpriteRef*>(v) = nullptr;
        return true;
      }
      auto s = ctx.LoadSprite(path, j);
      *static_cast<SpriteRef*>(v) = s;
      return s != nullptr;
    };
    t.remap = detail::NoRemap<SpriteRef>;
    t.toJson = [](const void*) { return Json(); };
    return t;
  }
};

template <>
struct Codec<AudioClipRef> {
  static FieldType Make() {
    FieldType t{FieldKind::Sound, "sound"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_null()) {
        *static_cast<AudioClipRef*>(v) = nullptr;
        return true;
      }
      auto s = ctx.LoadAudioClip(path, j);
      *static_cast<AudioClipRef*>(v) = s;
      return s != nullptr;
    };
    t.remap = detail::NoRemap<AudioClipRef>;
    t.toJson = [](const void*) { return Json(); };
    return t;
  }
};

template <>
struct Codec<MaterialRef> {
  static FieldType Make() {
    FieldType t{FieldKind::Material, "material"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_null()) {
        *static_cast<MaterialRef*>(v) = nullptr;
        return true;
      }
      auto s = ctx.LoadMaterial(path, j);
      *static_cast<MaterialRef*>(v) = s;
      return s != nullptr;
    };
    t.remap = detail::NoRemap<MaterialRef>;
    t.toJson = [](const void*) { return Json(); };
    return t;
  }
};

template <>
struct Codec<ActionBinding> {
  static FieldType Make();
};

template <class R>
struct Codec<R, std::enable_if_t<std::is_class_v<R> && requires(RecordBuilder<R>& b) { R::Describe(b); }>> {
  static FieldType Make() {
    FieldType t{FieldKind::Record, "record"};
    RecordBuilder<R> b(t.recordFields);
    R::Describe(b);
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      const FieldType& self = TypeOf<R>();
      if (!j.is_object()) {
        ctx.Expected(path, "an object", j);
        return false;
      }
      bool ok = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* field = nullptr;
        for (auto& f : self.recordFields)
          if (f.name == it.key()) field = &f;
        if (!field) {
          ctx.Fail(path + "." + it.key(), "unknown field \"" + it.key() + "\"");
          ok = false;
          continue;
        }
        ok = field->type->read(it.value(), field->address(v), ctx, path + "." + it.key()) && ok;
      }
      return ok;
    };
    t.remap = [](void* v, const RefMap& map) {
      for (auto& f : TypeOf<R>().recordFields) f.type->remap(f.address(v), map);
    };
    t.toJson = [](const void* v) {
      Json out = Json::object();
      for (auto& f : TypeOf<R>().recordFields) out[f.name] = f.type->toJson(f.address(const_cast<void*>(v)));
      return out;
    };
    return t;
  }
};

template <class E>
struct Codec<std::vector<E>> {
  static FieldType Make() {
    FieldType t{FieldKind::List, "list"};
    t.element = &TypeOf<E>();
    t.name = "list of " + t.element->name;
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (!j.is_array()) {
        ctx.Expected(path, "a list", j);
        return false;
      }
      auto& out = *static_cast<std::vector<E>*>(v);
      out.clear();
      out.resize(j.size());
      bool ok = true;
      for (size_t i = 0; i < j.size(); ++i)
        ok = TypeOf<E>().read(j[i], &out[i], ctx, path + "[" + std::to_string(i) + "]") && ok;
      return ok;
    };
    t.remap = [](void* v, const RefMap& map) {
      for (auto& e : *static_cast<std::vector<E>*>(v)) TypeOf<E>().remap(&e, map);
    };
    t.toJson = [](const void* v) {
      Json out = Json::array();
      for (auto& e : *static_cast<const std::vector<E>*>(v)) out.push_back(TypeOf<E>().toJson(&e));
      return out;
    };
    return t;
  }
};

}  // namespace m3
