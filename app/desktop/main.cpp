// match3: the game in a window: the campaign's map, or one level.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/cli/CommandLine.h"
#include "game/Campaign.h"
#include "platform/core/Engine.h"
#include "platform/files/FileSaveStore.h"
#include "platform/files/FolderSource.h"
#include "platform/files/RegularFile.h"
#include "platform/sdl/SdlApp.h"
#include "play/GameApp.h"
#include "play/Script.h"
#include "play/ScriptPlayer.h"

namespace fs = std::filesystem;
using namespace m3;

namespace {

constexpr const char* kDescription =
    "Plays the campaign in a window, from its map of levels, or one level.\n"
    "Drag a piece onto its neighbour to swap them.\n";
constexpr const char* kNotes =
    "Escape closes the window. Exit status: 0 done, 1 no window, no screenshot\n"
    "or a script command that cannot be played, 2 bad arguments or a bad level\n"
    "or script file.\n";

struct Arguments {
  std::string level;
  std::string campaign;
  std::string save;
  uint64_t seed = 1;
  bool hasSeed = false;
  uint64_t width = 540, height = 960;
  std::string screenshot;
  int frames = 120;
  bool hasFrames = false;
  std::string script;
  RendererKind renderer = RendererKind::Software;
};

int Fail(const std::string& message) {
  std::cerr << "match3: " << message << "\n";
  return 2;
}

// Answers nothing to go on, or the exit status (after the help, or one line of error).
std::optional<int> Parse(int argc, char** argv, Arguments& args) {
  cli::CommandLine cli("match3", kDescription, kNotes);
  cli.Text("--campaign", "FILE", "campaign to play (default levels/campaign/campaign.json)", "--campaign needs a file",
           args.campaign);
  cli.Text("--level", "FILE", "play this one level instead, as often as you like", "--level needs a file", args.level);
  cli.Text("--save", "FILE",
           "keep the campaign's progress in this file (default: the user's data folder; with --screenshot, nowhere)",
           "--save needs a file", args.save);
  cli.Seed("seed of the game's random numbers (default: from the clock); the seed of every game is logged", args.seed,
           &args.hasSeed);
  cli.Value("--size", "WxH", "the window's size in pixels (default 540x960)",
            "--size needs WIDTHxHEIGHT in pixels, each from 200 to 4000", [&args](const std::string& v) {
              const size_t x = v.find('x');
              long width = 0, height = 0;
              if (x == std::string::npos || !cli::ParseWhole(v.substr(0, x), 200, 4000, width) ||
                  !cli::ParseWhole(v.substr(x + 1), 200, 4000, height))
                return false;
              args.width = static_cast<uint64_t>(width);
              args.height = static_cast<uint64_t>(height);
              return true;
            });
  cli.Text("--screenshot", "FILE", "run N frames at a fixed 1/60 s step, save the last one as a PNG and quit",
           "--screenshot needs a file", args.screenshot);
  cli.Value("--frames", "N", "frames before the screenshot (default 120); with --script, frames after the script (default 0)",
            "--frames needs a number from 1 to 1000000", [&args](const std::string& v) {
              long n = 0;
              if (!cli::ParseWhole(v, 1, 1000000, n)) return false;
              args.frames = static_cast<int>(n);
              args.hasFrames = true;
              return true;
            });
  cli.Text("--script", "FILE",
           "play these match3-sim play commands first, through the pointer: begin, reload, shuffle, deadlock, next, "
           "retry, map, level N, press X Y, enter X Y, release, swap X1 Y1 X2 Y2, wait SECONDS, frames N (one a line, "
           "# comments)",
           "--script needs a file", args.script);
  std::string renderer = "software";
  cli.Choice("--renderer", {"software", "accelerated"},
             "software (default: least memory, quickest start) or accelerated (the graphics driver; software if none)",
             "--renderer needs software or accelerated", renderer);
  cli.UnknownMessage([](const std::string& a) { return "unknown argument \"" + a + "\" (see match3 --help)"; });
  if (auto status = cli.Parse(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr)) return status;
  args.renderer = renderer == "software" ? RendererKind::Software : RendererKind::Accelerated;
  if (args.hasFrames && args.screenshot.empty()) return cli.Fail(std::cerr, "--frames goes with --screenshot");
  if (!args.level.empty() && !args.campaign.empty()) return cli.Fail(std::cerr, "--level and --campaign do not go together");
  if (!args.level.empty() && !args.save.empty()) return cli.Fail(std::cerr, "--save goes with a campaign, not with --level");
  return std::nullopt;
}

// The default campaign, from the working folder or else from the source tree.
std::string DefaultCampaign() {
  for (const fs::path& base : {fs::path("."), fs::path(MATCH3_SOURCE_DIR)})
    if (fs::exists(base / "levels/campaign/campaign.json"))
      return (base / "levels/campaign/campaign.json").lexically_normal().string();
  return "levels/campaign/campaign.json";
}

// A new board every launch, below 2^63 so that --seed takes it back.
uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return GameSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()), 1);
}

// The campaign's progress lives in the user's data folder unless told
// otherwise; a screenshot run keeps nothing, so it never touches it. Only a
// regular file, or none, is taken as the save: anything else at its path is
// refused with the reason, before anything is read or moved.
Result<std::unique_ptr<SaveStore>> OpenSave(const Arguments& args) {
  if (args.save.empty() && !args.screenshot.empty()) return std::unique_ptr<SaveStore>(std::make_unique<MemorySaveStore>());
  std::string path = args.save;
  if (path.empty()) {
    char* folder = SDL_GetPrefPath("match3", "match3");
    if (!folder) {
      std::fprintf(stderr, "warning: no folder for saved progress (%s); progress will not be kept\n", SDL_GetError());
      return std::unique_ptr<SaveStore>(std::make_unique<MemorySaveStore>());
    }
    path = std::string(folder) + "progress.json";
    SDL_free(folder);
  }
  auto store = std::make_unique<FileSaveStore>(path);
  if (const Result<> usable = store->Check(); !usable)
    return Error{"cannot keep the progress in " + path + ": " + usable.error()};
  return std::unique_ptr<SaveStore>(std::move(store));
}

// The nearest folder named "levels" that holds the file, else its own folder.
fs::path LevelsRoot(const fs::path& level) {
  const fs::path absolute = fs::absolute(level).lexically_normal();
  for (fs::path p = absolute.parent_path(); !p.empty(); p = p.parent_path()) {
    if (p.filename() == "levels") return p;
    if (p == p.parent_path()) break;
  }
  return absolute.parent_path();
}

}  // namespace

namespace {

// The frames of a run: the script's input fed before each frame, and with
// --screenshot the picture of the last one. A window played by hand sleeps
// between frames until something is due.
int Run(play::GameApp& game, SdlApp& app, play::ScriptPlayer* script, const Arguments& args) {
  const bool isScreenshot = !args.screenshot.empty();
  if (!script && !isScreenshot) {
    while (game.Frame()) app.WaitForNextFrame();
    return 0;
  }
  // With a script, --frames counts the frames after it (0: its last frame).
  const int frames = script && !args.hasFrames ? 0 : args.frames;
  int frame = 0;
  for (;;) {
    if (!app.Poll()) return 0;
    if (script && !script->Finished())
      if (const Result<> fed = script->BeforeFrame(); !fed) {
        std::cerr << "match3: " << fed.error() << "\n";
        return 1;
      }
    app.Step();
    // Asked after the frame: a wait that begins now counts from its end.
    const bool isDue = !script ? ++frame >= frames : script->Finished() && frame++ >= frames;
    app.SetAwake(script && !script->Finished());
    if (isScreenshot && isDue) {
      if (const Result<> saved = app.SaveScreenshot(args.screenshot); !saved) {
        std::cerr << "match3: " << saved.error() << "\n";
        return 1;
      }
      return 0;
    }
    app.Present();
    app.WaitForNextFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const auto status = Parse(argc, argv, args)) return *status;
  const bool isCampaign = args.level.empty();
  if (isCampaign && args.campaign.empty()) args.campaign = DefaultCampaign();
  const std::string& file = isCampaign ? args.campaign : args.level;
  if (!fs::is_regular_file(file)) return Fail(file + (isCampaign ? ": no such campaign file" : ": no such level file"));
  if (!args.hasSeed) args.seed = ClockSeed();

  const fs::path root = LevelsRoot(file);
  const std::string relative = fs::absolute(file).lexically_normal().lexically_relative(root).generic_string();
  play::GameSetup setup;
  setup.files = FolderSource::Open(root);
  setup.seed = args.seed;
  if (isCampaign) {
    Result<CampaignList> list = play::ReadCampaignList(*setup.files, relative, file);
    if (!list) return Fail(list.error());
    setup.campaign = *std::move(list);
  } else {
    setup.level = relative;
    setup.levelShownAs = args.level;
  }
  // A file that does not read is reported before any window opens, and
  // before the game says anything.
  std::optional<std::vector<play::ScriptCommand>> commands;
  if (!args.script.empty()) {
    const Result<std::string> text = ReadRegularFile(args.script, FileKind::Script);
    if (!text) return Fail("cannot read the script " + args.script + ": " + text.error());
    Result<std::vector<play::ScriptCommand>> parsed = play::ParseScript(*text);  // Empty: nothing to do.
    if (!parsed) return Fail(args.script + ": " + parsed.error());
    commands = *std::move(parsed);
  }
  // The store outlives the campaign that keeps its progress there.
  std::unique_ptr<SaveStore> save;
  if (isCampaign) {
    Result<std::unique_ptr<SaveStore>> opened = OpenSave(args);
    if (!opened) return Fail(opened.error());
    save = *std::move(opened);
  }
  play::GameApp game;
  if (const Result<> made = game.Init(setup); !made) return Fail(made.error());
  std::optional<play::ScriptPlayer> script;
  if (commands) script.emplace(game.engine(), *std::move(commands));

  SdlOptions options;
  options.files = setup.files;
  // A levels folder of the designer's own may have no font; the game's has.
  if (!setup.files->Resolve(options.fontFile)) {
    for (const fs::path& base : {fs::path("."), fs::path(MATCH3_SOURCE_DIR)})
      if (fs::is_regular_file(base / "levels" / options.fontFile)) {
        options.fontFiles = FolderSource::Open(base / "levels");
        break;
      }
  }
  options.fixedStep = !args.screenshot.empty();
  options.renderer = args.renderer;
  options.width = static_cast<int>(args.width);
  options.height = static_cast<int>(args.height);
  auto window = std::make_unique<SdlApp>(game.engine(), options);
  SdlApp& app = *window;
  if (const Result<> started = game.Start(std::move(window), save.get()); !started) {
    std::cerr << "match3: " << started.error() << "\n";
    // No window is exit 1; a first scene that does not load, a bad level.
    return app.isOpen() ? 2 : 1;
  }
  const int status = Run(game, app, script ? &*script : nullptr, args);
  // The script player holds on to the engine: it goes first.
  script.reset();
  game.Cleanup();
  return status;
}
