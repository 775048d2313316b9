#pragma once
// The two documents made from the field registry: a JSON Schema of scene
// files (for a designer's editor, which then checks and completes level files
// while they are typed) and the Markdown reference of every component type.
#include <string>

#include <nlohmann/json.hpp>

namespace m3 {

class TypeRegistry;

nlohmann::ordered_json SceneSchema(const TypeRegistry& types);
std::string ComponentReference(const TypeRegistry& types);

}  // namespace m3
