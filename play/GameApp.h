#pragma once
// The game's one start-up, used by every program: the window's main, the
// page's main and the simulator's headless session. Init makes the engine
// with the game's types and registers the campaign (played from its map) or
// one level; the program then adds what is its own (a trace, listeners) and
// calls Start with its back end, which the app keeps from then on: Start
// opens it first (the board fits its camera to the screen's size), keeps the
// progress in the save store and loads the first scene. Frame runs one frame
// of the back end; Cleanup takes it all down, the back end before the engine
// it holds on to.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/Campaign.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/FileSource.h"
#include "platform/core/Result.h"
#include "platform/core/SceneLoader.h"

namespace m3::play {

struct GameSetup {
  // The levels folder. A program that plays many games of one level hands in
  // its library instead, read once (it must outlive the app).
  std::shared_ptr<const FileSource> files;
  LevelLibrary* library = nullptr;
  // The campaign list, already read, or else one level: its file within the
  // levels folder and how messages name it.
  std::optional<CampaignList> campaign;
  std::string level;
  std::string levelShownAs;
  uint64_t seed = 1;
  // A program on a terminal prints the log (warnings on standard error) and
  // says the seed of a level played alone.
  bool onTerminal = true;
  bool headless = false;
  bool keepLog = true;
  // A campaign's levels are compiled as each is first opened, not all
  // before the map (the browser, where the start waits on them). A fault
  // in one then fails that level's load: the log says it as an error.
  bool compileLevelsWhenOpened = false;
  // Called once the engine is made, before anything registers: where a
  // trace or a listener starts hearing the game.
  std::function<void(Engine&)> onEngine;
};

// Reads a campaign list through a file source; one line when it cannot.
Result<CampaignList> ReadCampaignList(const FileSource& files, const std::string& file, const std::string& shownAs);

class GameApp {
 public:
  GameApp() = default;
  ~GameApp() { Cleanup(); }
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // One line when the campaign or the level does not register; then nothing
  // is left made.
  Result<> Init(GameSetup setup);
  // Opens the back end, keeps a campaign's progress in `save` (none: nowhere)
  // and loads the first scene: Open, then Begin.
  Result<> Start(std::unique_ptr<Backend> backend, SaveStore* save);
  // The two halves of Start, for a program that lets its page paint between
  // them (the browser's window opening is a long step of its own).
  Result<> Open(std::unique_ptr<Backend> backend);
  Result<> Begin(SaveStore* save);
  // One frame of the back end; false once the program should end.
  bool Frame() { return backend_ && backend_->Frame(); }
  void Cleanup();

  Engine& engine() { return *engine_; }
  Campaign* campaign() const { return campaign_.get(); }
  LevelLibrary& library() { return *library_; }
  const std::string& firstScene() const { return scene_; }

 private:
  std::shared_ptr<const FileSource> files_;
  std::unique_ptr<LevelLibrary> ownLibrary_;
  LevelLibrary* library_ = nullptr;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Campaign> campaign_;
  std::unique_ptr<Backend> backend_;
  std::string scene_;
};

}  // namespace m3::play
