#include "platform/core/SceneSchema.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/ReflectCodecs.h"

namespace m3 {

using OJson = nlohmann::ordered_json;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Field values are floats held in doubles: 0.1f reads 0.10000000149011612.
// The shortest decimal that gives the same float back reads as written.
double ShortestFloat(double d) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, d);
    const double back = std::strtod(text, nullptr);
    if (static_cast<float>(back) == static_cast<float>(d)) return back;
  }
  return d;
}

OJson Tidy(const Json& value) {
  if (value.is_number_float()) return ShortestFloat(value.get<double>());
  if (value.is_array()) {
    OJson out = OJson::array();
    for (auto& v : value) out.push_back(Tidy(v));
    return out;
  }
  if (value.is_object()) {
    OJson out = OJson::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = Tidy(it.value());
    return out;
  }
  return OJson(value);
}

std::string NumberText(double d) {
  if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char text[32];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, d);
    if (std::strtod(text, nullptr) == d) break;
  }
  return text;
}

OJson Numbers(size_t least, size_t most) {
  return OJson{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", least}, {"maxItems", most}};
}

OJson Asset(const char* what) { return OJson{{"type", {"string", "null"}}, {"description", what}}; }

std::vector<std::string> AllActions(const TypeRegistry& types) {
  std::vector<std::string> out;
  for (auto& info : types.all())
    for (auto& [name, fn] : info->actions) out.push_back(info->name + "." + name);
  return out;
}

OJson ValueSchema(const FieldType& type, const FieldRange& range, const TypeRegistry& types);

OJson FieldSchema(const FieldInfo& f, const TypeRegistry& types) {
  OJson s = ValueSchema(*f.type, f.range, types);
  if (!f.doc.empty()) s["description"] = f.doc;
  if (f.defaultValue && !f.defaultValue->is_null()) s["default"] = Tidy(*f.defaultValue);
  return s;
}

OJson ValueSchema(const FieldType& type, const FieldRange& range, const TypeRegistry& types) {
  switch (type.kind) {
    case FieldKind::Int: {
      OJson s{{"type", "integer"}};
      s["minimum"] = range.min > INT32_MIN ? range.min : INT32_MIN;
      s["maximum"] = range.max < INT32_MAX ? range.max : INT32_MAX;
      return s;
    }
    case FieldKind::Float: {
      OJson s{{"type", "number"}};
      if (range.min > -kInfinity) s["minimum"] = range.min;
      if (range.max < kInfinity) s["maximum"] = range.max;
      return s;
    }
    case FieldKind::Bool: return {{"type", "boolean"}};
    case FieldKind::String: return {{"type", "string"}};
    case FieldKind::Enum: return {{"enum", type.enumNames}};
    case FieldKind::Vec2: return Numbers(2, 2);
    case FieldKind::Vec3: return Numbers(2, 3);
    case FieldKind::Color: return Numbers(3, 4);
    case FieldKind::Object:
    case FieldKind::Template:
    case FieldKind::ComponentRef: return {{"$ref", "#/definitions/reference"}};
    case FieldKind::Sprite: return Asset("Path of a PNG picture, relative to the levels folder.");
    case FieldKind::Material: return Asset("Path of a PNG picture, relative to the levels folder.");
    case FieldKind::Sound: return Asset("Path of a WAV sound, relative to the levels folder.");
    case FieldKind::Action: {
      const std::vector<std::string> actions = AllActions(types);
      const OJson action = actions.empty() ? OJson{{"type", "string"}, {"pattern", "^[^.]+[.][^.]+$"}} : OJson{{"enum", actions}};
      return {{"type", "object"},
              {"properties", {{"target", {{"$ref", "#/definitions/reference"}}}, {"action", action}}},
              {"required", {"target", "action"}},
              {"additionalProperties", false}};
    }
    case FieldKind::Record: {
      OJson properties = OJson::object();
      for (const FieldInfo& f : type.recordFields) properties[f.name] = FieldSchema(f, types);
      return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
    }
    case FieldKind::List: return {{"type", "array"}, {"items", ValueSchema(*type.element, range, types)}};
  }
  return OJson::object();
}

}  // namespace

OJson SceneSchema(const TypeRegistry& types) {
  OJson definitions = OJson::object();
  definitions["reference"] = {
      {"description", "\"#id\" names an object of the same scene or template; \"@id\" names a template; null, none."},
      {"type", {"string", "null"}},
      {"pattern", "^[#@].+"}};
  definitions["object"] = {
      {"type", "object"},
      {"properties",
       {{"id", {{"type", "string"}, {"minLength", 1}, {"description", "Names the object for references; unique in its scene or template."}}},
        {"name", {{"type", "string"}, {"description", "Default: the id, else \"GameObject\"."}}},
        {"tag", {{"type", "string"}, {"default", ""}}},
        {"active", {{"type", "boolean"}, {"default", true}}},
        {"position", {{"allOf", {Numbers(2, 3)}}, {"description", "Relative to the parent: [x, y] or [x, y, z]."}}},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}},
        {"template", {{"type", "string"}, {"pattern", "^@.+"},
                      {"description", "A scene object only: takes in a copy of this template (\"@id\"); the object's "
                                      "own keys change the template's top object."}}},
        {"overrides", {{"type", "object"},
                       {"description", "With \"template\": changes to the template's objects, by their ids."},
                       {"additionalProperties", {{"$ref", "#/definitions/override"}}}}}}},
      {"additionalProperties", false}};
  definitions["override"] = {
      {"type", "object"},
      {"properties",
       {{"name", {{"type", "string"}}},
        {"tag", {{"type", "string"}}},
        {"active", {{"type", "boolean"}}},
        {"position", {{"allOf", {Numbers(2, 3)}}}},
        {"components", {{"type", "array"},
                        {"description", "A component of a type the object has changes the fields given; one of a new type is added."},
                        {"items", {{"$ref", "#/definitions/component"}}}}},
        {"children", {{"type", "array"}, {"description", "Objects added under this one."},
                      {"items", {{"$ref", "#/definitions/object"}}}}}}},
      {"additionalProperties", false}};

  OJson typeNames = OJson::array();
  OJson cases = OJson::array();
  for (auto& info : types.all()) {
    if (!info->make) continue;
    typeNames.push_back(info->name);
    OJson properties = OJson::object();
    properties["type"] = {{"const", info->name}};
    properties["enabled"] = {{"type", "boolean"}, {"default", true}};
    for (const FieldInfo& f : info->fields) properties[f.name] = FieldSchema(f, types);
    const std::string key = "component." + info->name;
    definitions[key] = {
        {"description", info->doc}, {"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
    cases.push_back({{"if", {{"properties", {{"type", {{"const", info->name}}}}}, {"required", {"type"}}}},
                     {"then", {{"$ref", "#/definitions/" + key}}}});
  }
  definitions["component"] = {{"type", "object"},
                              {"required", {"type"}},
                              {"properties", {{"type", {{"enum", typeNames}}}}},
                              {"allOf", cases}};

  OJson schema;
  schema["$schema"] = "http://json-schema.org/draft-07/schema#";
  schema["title"] = "Match-3 scene file";
  schema["description"] =
      "A level (name, include, templates, objects) or a file of templates that levels include (include, templates).";
  schema["type"] = "object";
  schema["properties"] = {
      {"$schema", {{"type", "string"}}},
      {"name", {{"type", "string"}, {"minLength", 1}, {"description", "The scene's name; default: the file's stem."}}},
      {"standalone", {{"type", "boolean"},
                      {"description", "false for a scene that is not a level to play on its own (the campaign's "
                                      "map); default true when the file has objects: the scene must be able to begin."}}},
      {"include", {{"type", "array"}, {"items", {{"type", "string"}, {"minLength", 1}}},
                   {"description", "Files of templates, relative to the levels folder."}}},
      {"templates", {{"type", "array"}, {"items", {{"allOf", {{{"$ref", "#/definitions/object"}}}}, {"required", {"id"}}}}}},
      {"objects", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}}};
  schema["additionalProperties"] = false;
  schema["definitions"] = definitions;
  return schema;
}

// --- Markdown reference --------------------------------------------------------

namespace {

std::string Cell(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string Bounds(const FieldRange& r) {
  const auto number = NumberText;
  if (!r.bounded()) return "";
  if (r.min > -kInfinity && r.max < kInfinity) return ", " + number(r.min) + " to " + number(r.max);
  if (r.min > -kInfinity) return ", at least " + number(r.min);
  return ", at most " + number(r.max);
}

std::string TypeText(const FieldType& type, const TypeRegistry& types) {
  switch (type.kind) {
    case FieldKind::Int: return "integer";
    case FieldKind::Float: return "number";
    case FieldKind::Bool: return "true or false";
    case FieldKind::String: return "text";
    case FieldKind::Enum: {
      std::string s = "one of ";
      for (size_t i = 0; i < type.enumNames.size(); ++i) s += (i ? ", " : "") + ("`" + type.enumNames[i] + "`");
      return s;
    }
    case FieldKind::Vec2: return "[x, y]";
    case FieldKind::Vec3: return "[x, y] or [x, y, z]";
    case FieldKind::Color: return "colour [r, g, b] or [r, g, b, a]";
    case FieldKind::Object: return "object (\"#id\")";
    case FieldKind::Template: return "template (\"@id\")";
    case FieldKind::ComponentRef: {
      const TypeInfo* info = types.Find(type.component);
      return "object with a " + (info ? info->name : std::string("matching")) + " component (\"#id\")";
    }
    case FieldKind::Sprite: return "picture (PNG path)";
    case FieldKind::Material: return "material (PNG path)";
    case FieldKind::Sound: return "sound (WAV path)";
    case FieldKind::Action: return "action {\"target\": \"#id\", \"action\": \"Type.Operation\"}";
    case FieldKind::Record: {
      std::string s = "{";
      for (size_t i = 0; i < type.recordFields.size(); ++i)
        s += (i ? ", " : "") + type.recordFields[i].name + ": " + TypeText(*type.recordFields[i].type, types);
      return s + "}";
    }
    case FieldKind::List: return "list of " + TypeText(*type.element, types);
  }
  return type.name;
}

std::string ValueText(const Json& value) {
  if (value.is_number_float()) return NumberText(ShortestFloat(value.get<double>()));
  if (value.is_number()) return value.dump();
  if (value.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < value.size(); ++i) s += (i ? ", " : "") + ValueText(value[i]);
    return s + "]";
  }
  if (value.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it, first = false)
      s += (first ? "" : ", ") + Json(it.key()).dump() + ": " + ValueText(it.value());
    return s + "}";
  }
  return value.dump();
}

std::string DefaultText(const Json& value) {
  if (value.is_null()) return "none";
  if (value.is_array() && value.empty()) return "empty";
  std::string out = "`";
  out += ValueText(value);
  out += '`';
  return out;
}

}  // namespace

std::string ComponentReference(const TypeRegistry& types) {
  std::string md =
      "# Component reference\n\n"
      "Every component type that scene files can use, with its fields. Made by `match3-sim reference` from the\n"
      "types registered in the code; do not edit by hand. Every component also takes `\"enabled\"` (true or\n"
      "false, default true).\n";
  for (auto& info : types.all()) {
    md += "\n## " + info->name + "\n\n" + (info->doc.empty() ? "" : info->doc + "\n\n");
    if (!info->make) md += "A base type: not placed on objects itself.\n\n";
    if (info->base) md += "Has every field of " + info->base->name + ".\n\n";
    if (info->fields.empty()) {
      md += "No fields.\n";
    } else {
      md += "| Field | Type | Default | Description |\n|---|---|---|---|\n";
      for (const FieldInfo& f : info->fields)
        md += "| `" + f.name + "` | " + Cell(TypeText(*f.type, types) + Bounds(f.range)) + " | " +
              Cell(DefaultText(f.defaultValue ? *f.defaultValue : Json())) + " | " + Cell(f.doc) + " |\n";
    }
    if (!info->actions.empty()) {
      md += "\nActions for buttons:";
      bool first = true;
      for (auto& [name, fn] : info->actions) {
        md += std::string(first ? " " : ", ") + "`" + info->name + "." + name + "`";
        first = false;
      }
      md += "\n";
    }
  }
  return md;
}

}  // namespace m3
