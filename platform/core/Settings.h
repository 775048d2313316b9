#pragma once
// The player's settings: what the game may do on the device. They outlive
// scenes (a reload keeps them) and are kept with the player's progress by
// whatever store the program hands the engine.
#include <nlohmann/json_fwd.hpp>

namespace m3 {

struct Settings {
  bool sound = true;    // Sound effects.
  bool music = true;
  bool haptics = true;  // Vibration, where the device has it.
  // Shakes, squashes and bounces left out (the browser or the system may
  // ask for it before the player does).
  bool reduceMotion = false;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The kept form, an object of booleans: {"sound": true, "music": false, ...}.
// Reading takes what it understands and keeps the defaults for the rest, so
// a save from an older or newer game still gives usable settings (and a
// browser that asks for reduced motion still gets it from an older save).
nlohmann::json SettingsToJson(const Settings& settings);
Settings SettingsFromJson(const nlohmann::json& json, Settings defaults = {});

// Where settings live between launches (the save file on desktop, browser
// storage on the web). Load answers false when nothing was kept; the engine
// then keeps its defaults.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual bool Load(Settings& out) = 0;
  virtual void Save(const Settings& settings) = 0;
};

// Vibration, where the platform has it; elsewhere nobody is handed in and the
// engine does nothing.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Vibrate(int milliseconds) = 0;
};

}  // namespace m3
