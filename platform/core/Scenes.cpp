/*
 * Keeps scene builders by name and swaps the running scene: the old one ends before the new one is
 * built, and a build that fails is torn down again.
 */
#include "platform/core/Scenes.h"

#include "platform/core/Engine.h"

namespace m3 {

void Scenes::Register(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

void Scenes::Unload() { engine_.EndScene(); }

Result<> Scenes::LoadNow(const std::string& name) {
  const Engine::Running running(&engine_);
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    const std::string message = "No scene is registered under the name \"" + name + "\"";
    engine_.log().Error(message);
    return Error{message};
  }
  // The name was looked up first, so an unknown one leaves the current scene running.
  Unload();
  active_ = name;
  World& world = engine_.world();
  world.SetBuilding(true);
  Result<> built = it->second(engine_);
  world.SetBuilding(false);
  if (!built) {
    Unload();
    active_.clear();
    engine_.log().Error(built.error());
    return built;
  }
  world.CreateScene();
  engine_.events().Publish(SceneLoaded{engine_});
  return {};
}

void Scenes::LoadPending() {
  if (pending_.empty()) return;
  // Emptied before the load, so a load asked for while this one builds stays pending.
  const std::string name = std::move(pending_);
  pending_.clear();
  (void)LoadNow(name);  // A failure is in the log.
}

}  // namespace m3
