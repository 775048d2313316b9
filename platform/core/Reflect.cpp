/*
 * Words JSON values for error messages, reads action bindings, calls operations by name and
 * re-points references after a clone. For a cloned component the registry walks just the fields
 * that may hold a reference, and each field's remap function looks its target up in the map from
 * originals to copies. An action name is split at its first dot both when a binding is read and
 * when it is invoked.
 */
#include "platform/core/ReflectCodecs.h"

#include <algorithm>
#include <functional>

#include "platform/core/FileSource.h"

namespace m3 {

std::string ReadContext::Describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "the string " + QuotedName(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

// Up to 16 pairs are scanned in order; larger maps use a binary search over a sorted copy. That
// copy is rebuilt when the number of pairs differs, so add pairs rather than replacing one in
// place between look-ups.
GameObject* RefMap::Map(const GameObject* old) const {
  if (objects.size() <= 16) {
    for (auto& [from, to] : objects)
      if (from == old) return to;
    return nullptr;
  }
  if (sorted_.size() != objects.size()) {
    sorted_ = objects;
    // std::less gives a total order even for pointers into unrelated allocations, which a plain <
    // does not promise. The search below must use the same order.
    std::sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
  }
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), old,
                             [](const auto& entry, const GameObject* o) { return std::less<>()(entry.first, o); });
  return it != sorted_.end() && it->first == old ? it->second : nullptr;
}

// Finds the copy by position: the third component of the original gives the third of the copied
// object, so both lists must keep the same order. `old` is dereferenced at once and must not be
// null.
Component* RefMap::Map(const Component* old) const {
  const GameObject* from = &old->gameObject();
  GameObject* to = Map(from);
  if (!to) return nullptr;
  const auto& a = from->components();
  const auto& b = to->components();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].get() == old) return b[i].get();
  return nullptr;
}

namespace detail {
// Needs exactly n numbers. Those before a bad element are already stored when it returns false, so
// callers pass a scratch array.
bool ReadFloats(const Json& j, float* out, int n, ReadContext& ctx, const std::string& path, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ctx.Expected(path, what, j);
    return false;
  }
  for (int i = 0; i < n; ++i)
    if (!TypeOf<float>().read(j[i], &out[i], ctx, path + "[" + std::to_string(i) + "]")) return false;
  return true;
}
}  // namespace detail

FieldType Codec<ActionBinding>::Make() {
  FieldType t{FieldKind::Action, "action"};
  t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
    if (!j.is_object() || !j.contains("target") || !j.contains("action") || !j["action"].is_string()) {
      ctx.Expected(path, "{\"target\": \"#id\", \"action\": \"Type.Operation\"}", j);
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "target" && it.key() != "action") {
        ctx.Fail(path + "." + it.key(), "unknown field \"" + it.key() + "\"");
        return false;
      }
    auto* b = static_cast<ActionBinding*>(v);
    b->action = j["action"].get<std::string>();
    if (!ctx.types().HasAction(b->action)) {
      ctx.Fail(path + ".action", "unknown action \"" + b->action + "\"");
      return false;
    }
    GameObject* target = ctx.ResolveObject(path + ".target", j["target"]);
    if (!target) return false;
    // A target without the operation's component would make the control do
    // nothing, silently.
    const std::string typeName = b->action.substr(0, b->action.find('.'));
    // For "GameManager.BeginGame" typeName is "GameManager", and findOn looks for that component
    // on the target.
    if (const TypeInfo* info = ctx.types().Find(typeName); info && !info->findOn(*target)) {
      ctx.Fail(path + ".target", "the object " + j["target"].dump() + " has no " + typeName + " component");
      return false;
    }
    b->target = Ref<GameObject>(target);
    return true;
  };
  t.remap = [](void* v, const RefMap& map) {
    auto* b = static_cast<ActionBinding*>(v);
    // A target outside the cloned tree has no entry in the map, and the binding keeps pointing at
    // it.
    if (GameObject* to = map.Map(b->target.raw())) b->target = Ref<GameObject>(to);
  };
  t.toJson = [](const void*) { return Json(); };
  return t;
}

bool TypeRegistry::HasAction(const std::string& action) const {
  const auto dot = action.find('.');
  if (dot == std::string::npos) return false;
  const TypeInfo* info = Find(action.substr(0, dot));
  return info && info->actions.count(action.substr(dot + 1)) != 0;
}

// Answers true just when the operation was really called; a missing target, dot, type, operation
// or component gives false.
bool TypeRegistry::Invoke(const ActionBinding& binding) const {
  GameObject* target = binding.target.get();
  const auto dot = binding.action.find('.');
  if (!target || dot == std::string::npos) return false;
  const TypeInfo* info = Find(binding.action.substr(0, dot));
  if (!info) return false;
  auto it = info->actions.find(binding.action.substr(dot + 1));
  if (it == info->actions.end()) return false;
  Component* c = info->findOn(*target);
  if (!c) return false;
  it->second(*c);
  return true;
}

// Looks through lists and records, so a list of records with one object field counts. An element
// or field without a type counts too, which costs a needless visit rather than a missed reference.
bool TypeRegistry::MayHoldReferences(const FieldType& type) {
  switch (type.kind) {
    case FieldKind::Object:
    case FieldKind::Template:
    case FieldKind::ComponentRef:
    case FieldKind::Action: return true;
    case FieldKind::List: return !type.element || MayHoldReferences(*type.element);
    case FieldKind::Record:
      for (const FieldInfo& f : type.recordFields)
        if (!f.type || MayHoldReferences(*f.type)) return true;
      return false;
    default: return false;
  }
}

void TypeRegistry::Remap(Component& clone, const RefMap& map) const {
  const TypeInfo* info = Of(clone);
  if (!info) return;
  for (const FieldInfo* f : info->referenceFields) f->type->remap(f->address(&clone), map);
}

}  // namespace m3
