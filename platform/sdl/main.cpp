// match3: plays one level in a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "game/Types.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"
#include "platform/sdl/SdlApp.h"

namespace fs = std::filesystem;
using namespace m3;

namespace {

// Runs the match3 command line from arguments to exit status. The arguments are parsed into one
// struct, from which the level path and the levels folder are worked out before an engine and its
// window are set up. The scene that then runs is built in code; the level path is checked for
// existence and used to find the levels folder. Order matters: the log sink is in place before the
// window starts, and the window before the scene.
constexpr const char* kUsage =
    "Usage: match3 [--level FILE] [--seed N] [--screenshot FILE [--frames N]]\n"
    "\n"
    "Plays a level in a window. Drag a piece onto its neighbour to swap them.\n"
    "\n"
    "  --level FILE       level to play (default levels/test/scored.json,\n"
    "                     or levels/demo.json while that does not exist)\n"
    "  --seed N           seed of the game's random numbers (default 1)\n"
    "  --screenshot FILE  run N frames at a fixed 1/60 s step, save the last\n"
    "                     one as a PNG and quit\n"
    "  --frames N         frames before the screenshot (default 120)\n"
    "  --help             show this text\n"
    "\n"
    "Escape closes the window. Exit status: 0 done, 1 no window or no\n"
    "screenshot, 2 bad arguments or a bad level file.\n";

// An empty level or screenshot means the option was not given: main then looks for a default
// level, and --frames is refused.
struct Arguments {
  std::string level;
  uint64_t seed = 1;
  std::string screenshot;
  int frames = 120;
  // Tells an explicit --frames 120 from the default of 120, which the check after parsing needs.
  bool hasFrames = false;
};

// Prints the message and returns 2, so a caller can report and leave in one statement. Failures of
// the window or the run give 1 and are printed by main itself.
int Fail(const std::string& message) {
  std::cerr << "match3: " << message << "\n";
  return 2;
}

// Takes digits only, so "-1" is refused, where stoull would wrap it to a huge value. The limit of
// 19 digits keeps stoull from throwing: 9999999999999999999 still fits in 64 bits, while some
// 20-digit numbers do not. On failure `out` keeps its old value.
bool ParseNumber(const std::string& text, uint64_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
  out = std::stoull(text);
  return true;
}

// Answers 0 to go on, or the exit status.
int Parse(int argc, char** argv, Arguments& args, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value, so the loop does not read it as an option. When the line ends first,
    // `out` stays as it was, and the messages below then show an empty pair of quotes.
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
    } else if (a == "--frames") {
      uint64_t n = 0;
      // The upper bound also makes the cast to int below lossless.
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 1000000)
        return Fail("--frames needs a number from 1 to 1000000, found \"" + v + "\"");
      args.frames = static_cast<int>(n);
      args.hasFrames = true;
    } else {
      return Fail("unknown argument \"" + a + "\" (try --help)");
    }
  }
  // Checked after the loop, so --frames may come before or after --screenshot.
  if (args.hasFrames && args.screenshot.empty()) return Fail("--frames goes with --screenshot");
  return 0;
}

// The default level, from the working folder or else from the source tree.
std::string DefaultLevel() {
  // The folder counts before the name: levels/demo.json in the working folder wins over
  // levels/test/scored.json in the source tree.
  for (const fs::path& base : {fs::path("."), fs::path(MATCH3_SOURCE_DIR)})
    for (const char* name : {"levels/test/scored.json", "levels/demo.json"})
      if (fs::exists(base / name)) return (base / name).lexically_normal().string();
  // Reached when no candidate exists; main tests the returned path again to notice that.
  return "levels/test/scored.json";
}

// The nearest folder named "levels" that holds the file, else its own folder.
fs::path LevelsRoot(const fs::path& level) {
  const fs::path absolute = fs::absolute(level).lexically_normal();
  // For levels/test/scored.json the walk starts at the folder "test" and stops one step up at
  // "levels".
  for (fs::path p = absolute.parent_path(); !p.empty(); p = p.parent_path()) {
    if (p.filename() == "levels") return p;
    // The root folder is its own parent, so without this the walk would never end.
    if (p == p.parent_path()) break;
  }
  return absolute.parent_path();
}

// Until levels load from files: a scene that shows every kind of drawing.
void BuildShowcase(Engine& engine) {
  auto sprite = [](const std::string& name) {
    return std::make_shared<const Sprite>(Sprite{name, "assets/sprites/" + name + ".png"});
  };
  GameObject* cam = engine.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  // The middle of the board: columns run from 0 to 7 and rows from 0 to 8.
  cam->SetPosition({3.5f, 4, -10});
  cam->AddComponent<Camera>()->orthographicSize = 8.9f;
  const char* pieces[] = {"piece_blue", "piece_green", "piece_orange", "piece_purple", "piece_red", "piece_yellow"};
  const Color tints[] = {{0.25f, 0.5f, 1, 1}, {0.3f, 0.85f, 0.35f, 1}, {1, 0.6f, 0.15f, 1},
                         {0.7f, 0.35f, 1, 1}, {1, 0.25f, 0.3f, 1},     {1, 0.9f, 0.2f, 1}};
  GameObject* board = engine.CreateObject("Board");
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 9; ++y) {
      GameObject* t = engine.CreateObject("Tile", board);
      t->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
      auto* sr = t->AddComponent<SpriteRenderer>();
      // Picks two diagonals, where x + y is 3 or 10, which makes 10 of the 72 tiles breakable.
      sr->sprite = sprite((x + y) % 7 == 3 ? "tile_breakable_2" : "tile_normal");
      sr->color = {0.55f, 0.6f, 0.85f, 1};
      t->AddComponent<BoxCollider2D>();
      GameObject* p = engine.CreateObject("Piece", board);
      p->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
      auto* ps = p->AddComponent<SpriteRenderer>();
      // One draw picks both picture and tint, so the two arrays must keep the same order and
      // length, and the range must match them.
      const int k = engine.random().Range(0, 6);
      ps->sprite = sprite(pieces[k]);
      ps->color = tints[k];
      // Piece and tile share a position, so the sorting order has to separate them.
      ps->sortingOrder = 1;
    }
  GameObject* fx = engine.CreateObject("Effect");
  fx->SetPosition({3, 4, 0});
  auto* em = fx->AddComponent<ParticleEmitter>();
  em->material = std::make_shared<const Material>(Material{"particle", "assets/sprites/particle.png"});
  em->color = {1, 0.9f, 0.4f, 1};
  em->loop = true;
  em->size = 0.4f;

  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  auto ui = [&](const char* name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = aMin, r->anchorMax = aMax, r->anchoredPosition = pos, r->sizeDelta = size;
    return o;
  };
  GameObject* top = ui("Top", canvas, {0, 1}, {1, 1}, {0, -110}, {-40, 180});
  auto* topImg = top->AddComponent<Image>();
  topImg->sprite = sprite("panel");
  topImg->color = {0.2f, 0.22f, 0.35f, 0.9f};
  GameObject* score = ui("Score", top, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* text = score->AddComponent<Text>();
  text->text = "Score\n12345";
  text->fontSize = 56;
  GameObject* clock = ui("Clock", top, {0, 0.5f}, {0, 0.5f}, {110, 0}, {140, 140});
  auto* ci = clock->AddComponent<Image>();
  ci->sprite = sprite("clock");
  ci->type = ImageType::Filled;
  ci->fillAmount = 0.7f;
  ci->color = {0.3f, 0.8f, 1, 1};
  GameObject* meter = ui("Meter", top, {1, 0.5f}, {1, 0.5f}, {-160, 0}, {220, 30});
  meter->AddComponent<Graphic>()->color = {0, 0, 0, 0.5f};
  GameObject* fill = ui("Fill", meter, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* fi = fill->AddComponent<Image>();
  fi->sprite = sprite("white");
  fi->color = {1, 0.8f, 0.2f, 1};
  auto* slider = meter->AddComponent<Slider>();
  // The slider points at the fill's RectTransform, which ui() has already added, so the fill must
  // be created first.
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->value = 0.6f;
  GameObject* star = ui("Star", meter, {0.5f, 1}, {0.5f, 1}, {0, 50}, {80, 80});
  star->AddComponent<Image>()->sprite = sprite("star");
  GameObject* btn = ui("Button", canvas, {0.5f, 0}, {0.5f, 0}, {0, 140}, {360, 140});
  auto* bi = btn->AddComponent<Image>();
  bi->sprite = sprite("button");
  bi->color = {0.3f, 0.8f, 0.4f, 1};
  btn->AddComponent<Button>();
  GameObject* label = ui("Label", btn, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* lt = label->AddComponent<Text>();
  lt->text = "start";
  lt->fontSize = 60;
  GameObject* fader = ui("Fader", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* fd = fader->AddComponent<Image>();
  fd->sprite = sprite("white");
  fd->color = {0, 0, 0, 1};
  // The fade lasts 1.5 seconds, so the default screenshot at 120 frames of 1/60 s, or 2 seconds,
  // comes after it, while --frames 60 catches it halfway.
  fd->CrossFadeAlpha(0, 1.5f, true);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  bool help = false;
  // A bad argument wins over --help: "--help --bogus" exits with 2 and prints no usage text.
  if (int status = Parse(argc, argv, args, help)) return status;
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  // Must be worked out before the next line fills in args.level, after which an omitted level
  // could no longer be told from a given one.
  const bool showcase = args.level.empty() && !fs::exists(DefaultLevel());
  if (args.level.empty()) args.level = DefaultLevel();
  // A folder is refused too. The showcase skips this test because its fallback path does not
  // exist.
  if (!showcase && !fs::is_regular_file(args.level)) return Fail(args.level + ": no such level file");

  EngineConfig config;
  config.seed = args.seed;
  Engine engine(config);
  engine.SetTypes(&GameTypes());
  engine.log().AddSink([](LogLevel level, std::string_view text) {
    // A string_view need not end in a null character, so the length goes along as the precision.
    std::fprintf(level == LogLevel::Message ? stdout : stderr, "%s%.*s\n", level == LogLevel::Message ? "" : "warning: ",
                 static_cast<int>(text.size()), text.data());
  });

  SdlOptions options;
  options.levelsRoot = showcase ? std::string(MATCH3_SOURCE_DIR) + "/levels" : LevelsRoot(args.level).string();
  options.screenshot = args.screenshot;
  options.frames = args.frames;
  // Declared after the engine it refers to, so it is destroyed first.
  SdlApp app(engine, options);
  std::string error;
  if (!app.Init(error)) {
    std::cerr << "match3: " << error << "\n";
    return 1;
  }

  // The window comes first: the board fits its camera to the screen's size.
  BuildShowcase(engine);
  if (!app.Run(error)) {
    std::cerr << "match3: " << error << "\n";
    return 1;
  }
  return 0;
}
