/*
 * Builds, starts and takes down one game. Init makes the engine and registers a campaign or a
 * single level, which settles the first scene; Open then starts the back end, and Begin attaches
 * the save store and loads that scene. Each step needs the one before it, and Cleanup returns the
 * object to its unmade state, so Init can be called again.
 */
#include "play/GameApp.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "game/Types.h"

namespace m3::play {

Result<CampaignList> ReadCampaignList(const FileSource& files, const std::string& file, const std::string& shownAs) {
  const Result<std::string> normal = files.Resolve(file);
  if (!normal) return Error{normal.error()};
  const Result<std::string> text = files.Read(*normal, FileKind::Campaign);
  if (!text) return Error{text.error()};
  return ParseCampaignList(*text, shownAs);
}

Result<> GameApp::Init(GameSetup setup) {
  Cleanup();
  files_ = setup.files;
  LevelLibrary* library = setup.library;
  if (!library) {
    // Made only when the caller brings no library; library_ points at whichever is used, and
    // Cleanup deletes only this one.
    ownLibrary_ = std::make_unique<LevelLibrary>(files_, GameTypes());
    library = ownLibrary_.get();
  }
  library_ = library;
  EngineConfig config;
  config.seed = setup.seed;
  engine_ = std::make_unique<Engine>(config);
  engine_->SetHeadless(setup.headless);
  engine_->SetTypes(&GameTypes());
  engine_->log().SetKeepLines(setup.keepLog);
  if (setup.onEngine) setup.onEngine(*engine_);
  if (setup.onTerminal)
    engine_->log().AddSink([](LogLevel level, std::string_view text) {
      // The text is a string_view, which need not end in a zero byte, so its length is passed
      // along.
      std::fprintf(level == LogLevel::Message ? stdout : stderr, "%s%.*s\n",
                   level == LogLevel::Message ? "" : "warning: ", static_cast<int>(text.size()), text.data());
    });
  Result<> registered;
  if (setup.campaign) {
    campaign_ = std::make_unique<Campaign>(*engine_, *std::move(setup.campaign), setup.seed);
    registered = campaign_->Register(*library, setup.compileLevelsWhenOpened);
    if (registered) scene_ = campaign_->mapScene();
  } else {
    const Result<std::string> level = library->Register(*engine_, setup.level, setup.levelShownAs);
    if (level) {
      scene_ = *level;
      if (setup.onTerminal) std::printf("%s: seed %llu\n", scene_.c_str(), static_cast<unsigned long long>(setup.seed));
    } else {
      registered = Error{level.error()};
    }
  }
  // A failed registration leaves no engine, so Open and Begin then answer "the game was not set
  // up".
  if (!registered) Cleanup();
  return registered;
}

Result<> GameApp::Start(std::unique_ptr<Backend> backend, SaveStore* save) {
  if (auto opened = Open(std::move(backend)); !opened) return opened;
  return Begin(save);
}

Result<> GameApp::Open(std::unique_ptr<Backend> backend) {
  if (!engine_) return Error{"the game was not set up"};
  // Kept before its Init runs, so that Cleanup also shuts down a back end that failed to open.
  backend_ = std::move(backend);
  return backend_->Init();
}

Result<> GameApp::Begin(SaveStore* save) {
  if (!engine_ || !backend_) return Error{"the game was not set up"};
  if (campaign_) {
    // The store is attached before the first scene loads.
    campaign_->UseStore(save);
    campaign_->KeepSettings();
  }
  return engine_->scenes().LoadNow(scene_);
}

void GameApp::Cleanup() {
  if (backend_) backend_->Shutdown();
  backend_.reset();
  // The campaign was built on a reference to the engine, so it goes first.
  campaign_.reset();
  engine_.reset();
  ownLibrary_.reset();
  library_ = nullptr;
  files_.reset();
  scene_.clear();
}

}  // namespace m3::play
