/*
 * Turns the settings into a JSON object and back, each key on its own.
 */
#include "platform/core/Settings.h"

#include <nlohmann/json.hpp>

namespace m3 {

nlohmann::json SettingsToJson(const Settings& s) {
  return {{"sound", s.sound}, {"music", s.music}, {"haptics", s.haptics}, {"reduceMotion", s.reduceMotion}};
}

Settings SettingsFromJson(const nlohmann::json& json, Settings defaults) {
  Settings s = defaults;
  if (!json.is_object()) return s;
  // A missing key or a value that is not a boolean, such as 1, keeps the default: {"music": false}
  // changes music alone.
  auto read = [&](const char* key, bool& field) {
    if (auto it = json.find(key); it != json.end() && it->is_boolean()) field = it->get<bool>();
  };
  read("sound", s.sound);
  read("music", s.music);
  read("haptics", s.haptics);
  read("reduceMotion", s.reduceMotion);
  return s;
}

}  // namespace m3
