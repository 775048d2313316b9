// match3: plays one level in a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/Types.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "platform/files/FolderSource.h"
#include "platform/sdl/SdlApp.h"
#include "app/script/Script.h"
#include "app/script/ScriptPlayer.h"

namespace fs = std::filesystem;
using namespace m3;

namespace {

constexpr const char* kUsage =
    "Usage: match3 [--level FILE] [--seed N] [--script FILE] [--screenshot FILE [--frames N]]\n"
    "              [--renderer software|accelerated]\n"
    "\n"
    "Plays a level in a window. Drag a piece onto its neighbour to swap them.\n"
    "\n"
    "  --level FILE       level to play (default levels/test/scored.json,\n"
    "                     or levels/demo.json while that does not exist)\n"
    "  --seed N           seed of the game's random numbers (default 1)\n"
    "  --screenshot FILE  run N frames at a fixed 1/60 s step, save the last\n"
    "                     one as a PNG and quit\n"
    "  --frames N         frames before the screenshot (default 120); with\n"
    "                     --script, frames after the script (default 0)\n"
    "  --script FILE      play these match3-sim play commands first, through\n"
    "                     the pointer: begin, reload, shuffle, deadlock,\n"
    "                     press X Y, enter X Y, release, swap X1 Y1 X2 Y2,\n"
    "                     wait SECONDS, frames N (one a line, # comments)\n"
    "  --renderer KIND    software (default: least memory, quickest start) or\n"
    "                     accelerated (the graphics driver; software if none)\n"
    "  --help             show this text\n"
    "\n"
    "Escape closes the window. Exit status: 0 done, 1 no window, no screenshot\n"
    "or a script command that cannot be played, 2 bad arguments or a bad level\n"
    "or script file.\n";

struct Arguments {
  std::string level;
  uint64_t seed = 1;
  std::string screenshot;
  int frames = 120;
  bool hasFrames = false;
  std::string script;
  RendererKind renderer = RendererKind::Software;
};

class ScriptFeed : public FrameFeed {
 public:
  ScriptFeed(Engine& engine, std::vector<script::ScriptCommand> script) : player_(engine, std::move(script)) {}
  bool BeforeFrame(std::string& error) override { return player_.BeforeFrame(error); }
  bool Finished() override { return player_.Finished(); }

 private:
  script::ScriptPlayer player_;
};

int Fail(const std::string& message) {
  std::cerr << "match3: " << message << "\n";
  return 2;
}

bool ParseNumber(const std::string& text, uint64_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
  out = std::stoull(text);
  return true;
}

// Answers 0 to go on, or the exit status.
int Parse(int argc, char** argv, Arguments& args, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--level") {
      if (!value(args.level)) return Fail("--level needs a file");
    } else if (a == "--seed") {
      if (!value(v) || !ParseNumber(v, args.seed)) return Fail("--seed needs a whole number, found \"" + v + "\"");
    } else if (a == "--screenshot") {
      if (!value(args.screenshot)) return Fail("--screenshot needs a file");
    } else if (a == "--script") {
      if (!value(args.script)) return Fail("--script needs a file");
    } else if (a == "--renderer") {
      if (!value(v) || (v != "software" && v != "accelerated"))
        return Fail("--renderer needs software or accelerated, found \"" + v + "\"");
      args.renderer = v == "software" ? RendererKind::Software : RendererKind::Accelerated;
    } else if (a == "--frames") {
      uint64_t n = 0;
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 1000000)
        return Fail("--frames needs a number from 1 to 1000000, found \"" + v + "\"");
      args.frames = static_cast<int>(n);
      args.hasFrames = true;
    } else {
      return Fail("unknown argument \"" + a + "\" (try --help)");
    }
  }
  if (args.hasFrames && args.screenshot.empty()) return Fail("--frames goes with --screenshot");
  return 0;
}

// The default level, from the working folder or else from the source tree.
std::string DefaultLevel() {
  for (const fs::path& base : {fs::path("."), fs::path(MATCH3_SOURCE_DIR)})
    for (const char* name : {"levels/test/scored.json", "levels/demo.json"})
      if (fs::exists(base / name)) return (base / name).lexically_normal().string();
  return "levels/test/scored.json";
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

int main(int argc, char** argv) {
  Arguments args;
  bool help = false;
  if (int status = Parse(argc, argv, args, help)) return status;
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (args.level.empty()) args.level = DefaultLevel();
  if (!fs::is_regular_file(args.level)) return Fail(args.level + ": no such level file");

  const fs::path root = LevelsRoot(args.level);
  const std::string relative = fs::absolute(args.level).lexically_normal().lexically_relative(root).generic_string();
  // The library outlives the engine, which keeps the scene it registers.
  auto files = FolderSource::Open(root);
  LevelLibrary library(files, GameTypes());
  EngineConfig config;
  config.seed = args.seed;
  Engine engine(config);
  engine.SetTypes(&GameTypes());
  engine.log().AddSink([](LogLevel level, std::string_view text) {
    std::fprintf(level == LogLevel::Message ? stdout : stderr, "%s%.*s\n", level == LogLevel::Message ? "" : "warning: ",
                 static_cast<int>(text.size()), text.data());
  });
  // A file that does not read is reported before any window opens.
  std::string error, scene;
  if (!library.Register(engine, relative, &error, &scene, args.level)) return Fail(error);
  std::vector<script::ScriptCommand> script;
  if (!args.script.empty()) {
    std::ifstream in(args.script, std::ios::binary);
    std::ostringstream text;
    if (!in) return Fail("cannot read the script " + args.script);
    text << in.rdbuf();  // An empty script reads as nothing to do.
    if (!script::ParseScript(text.str(), script, error)) return Fail(args.script + ": " + error);
  }
  ScriptFeed feed(engine, std::move(script));

  SdlOptions options;
  options.files = files;
  // A levels folder of the designer's own may have no font; the game's has.
  std::string normal;
  if (!files->Resolve(options.fontFile, normal, error)) {
    for (const fs::path& base : {fs::path("."), fs::path(MATCH3_SOURCE_DIR)})
      if (fs::is_regular_file(base / "levels" / options.fontFile)) {
        options.fontFiles = FolderSource::Open(base / "levels");
        break;
      }
  }
  options.screenshot = args.screenshot;
  options.renderer = args.renderer;
  options.frames = args.frames;
  if (!args.script.empty()) {
    options.feed = &feed;
    if (!args.hasFrames) options.frames = 0;
  }
  SdlApp app(engine, options);
  if (!app.Init(error)) {
    std::cerr << "match3: " << error << "\n";
    return 1;
  }
  // The window comes first: the board fits its camera to the screen's size.
  if (!engine.LoadSceneNow(scene, &error)) return Fail(error);
  // The loop is ours; the back end runs one frame a call.
  SdlApp::TickResult result;
  while ((result = app.Tick(error)) == SdlApp::TickResult::Running) app.WaitForNextFrame();
  if (result == SdlApp::TickResult::Failed) {
    std::cerr << "match3: " << error << "\n";
    return 1;
  }
  return 0;
}
