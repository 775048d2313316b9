#pragma once
// The set-up most tests share: one engine that knows the game's component
// types, stepped by the headless back end at its fixed frame time, which also
// records every sound. Tests build their scene on it in code, or load a level
// file from levels/ through the same file source the programs use.
//
// HeadlessGame is for tests that make one (or several) as a local value;
// GameTest is the same as a gtest fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/Types.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Widgets.h"
#include "platform/files/FolderSource.h"
#include "platform/headless/Headless.h"

namespace m3::test {

class HeadlessGame {
  // Declared before the engine: a library outlives the engines it loaded into.
  std::unique_ptr<LevelLibrary> library_;

 public:
  Engine engine;
  HeadlessRunner run{engine};
  float step = run.dt();  // The frame time of RunUntil; a test may vary it.

  HeadlessGame() { engine.SetTypes(&GameTypes()); }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // A new object of that name with one component.
  template <class T>
  T* Add(const std::string& name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(name, parent)->AddComponent<T>();
  }

  // The levels folder of the repository, read as the programs read it.
  LevelLibrary& library() {
    if (!library_)
      library_ = std::make_unique<LevelLibrary>(
          FolderSource::Open(std::filesystem::path(MATCH3_SOURCE_DIR) / "levels"), GameTypes());
    return *library_;
  }
  // Loads a level file (a path below levels/) now.
  Result<> LoadLevel(const std::string& file) { return library().Load(engine, file); }

  // Runs frames until the condition holds; false once `maxSeconds` of game
  // time have passed without it.
  template <class F>
  bool RunUntil(F condition, double maxSeconds = 30) {
    const double end = engine.clock().time + maxSeconds;
    while (!condition()) {
      if (engine.clock().time > end) return false;
      engine.Frame(step);
    }
    return true;
  }

  // The text of the named object's label; "<none>" for no such label.
  std::string Label(const std::string& name) const {
    GameObject* o = engine.world().FindByName(name);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Presses the scene's button named "Button" (the message window's).
  void Click() { engine.world().FindByName("Button")->GetComponent<Button>()->Click(); }

  const std::vector<RecordingAudio::Played>& played() { return run.audio().played; }
};

struct GameTest : HeadlessGame, ::testing::Test {};

}  // namespace m3::test
