#pragma once
// The scenes an engine can load, by name, and the one that is loaded.
//
// A load ends the scene before it whole (its routines, objects, effects,
// pointer state and pause) and then builds the new one; the engine's frame
// runs a load that was asked for during the frame at its end (Engine.h).
#include <functional>
#include <map>
#include <string>

#include "platform/core/Result.h"

namespace m3 {

class Engine;

// Builds a scene into the engine. Answers one line when the scene cannot be
// built; it must then have built nothing.
using SceneBuilder = std::function<Result<>(Engine&)>;

class Scenes {
 public:
  Scenes(const Scenes&) = delete;
  Scenes& operator=(const Scenes&) = delete;

  void Register(const std::string& name, SceneBuilder builder);
  bool Has(const std::string& name) const { return builders_.count(name) != 0; }
  // Unloads the current scene and builds the named one now. A scene that
  // does not build is logged as an error too, and leaves no scene loaded.
  Result<> LoadNow(const std::string& name);
  // Asks for a load at the end of this frame.
  void Load(const std::string& name) { pending_ = name; }
  // The name of the loaded scene; empty when none is.
  const std::string& active() const { return active_; }
  // Ends every routine and destroys every scene object and template now.
  void Unload();

 private:
  friend class Engine;
  explicit Scenes(Engine& engine) : engine_(engine) {}
  // The frame's last step: the load asked for during it, if any.
  void LoadPending();
  bool HasPending() const { return !pending_.empty(); }

  Engine& engine_;
  std::map<std::string, SceneBuilder> builders_;
  std::string active_;
  std::string pending_;
};

}  // namespace m3
