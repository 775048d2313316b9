// match3 in the browser: the same game and SDL back end as the desktop
// program, with the browser owning the frame loop. The page hands in its
// query string ("?level=test/scored&seed=1&trace=1") as the one argument;
// files come from the package preloaded under /levels. Without a level the
// page plays the campaign from its map, with the progress kept in the
// browser's storage.
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CommandLine.h"
#include "play/ScriptPlayer.h"
#include "board/Board.h"
#include "board/ScreenFit.h"
#include "game/Campaign.h"
#include "game/Types.h"
#include "game/LevelMap.h"
#include "pieces/GamePiece.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"
#include "platform/core/SceneLoader.h"
#include "platform/files/FolderSource.h"
#include "platform/sdl/SdlApp.h"
#include "platform/web/BrowserSaveStore.h"
#include "play/BoardText.h"
#include "play/GameApp.h"
#include "play/Trace.h"

using namespace m3;

// The page's own script (index.html) shows what these report.
EM_JS(void, PageFailed, (const char* message), {
  if (window.match3Page) window.match3Page.fail(UTF8ToString(message), true);
});
// The browser's (and so the phone's) wish for less motion, the default of the
// game's own setting until the player chooses.
EM_JS(int, PrefersReducedMotion, (), {
  return (window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches) ? 1 : 0;
});
// The level editor is a page beside the game's.
EM_JS(void, OpenEditorPage, (), { window.location.href = "editor.html"; });
EM_JS(void, PagePrepared, (), {
  if (window.match3Page) window.match3Page.prepared();
});
EM_JS(void, PageReady, (int withHooks), {
  if (window.match3Page) window.match3Page.ready(withHooks);
});
// A level or the map is on: the page's back goes to the game during a level.
EM_JS(void, PageScene, (int isLevel), {
  if (window.match3Page) window.match3Page.scene(isLevel);
});

// Straight to the page's console: through standard output each character
// would pass the C library and the terminal's emulation one at a time, a
// good part of the first frame's cost with the trace on.
EM_JS(void, PrintTraceLine, (const char* line), {
  out("trace " + UTF8ToString(line));
});

namespace {

constexpr const char* kPackageRoot = "/levels";
// The longest the start's work keeps the page from answering at a time, in
// milliseconds, where it can be cut up.
constexpr double kPreparingSlice = 8;
// Sounds up to this long (seconds) are decoded before the tap; music is not.
constexpr float kShortSound = 3;
constexpr const char* kCampaignFile = "campaign/campaign.json";

struct PageOptions {
  std::string level;  // None: the campaign.
  uint64_t seed = 1;
  bool hasSeed = false;
  bool trace = false;
};

// Every trace line goes to the console on its own, marked so that a test can
// pick it out among the browser's messages.
class TraceLines : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (c == '\n') {
      PrintTraceLine(line_.c_str());
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  std::string line_;
};

// Shown by the page in place of the game, as one line.
void ShowError(const std::string& message) {
  std::fprintf(stderr, "match3: %s\n", message.c_str());
  PageFailed(message.c_str());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string UrlDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Reads the page's query string. Parameters of others (a link tracker's) are
// left alone; a known one with a bad value is refused.
bool ParseQuery(const std::string& query, PageOptions& options, std::string& error) {
  std::stringstream in(query.substr(query.rfind('?', 0) == 0 ? 1 : 0));
  std::string pair;
  while (std::getline(in, pair, '&')) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string key = UrlDecode(pair.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
    if (key == "level") {
      // A name under the levels folder; the file source refuses anything outside it.
      if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-/.") !=
                               std::string::npos) {
        error = "level=\"" + value + "\" is not a level name (letters, digits, _ - . and /)";
        return false;
      }
      options.level = value;
    } else if (key == "seed") {
      if (!cli::ParseSeed(value, options.seed)) {
        // Each in its own words: a number the game cannot take is not "not a number".
        const bool digits = !value.empty() && value.find_first_not_of("0123456789", value[0] == '-' ? 1 : 0) ==
                                                  std::string::npos && value != "-";
        const char* why = !digits ? "is not a whole number" : value[0] == '-' ? "is below 0" : "is too large";
        error = "seed=\"" + value + "\" " + why + ": a seed is a whole number from 0 to 18446744073709551615";
        return false;
      }
      options.hasSeed = true;
    } else if (key == "trace") {
      if (value != "0" && value != "1") {
        error = "trace=\"" + value + "\" is not 0 or 1";
        return false;
      }
      options.trace = value == "1";
    }
  }
  return true;
}

// The page's parameters as the game will read them, and the level they name
// (when one): a message for the player, or none.
std::string CheckQuery(const std::string& query) {
  PageOptions page;
  std::string error;
  if (!ParseQuery(query, page, error)) return error;
  if (page.level.empty()) return {};
  const auto files = FolderSource::Open(kPackageRoot);
  const Result<std::string> normal = files->Resolve(page.level + ".json");
  const Result<std::string> read = normal ? files->Read(*normal, FileKind::Level, 1) : Error{normal.error()};
  if (!read) return "level=\"" + page.level + "\" names no level of the game (" + read.error() + ")";
  return {};
}

// Everything lives as long as the page: the browser calls back into it.
struct Game {
  std::shared_ptr<const FileSource> files;  // The package.
  std::vector<std::string> pictures;        // Still to load before the tap.
  std::vector<std::string> sounds;          // Likewise, the short ones.
  std::unique_ptr<SaveStore> save;  // Outlives the campaign that keeps its progress there.
  play::GameApp game;
  TraceLines traceLines;
  std::ostream traceOut{&traceLines};
  std::unique_ptr<play::TraceWriter> trace;
  Subscription editorLink;  // The map's control for the level editor.
  SdlApp* app = nullptr;  // The game app's back end.
  Engine* engine = nullptr;
  Subscription sceneLoaded;
  std::string answer;  // The last answer of a test hook, kept for the caller to read.
};
Game* g_game = nullptr;

// The loop sleeps as the desktop window's does: when nothing is due for
// longer than a couple of screen refreshes, the browser's frame callback
// stops and a timer brings it back at the due moment, or any event SDL takes
// in (a touch, a key, a resize) brings it back at once. A hidden page stays
// asleep until it is shown.
constexpr double kSleepAfter = 2.0 / 60.0;
bool g_isHidden = false;
bool g_isAsleep = false;
long g_wakeTimer = 0;

void Wake(void* = nullptr) {
  if (!g_isAsleep) return;
  g_isAsleep = false;
  if (g_wakeTimer) emscripten_clear_timeout(g_wakeTimer);
  g_wakeTimer = 0;
  if (!g_isHidden) emscripten_resume_main_loop();
}

// The game's own work in each frame (the engine's steps, building and handing
// over the draw), in milliseconds, kept while a bench asks for it: what the
// browser does with the picture afterwards is not the game's.
bool g_isTimingFrames = false;
std::vector<double> g_frameWork;

void Frame(void*) {
  const double start = g_isTimingFrames ? emscripten_get_now() : 0.0;
  if (g_game->game.Frame()) {
    const double wait = g_game->app->PlanSleep();
    if (wait > kSleepAfter) {
      emscripten_pause_main_loop();
      g_isAsleep = true;
      g_wakeTimer = emscripten_set_timeout([](void*) { g_wakeTimer = 0; Wake(); }, wait * 1000.0, nullptr);
    }
    if (g_isTimingFrames) g_frameWork.push_back(emscripten_get_now() - start);
    return;
  }
  emscripten_cancel_main_loop();
}

// A point on the screen as the page sees it: CSS pixels from the canvas's
// top left, the screen being drawn at the canvas's own density.
const char* PagePoint(const Vec2& at) {
  const Engine& engine = *g_game->engine;
  char text[160];
  std::snprintf(text, sizeof text, "{\"x\":%.3f,\"y\":%.3f,\"width\":%d,\"height\":%d}", at.x, at.y,
                engine.screenWidth(), engine.screenHeight());
  g_game->answer = text;
  return g_game->answer.c_str();
}

}  // namespace

extern "C" {

// Test hooks, offered by the page as window.match3 with trace=1: the screen
// point of a cell's centre and of the control bound to an action, as JSON
// in screen pixels with the screen's size ({"error": ...} when there is none).
EMSCRIPTEN_KEEPALIVE const char* match3_where(int x, int y) {
  if (!g_game) return "{\"error\":\"the game has not started\"}";
  return PagePoint(play::CellPoint(*g_game->engine, x, y));
}

// A control answers only once its window has stopped sliding, as the script
// player presses it: a sliding window refuses the press, and on a slow
// machine a tap timed by the clock landed while it still moved.
EMSCRIPTEN_KEEPALIVE const char* match3_where_control(const char* action) {
  if (!g_game) return "{\"error\":\"the game has not started\"}";
  const Button* control = play::FindControl(*g_game->engine, action);
  if (control && play::IsSliding(*control)) {
    g_game->answer = nlohmann::json({{"error", std::string("the control bound to ") + action + " is still sliding"}}).dump();
    return g_game->answer.c_str();
  }
  const Result<Vec2> at = play::ControlPoint(*g_game->engine, control, action);
  if (!at) {
    g_game->answer = nlohmann::json({{"error", at.error()}}).dump();
    return g_game->answer.c_str();
  }
  return PagePoint(*at);
}

// The map's button of level `number` (1 the first), as match3_where_control.
EMSCRIPTEN_KEEPALIVE const char* match3_where_level(int number) {
  if (!g_game) return "{\"error\":\"the game has not started\"}";
  const std::string name = "level " + std::to_string(number);
  const Result<Vec2> at = play::ControlPoint(*g_game->engine, play::FindLevelControl(*g_game->engine, number), name);
  if (!at) {
    g_game->answer = nlohmann::json({{"error", at.error()}}).dump();
    return g_game->answer.c_str();
  }
  return PagePoint(*at);
}

// What the map shows, as JSON: the scene's name and, on the map, each
// level's button ({"level": 1, "open": true, "stars": 3}) as drawn.
EMSCRIPTEN_KEEPALIVE const char* match3_scene() {
  if (!g_game) return "{}";
  nlohmann::json levels = nlohmann::json::array();
  g_game->engine->world().VisitScene([&](GameObject& o) {
    if (auto* button = o.GetComponent<LevelButton>()) {
      int stars = 0;
      for (const Ref<Image>& star : button->stars)
        if (star && button->starLit && star->sprite == button->starLit) ++stars;
      levels.push_back({{"level", button->level + 1}, {"open", button->isUnlocked()}, {"stars", stars}});
    }
    return true;
  });
  std::string notice;
  if (const LevelMap* map = g_game->engine->world().FindObjectOfType<LevelMap>())
    if (map->noticeText && map->noticeText->gameObject().activeInHierarchy()) notice = map->noticeText->text;
  g_game->answer =
      nlohmann::json({{"scene", g_game->engine->scenes().active()}, {"levels", levels}, {"notice", notice}}).dump();
  return g_game->answer.c_str();
}

// The board's pieces by colour letter, rows from the top, "." where none is
// (a test's finger looks for a swap that makes a line).
EMSCRIPTEN_KEEPALIVE const char* match3_board() {
  if (!g_game) return "";
  Board* board = g_game->engine->world().FindObjectOfType<Board>();
  if (!board) return "";
  std::string& text = g_game->answer;
  text.clear();
  for (int y = board->height - 1; y >= 0; --y) {
    for (int x = 0; x < board->width; ++x) {
      const GamePiece* piece = board->allGamePieces.at(x, y).get();
      text.push_back(piece ? play::ColorLetter(piece->matchValue) : '.');
    }
    text.push_back('\n');
  }
  return text.c_str();
}

// Where things are on the screen, in screen pixels: the board's cells (once
// the board is set up), every control a finger can press with the first
// action it runs, and what the board keeps clear of. A test checks with it
// that everything fits and nothing overlaps, at every size.
EMSCRIPTEN_KEEPALIVE const char* match3_layout() {
  if (!g_game) return "{}";
  Engine& engine = *g_game->engine;
  auto box = [](const Rect& r) { return nlohmann::json{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; };
  const float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  nlohmann::json out{{"width", engine.screenWidth()}, {"height", engine.screenHeight()}, {"paused", engine.paused()}};
  nlohmann::json controls = nlohmann::json::array(), clear = nlohmann::json::array();
  engine.world().VisitScene([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    const auto* button = o.GetComponent<Button>();
    const auto* rect = o.GetComponent<RectTransform>();
    if (button && rect && button->interactable && !button->onClick.empty()) {
      const Rect r = rect->ScreenRect();
      // A window waiting off the screen, or sliding away, is not there to press.
      if (r.x + r.w > 0 && r.y + r.h > 0 && r.x < w && r.y < h && !play::IsSliding(*button))
        controls.push_back({{"action", button->onClick.front().action}, {"name", o.name},
                            {"inPauseLayer", engine.InPauseLayer(&o)}, {"rect", box(r)}});
    }
    return true;
  });
  out["controls"] = controls;
  if (Board* board = engine.world().FindObjectOfType<Board>()) {
    if (const Camera* camera = Camera::Main(engine); camera && !board->allTiles.empty() && board->allTiles.at(0, 0)) {
      const Vec2 a = camera->WorldToScreen({-0.5f, static_cast<float>(board->height) - 0.5f, 0});
      const Vec2 b = camera->WorldToScreen({static_cast<float>(board->width) - 0.5f, -0.5f, 0});
      out["board"] = box({a.x, a.y, b.x - a.x, b.y - a.y});
      out["cell"] = (b.x - a.x) / static_cast<float>(board->width);
    }
    if (const auto* fit = board->GetComponent<ScreenFit>())
      for (const Ref<RectTransform>& r : fit->keepClearOf)
        if (r && r->gameObject().activeInHierarchy()) clear.push_back({{"name", r->gameObject().name}, {"rect", box(r->ScreenRect())}});
  }
  out["clear"] = clear;
  g_game->answer = out.dump();
  return g_game->answer.c_str();
}

// The safe area's insets in CSS pixels (the page reads env(safe-area-inset-*)
// on every resize); the game lays its controls out clear of them.
EMSCRIPTEN_KEEPALIVE void match3_set_safe_area(double left, double top, double right, double bottom) {
  if (!g_game) return;
  const double ratio = emscripten_get_device_pixel_ratio();
  g_game->engine->SetSafeArea({static_cast<float>(left * ratio), static_cast<float>(top * ratio),
                               static_cast<float>(right * ratio), static_cast<float>(bottom * ratio)});
  Wake();
}

// Asked by the page as soon as the game has downloaded, before the "Play"
// tap: a bad parameter is told at once, not after the player's first touch.
EMSCRIPTEN_KEEPALIVE const char* match3_check_query(const char* query) {
  static std::string answer;
  answer = CheckQuery(query ? query : "");
  return answer.c_str();
}

// The browser's back (or a phone's) during a level: the pause menu, and from
// there the map (the page leaves on the map by itself).
EMSCRIPTEN_KEEPALIVE void match3_back() {
  if (!g_game) return;
  g_game->engine->Back();
  Wake();
}

// Pictures drawn so far: a still screen draws none (frames may still run,
// making up the game time slept through).
EMSCRIPTEN_KEEPALIVE double match3_drawn() { return g_game ? static_cast<double>(g_game->app->presentCount()) : 0; }

// Frames run so far: none while the page is hidden.
EMSCRIPTEN_KEEPALIVE double match3_frame() { return g_game ? static_cast<double>(g_game->engine->clock().frameCount) : 0; }

// Starts timing each frame's work (start 1), or stops and answers the times
// since the start as a JSON array of milliseconds (start 0).
EMSCRIPTEN_KEEPALIVE const char* match3_time_frames(int start) {
  static std::string answer;
  g_isTimingFrames = start != 0;
  answer = g_isTimingFrames ? "[]" : nlohmann::json(g_frameWork).dump();
  g_frameWork.clear();
  return answer.c_str();
}

// The page is hidden (another tab, the phone's home screen) or shown again:
// no frames and no game time pass in between, and a level with a pause menu
// comes back to it open, as after the desktop window loses its focus.
EMSCRIPTEN_KEEPALIVE void match3_set_visible(int visible) {
  if (!g_game) return;
  g_isHidden = !visible;
  if (visible) {
    g_game->app->RestartClock();
    g_game->app->ComeBack();
    if (g_isAsleep) {
      Wake();
    } else {
      emscripten_resume_main_loop();
    }
  } else {
    g_game->app->GoAway();
    emscripten_pause_main_loop();
  }
}

}  // extern "C"

// The page calls main as soon as the game has downloaded, and the game is
// made then, all but its sound and its frames: the campaign registered, the
// window and its WebGL context opened, the first scene loaded, its pictures
// loaded and the scene drawn out of sight (its text made). Each is a step of
// its own, the pictures a few at a time, so that the page stays responsive
// in between. The player's tap (match3_play) then only opens the sound and
// starts the frames.
namespace {

Game* g_prepared = nullptr;  // Made, waiting for the tap.
bool g_withHooks = false;

void Next(void (*step)(void*), Game* game) { emscripten_set_timeout(step, 0, game); }

void DrawAhead(void* data) {
  auto* game = static_cast<Game*>(data);
  game->app->DrawAhead();
  g_prepared = game;
  PagePrepared();
}

// The scene's pictures, its templates' too: what the first frame makes of
// them (the map's level buttons) is drawn with pictures already loaded. Its
// short sounds too: the first clear of a colour, or a colour bomb's, would
// otherwise read its sound in the frame that clears.
void LoadPictures(void* data) {
  auto* game = static_cast<Game*>(data);
  const double until = emscripten_get_now() + kPreparingSlice;
  while (!game->pictures.empty() && emscripten_get_now() < until) {
    game->app->Preload(game->pictures.back());
    game->pictures.pop_back();
  }
  while (game->pictures.empty() && !game->sounds.empty() && emscripten_get_now() < until) {
    game->app->PreloadSound(game->sounds.back());
    game->sounds.pop_back();
  }
  Next(game->pictures.empty() && game->sounds.empty() ? DrawAhead : LoadPictures, game);
}

void LoadScene(void* data) {
  auto* game = static_cast<Game*>(data);
  if (const Result<> begun = game->game.Begin(game->save.get()); !begun) {
    ShowError(begun.error());
    return;
  }
  game->pictures = game->game.library().assets().PicturePaths();
  game->sounds = game->game.library().assets().SoundPaths(kShortSound);
  Next(LoadPictures, game);
}

void OpenWindow(void* data) {
  auto* game = static_cast<Game*>(data);
  SdlOptions options;
  options.files = game->files;
  // A phone's GPU draws through WebGL at the screen's density; the software
  // renderer would draw at CSS pixels and copy every frame through the CPU.
  options.renderer = RendererKind::Accelerated;
  options.backQuits = false;
  // A browser lets a page's sound run only from the player's touch.
  options.soundLater = true;
  auto window = std::make_unique<SdlApp>(*game->engine, options);
  game->app = window.get();
  if (const Result<> opened = game->game.Open(std::move(window)); !opened) {
    ShowError(opened.error());
    return;
  }
  Next(LoadScene, game);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void match3_play() {
  if (!g_prepared || g_game) return;
  g_game = g_prepared;
  g_game->app->StartSound();
  g_game->app->SetWakeCallback(Wake, nullptr);
  PageReady(g_withHooks ? 1 : 0);
  // The browser calls Frame once per screen refresh from now on.
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
}

int main(int argc, char** argv) {
  PageOptions page;
  std::string error;
  if (!ParseQuery(argc > 1 ? argv[1] : "", page, error)) {
    ShowError(error);
    return 2;
  }
  // A new board every visit unless the page fixes the seed (tests, bug
  // reports); below 2^63 so that seed= takes it back.
  if (!page.hasSeed)
    page.seed = GameSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                                                   .count()),
                         1);
  auto* game = new Game();
  g_withHooks = page.trace;
  play::GameSetup setup;
  setup.files = game->files = FolderSource::Open(kPackageRoot);
  setup.seed = page.seed;
  // Compiling the campaign's 40 levels before the map was most of the wait
  // for "Play"; a player opens them one at a time (the level check and the
  // tests compile every one of them).
  setup.compileLevelsWhenOpened = true;
  if (page.level.empty()) {
    Result<CampaignList> list = play::ReadCampaignList(*setup.files, kCampaignFile, kCampaignFile);
    if (!list) {
      ShowError(list.error());
      return 2;
    }
    setup.campaign = *std::move(list);
  } else {
    setup.level = setup.levelShownAs = page.level + ".json";
  }
  // The trace hears the game from the start, the registration's warnings too,
  // though not the browser's default for motion, which no player chose. The
  // page offers the level editor: the map shows its control.
  setup.onEngine = [game, trace = page.trace](Engine& engine) {
    if (PrefersReducedMotion()) {
      Settings calm = engine.services().settings();
      calm.reduceMotion = true;
      engine.services().SetSettings(calm);
    }
    if (trace) game->trace = std::make_unique<play::TraceWriter>(engine, game->traceOut);
    // A scene that cannot be built (a level compiled as it opens) leaves
    // nothing on the screen: the page says why in the game's place, with
    // the way back to the campaign.
    engine.log().AddSink([](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) PageFailed(std::string(text).c_str());
    });
    game->editorLink = engine.events().Subscribe<EditorAsked>([](const EditorAsked&) { OpenEditorPage(); });
  };
  if (const Result<> made = game->game.Init(setup); !made) {
    ShowError(made.error());
    return 2;
  }
  Engine& engine = game->game.engine();
  game->engine = &engine;
  if (game->game.campaign()) {
    std::string why;
    if (BrowserSaveStore::IsAvailable(why)) {
      game->save = std::make_unique<BrowserSaveStore>();
    } else {
      game->game.campaign()->KeepNothing("this browser keeps nothing for the page: " + why);
    }
  }
  game->sceneLoaded = engine.events().Subscribe<SceneLoaded>([game](const SceneLoaded&) {
    const Campaign* campaign = game->game.campaign();
    PageScene(!campaign || game->engine->scenes().active() != campaign->mapScene() ? 1 : 0);
  });
  Next(OpenWindow, game);
  return 0;
}
