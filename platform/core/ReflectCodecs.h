/*
 * Each codec fills a FieldType with plain function pointers that work on a void* to the value.
 * Registration drives it: a builder's Field asks TypeOf for the member's description, which runs
 * the codec's Make once, and records and lists ask TypeOf again for their parts. Reading later
 * follows the same nesting, extending the JSON path at each level so that an error names the exact
 * value. A read returns false on failure, and the null, list and record cases are decided inside
 * the codecs, not by their callers.
 */
#pragma once
// The codecs of the field registry: how each value type is read from scene
// data, written back (defaults, the schema) and re-pointed in a clone, and
// the builders' Field, Base and Check that make them. The code that registers
// types, the scene loader and the schema writer include this; everything else
// sees only Reflect.h.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Reflect.h"

namespace m3 {

// What a component's own check found wrong once all its fields were read:
// the path below the component ("startingTiles[2].x", empty for the
// component itself), what was expected, and what was found.
struct FieldProblem {
  std::string path;
  std::string expected;
  Json found;
  std::string foundText;  // In place of a description of `found`, when set.
};

// The description is made at first use and then stays at one address until the program ends, so
// FieldInfo and list types can keep bare pointers to it. A record must not contain itself, even
// through a list: Make would enter this same initialisation again before it had finished.
template <class V>
const FieldType& TypeOf() {
  static const FieldType type = Codec<V>::Make();
  return type;
}

template <class R>
template <class V>
RecordBuilder<R>& RecordBuilder<R>::Field(const char* name, V R::*member, const char* doc, FieldRange range) {
  FieldInfo f;
  f.name = name;
  f.doc = doc;
  f.range = range;
  f.type = &TypeOf<V>();
  // The owner must be a void* made from an R*, because it is cast straight back to that type.
  f.address = [member](void* owner) -> void* { return &(static_cast<R*>(owner)->*member); };
  // The default is read from a newly made record, so R needs a default constructor, and its member
  // initialisers are what the docs show.
  R fresh{};
  f.defaultValue = std::make_shared<const Json>(f.type->toJson(&(fresh.*member)));
  fields_.push_back(std::move(f));
  return *this;
}

template <class T>
template <class V, class Owner>
TypeBuilder<T>& TypeBuilder<T>::Field(const char* name, V Owner::*member, const char* doc, FieldRange range) {
  static_assert(std::is_base_of_v<Owner, T>);
  FieldInfo f;
  f.name = name;
  f.doc = doc;
  f.range = range;
  f.type = &TypeOf<V>();
  // The void* must have been made from a Component*, not from a T*. The casts go back down to T
  // and then up to the class that declares the member, which keeps the address right when a base
  // does not sit at the start of the object.
  f.address = [member](void* owner) -> void* {
    return &(static_cast<Owner*>(static_cast<T*>(static_cast<Component*>(owner)))->*member);
  };
  // An abstract type cannot be made, so its default stays null until a concrete type takes the
  // field over through Base.
  if constexpr (!std::is_abstract_v<T>) {
    // A whole component is constructed for each field registered, so its default constructor has
    // to work for an object made on its own.
    T fresh;
    f.defaultValue = std::make_shared<const Json>(f.type->toJson(&(fresh.*member)));
  }
  info_.fields.push_back(std::move(f));
  return *this;
}

// Call this before the type's own Field, Action and Check. Fields are appended, so a later call
// would put inherited ones last, and it would overwrite actions of the same name and the type's
// own check.
template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  const TypeInfo* base = registry_.Find(std::type_index(typeid(B)));
  // The base must have been added to the registry earlier; otherwise nothing is taken over and no
  // error is raised.
  if (!base) return *this;
  info_.base = base;
  for (const FieldInfo& f : base->fields) {
    FieldInfo copy = f;
    // The derived constructor may set an inherited member differently, so the default is read
    // again from a T. The base's address function still fits, since it starts from a Component*.
    if constexpr (!std::is_abstract_v<T>) {
      T fresh;
      copy.defaultValue = std::make_shared<const Json>(f.type->toJson(f.address(static_cast<Component*>(&fresh))));
    }
    info_.fields.push_back(std::move(copy));
  }
  for (auto& [name, fn] : base->actions) info_.actions[name] = fn;
  if (base->check) info_.check = base->check;
  return *this;
}

// A type holds one rule. A further call replaces the earlier one, including a rule taken over from
// the base, and does not add to it.
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Check(std::function<std::optional<FieldProblem>(const T&)> rule) {
  info_.check = [rule = std::move(rule)](const Component& c) { return rule(static_cast<const T&>(c)); };
  return *this;
}

namespace detail {
// Records, lists and the registry call remap without testing for null, so types without references
// need a function that does nothing.
template <class V>
void NoRemap(void*, const RefMap&) {}
}  // namespace detail

template <>
struct Codec<int> {
  static FieldType Make() {
    FieldType t{FieldKind::Int, "int"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      // A number written with a fraction part, such as 3.0, is stored as a float by the JSON
      // library and is refused here.
      if (!j.is_number_integer()) {
        ctx.Expected(path, "an integer", j);
        return false;
      }
      // A large unsigned number would wrap to a negative one in a signed read.
      if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) {
        ctx.Expected(path, "a 32-bit integer", j);
        return false;
      }
      // Unsigned values are at most 2147483647 by now. Without the test above,
      // 18446744073709551615 would turn into -1 here and pass the range check below.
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
      // Whole numbers are accepted as well, so 2 reads as 2.0.
      if (!j.is_number()) {
        ctx.Expected(path, "a number", j);
        return false;
      }
      // The value is held as a double until its size is known: 1e39 is refused here, while
      // converting it to a float first would be undefined.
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
      // Nothing is converted: 0, 1 and "true" are all errors.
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
    // The names keep the order of the EnumNames table, which is also the order in the error
    // message.
    for (auto& [name, value] : EnumNames<E>::values) t.enumNames.push_back(name);
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (j.is_string()) {
        // The text must match a name exactly, letter case included.
        for (auto& [name, value] : EnumNames<E>::values)
          if (j.get<std::string>() == name) {
            *static_cast<E*>(v) = value;
            return true;
          }
      }
      // Both an unknown name and a value that is no string end here, so either error lists the
      // permitted names.
      std::string names;
      for (auto& [name, value] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
      ctx.Expected(path, "one of " + names, j);
      return false;
    };
    t.remap = detail::NoRemap<E>;
    // If two names share a value, the first in the table is written. A value without a name is
    // written as its number.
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
struct Codec<Vec2> {
  static FieldType Make();
};

template <>
struct Codec<Vec3> {
  static FieldType Make() {
    FieldType t{FieldKind::Vec3, "vec3"};
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      auto* p = static_cast<Vec3*>(v);
      // Numbers go into a scratch array first, so a failed read leaves the field as it was. With
      // two numbers z stays 0: [4, 5] gives (4, 5, 0).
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
      // Alpha starts at 1, so [1, 0, 0] gives an opaque red. Values are not clamped to 0 to 1
      // here.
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
      // An explicit null is valid and clears the reference, whatever the field held before.
      if (j.is_null()) {
        *static_cast<Ref<GameObject>*>(v) = nullptr;
        return true;
      }
      GameObject* o = ctx.ResolveObject(path, j);
      // No message is added here, so ResolveObject has to report why it found nothing.
      if (!o) return false;
      *static_cast<Ref<GameObject>*>(v) = Ref<GameObject>(o);
      return true;
    };
    // A reference to an object outside the cloned tree is not in the map and stays as it is, so
    // the clone shares it with the original.
    t.remap = [](void* v, const RefMap& map) {
      auto* r = static_cast<Ref<GameObject>*>(v);
      if (GameObject* to = map.Map(r->raw())) *r = Ref<GameObject>(to);
    };
    // A reference has no text form here, so its default is written as null.
    t.toJson = [](const void*) { return Json(); };
    return t;
  }
};

template <>
struct Codec<Prefab> {
  static FieldType Make() {
    // Starts from the object codec and keeps its toJson, which ignores the value. The read and
    // remap functions are replaced because their casts must name the field's real type, Prefab.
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
      // Text that starts with "#" has been refused by now, so "#board" is an error while "@board"
      // goes on to the resolver.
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

// Scene data names the object, and the field's C++ type picks the component on it. Any T derived
// from Component uses this codec.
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
        // The type is looked up while reading, not while registering, so a component may refer to
        // a type that is added later. An unregistered type is called "such" in the message.
        const TypeInfo* info = ctx.types().Find(std::type_index(typeid(T)));
        ctx.Fail(path, "the object " + j.dump() + " has no " + (info ? info->name : std::string("such")) + " component");
        return false;
      }
      *static_cast<Ref<T>*>(v) = Ref<T>(c);
      return true;
    };
    t.remap = [](void* v, const RefMap& map) {
      auto* r = static_cast<Ref<T>*>(v);
      // The map's look-up dereferences the component it is given, so an empty reference has to
      // stop here.
      if (!r->raw()) return;
      // The cast is valid as long as the copy holds a component of the same type at the same
      // position as the original.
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
    // Assets are no part of the object tree, so a clone goes on using the same sprite.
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
      // As with sprites, a failed load leaves the field null and adds no message here.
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
      // A failed load stores null and returns false; only an explicit null in the data counts as a
      // valid empty material.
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

// Chosen for a class whose static Describe accepts its RecordBuilder; other classes need a codec
// of their own.
template <class R>
struct Codec<R, std::enable_if_t<std::is_class_v<R> && requires(RecordBuilder<R>& b) { R::Describe(b); }>> {
  static FieldType Make() {
    FieldType t{FieldKind::Record, "record"};
    // The builder writes straight into t.recordFields and is used only while Make runs.
    RecordBuilder<R> b(t.recordFields);
    R::Describe(b);
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      // A function pointer cannot carry captures, so the reader fetches its own description. By
      // the time it runs, TypeOf has finished building it.
      const FieldType& self = TypeOf<R>();
      if (!j.is_object()) {
        ctx.Expected(path, "an object", j);
        return false;
      }
      // Reading goes on after an error, so one pass reports every bad field. Only keys present in
      // the data are visited; a field left out keeps the value it already had.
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
        // The read stands left of &&, so it runs even when ok is already false. Ranges are not
        // checked here.
        ok = field->type->read(it.value(), field->address(v), ctx, path + "." + it.key()) && ok;
      }
      return ok;
    };
    t.remap = [](void* v, const RefMap& map) {
      // Every field is visited, so references in nested records and lists are reached through
      // their own remap functions.
      for (auto& f : TypeOf<R>().recordFields) f.type->remap(f.address(v), map);
    };
    t.toJson = [](const void* v) {
      Json out = Json::object();
      // The address function takes a non-const owner, hence the cast; toJson only reads through
      // the result.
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
    // Names nest with the types, so a list of lists of int is called "list of list of int".
    t.name = "list of " + t.element->name;
    t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
      if (!j.is_array()) {
        ctx.Expected(path, "a list", j);
        return false;
      }
      auto& out = *static_cast<std::vector<E>*>(v);
      // Clearing before resizing makes every element new. Without it, a record that omits a field
      // would keep the value from the list's old contents.
      out.clear();
      out.resize(j.size());
      // A bad element does not stop the loop: with three elements and an error in [1], [2] is
      // still read and the result is false. The list keeps its full length.
      bool ok = true;
      for (size_t i = 0; i < j.size(); ++i)
        ok = TypeOf<E>().read(j[i], &out[i], ctx, path + "[" + std::to_string(i) + "]") && ok;
      return ok;
    };
    t.remap = [](void* v, const RefMap& map) {
      // Elements are changed in place by reference; a copy would leave the clone's list pointing
      // at the originals.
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
