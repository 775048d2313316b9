#include "platform/sdl/SdlApp.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"

namespace m3 {

namespace {
// The shortest frame while something moves.
constexpr double kFrameTime = 1.0 / 60.0;
// The longest sleep when nothing at all is due; a safety net only.
constexpr double kLongestSleep = 0.5;
}  // namespace

SdlApp::SdlApp(Engine& engine, SdlOptions options) : engine_(engine), options_(std::move(options)) {}

SdlApp::~SdlApp() {
  SetWakeCallback(nullptr, nullptr);
  if (engine_.services().audio() == audio_.get()) engine_.services().SetAudioOutput(nullptr);
  engine_.services().SetHaptics(nullptr);
  audio_.reset();
  drawer_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttf_) TTF_Quit();
  if (image_) IMG_Quit();
  SDL_Quit();
}

Result<> SdlApp::Init() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Error{std::string("cannot start SDL: ") + SDL_GetError()};
  // Without a display SDL falls back to drawing off screen: good for a
  // screenshot, but a game in a window nobody sees would only hang there.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!options_.fixedStep && (driver == "offscreen" || driver == "dummy"))
    return Error{"no display to open a window on (set DISPLAY, or use --screenshot)"};
  image_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!image_) engine_.log().Warning(std::string("no PNG support: ") + IMG_GetError());
  ttf_ = TTF_Init() == 0;
  if (!ttf_) engine_.log().Warning(std::string("no fonts: ") + TTF_GetError());

  // Touch and mouse arrive separately; do not let one pose as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_)
    return Error{std::string("cannot open a window: ") + SDL_GetError()};
  const Uint32 flags = options_.fixedStep ? 0 : SDL_RENDERER_PRESENTVSYNC;
  if (options_.renderer == RendererKind::Accelerated)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | flags);
  // Left to itself, the software renderer's window surface first opens an
  // OpenGL context to see whose driver it is, which loads the whole GL stack
  // (tens of megabytes, a good part of the start-up) for nothing.
  if (!renderer_) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_)
    return Error{std::string("cannot draw in the window: ") + SDL_GetError()};
  SDL_RendererInfo info;
  isSoftware_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (!options_.files)
    return Error{"no files to read the pictures and sounds from"};
  drawer_ = std::make_unique<SdlRenderer>(renderer_, options_.files, options_.fontFiles ? options_.fontFiles : options_.files,
                                          options_.fontFile, engine_.log());
  drawer_->KeepScaledPictures(isSoftware_);
  if (!options_.soundLater) StartSound();
#ifdef __EMSCRIPTEN__
  // Only the browser has a vibration call; elsewhere the menu hides the control.
  engine_.services().SetHaptics(&haptics_);
#endif
  SyncScreenSize();
  return {};
}

void SdlApp::StartSound() {
  if (isSoundStarted_ || !drawer_) return;
  isSoundStarted_ = true;
  if (!audio_) audio_ = std::make_unique<SdlAudio>(options_.files, engine_.log());
  audio_->OpenInBackground();
}

void SdlApp::Preload(const std::string& picture) {
  if (drawer_) drawer_->Preload(picture);
}

void SdlApp::PreloadSound(const std::string& path) {
  if (!drawer_) return;
  if (!audio_) audio_ = std::make_unique<SdlAudio>(options_.files, engine_.log());
  audio_->Preload(path);
}

void SdlApp::DrawAhead() {
  if (!drawer_) return;
  mustDraw_ = true;
  DrawFrame();
  mustDraw_ = true;
}

void SdlApp::SyncScreenSize() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w > 0 && h > 0 && (w != engine_.screenWidth() || h != engine_.screenHeight())) engine_.SetScreenSize(w, h);
}

// Window coordinates to the renderer's pixels, which differ on high-density
// screens.
void SdlApp::Push(int type, float windowX, float windowY) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = static_cast<float>(engine_.screenWidth()) / static_cast<float>(std::max(1, ww));
  const float sy = static_cast<float>(engine_.screenHeight()) / static_cast<float>(std::max(1, wh));
  engine_.input().Push({static_cast<PointerType>(type), windowX * sx, windowY * sy});
}

void SdlApp::PumpEvents() {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: isQuitting_ = true; break;
      case SDL_KEYDOWN:
        // The scene's pause menu takes the back key; without one it quits.
        if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat &&
            !engine_.Back() && options_.backQuits)
          isQuitting_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
          mustDraw_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) GoAway();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) ComeBack();
        break;
      case SDL_APP_WILLENTERBACKGROUND: GoAway(); break;
      case SDL_APP_DIDENTERFOREGROUND: ComeBack(); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || isFingerDown_) break;
        isMouseDown_ = true;
        Push(static_cast<int>(PointerType::Down), static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || isFingerDown_) break;
        Push(static_cast<int>(PointerType::Move), static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !isMouseDown_) break;
        isMouseDown_ = false;
        Push(static_cast<int>(PointerType::Up), static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
      // Only the first finger plays; the others are ignored until it lifts.
      case SDL_FINGERDOWN:
        if (isFingerDown_ || isMouseDown_) break;
        isFingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        Push(static_cast<int>(PointerType::Down), e.tfinger.x * static_cast<float>(ww),
             e.tfinger.y * static_cast<float>(wh));
        break;
      case SDL_FINGERMOTION:
        if (!isFingerDown_ || e.tfinger.fingerId != finger_) break;
        Push(static_cast<int>(PointerType::Move), e.tfinger.x * static_cast<float>(ww),
             e.tfinger.y * static_cast<float>(wh));
        break;
      case SDL_FINGERUP:
        if (!isFingerDown_ || e.tfinger.fingerId != finger_) break;
        isFingerDown_ = false;
        Push(static_cast<int>(PointerType::Up), e.tfinger.x * static_cast<float>(ww),
             e.tfinger.y * static_cast<float>(wh));
        break;
      default: break;
    }
  }
}

// Away from the game (another window has focus, the app is in the
// background) the game's time stands still. A scene with a pause menu stays
// paused until the player resumes it; one without resumes by itself.
void SdlApp::GoAway() {
  if (isAway_) return;
  isAway_ = true;
  if (!engine_.paused()) {
    engine_.SetPaused(true);
    isPausedByAway_ = true;
  }
}

void SdlApp::ComeBack() {
  if (!isAway_) return;
  isAway_ = false;
  if (isPausedByAway_ && engine_.paused() && !engine_.pauseLayer()) engine_.SetPaused(false);
  isPausedByAway_ = false;
}

bool SdlApp::DrawFrame() {
  SyncScreenSize();
  list_.Build(engine_);
  if (!mustDraw_ && list_.SamePicture(shown_)) return false;
  // Drawing in software is the frame's whole cost, and its target keeps its
  // picture from frame to frame: only the part that changed is drawn again.
  // An accelerated renderer's target does not keep it; it draws everything.
  // Changes far apart (glowing pieces in opposite corners) redraw only their
  // own parts.
  const float w = static_cast<float>(engine_.screenWidth()), h = static_cast<float>(engine_.screenHeight());
  std::vector<ScreenArea> areas;
  float changed = w * h;
  if (isSoftware_ && !mustDraw_) {
    areas = list_.ChangedAreas(shown_, w, h, 16, drawer_->Rules());
    if (areas.empty()) return false;
    changed = 0;
    for (const ScreenArea& a : areas) changed += a.w * a.h;
  }
  const bool isPartial = changed < 0.8f * w * h;
  drawer_->Draw(list_, isPartial ? &areas : nullptr);
  std::swap(list_, shown_);
  mustDraw_ = false;
  return true;
}

bool SdlApp::Frame() {
  if (!Poll()) return false;
  Step();
  Present();
  return true;
}

bool SdlApp::Poll() {
  if (isQuitting_) return false;
  if (lastTicks_ == 0) lastTicks_ = SDL_GetPerformanceCounter();
  PumpEvents();
  return !isQuitting_ && !engine_.quitRequested();
}

void SdlApp::Step() {
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  if (options_.fixedStep) {
    engine_.Frame(1.0f / 60.0f);
  } else {
    // A stall is cut short, so pieces do not jump; time that the loop chose
    // to sleep, with nothing due, is not a stall and is made up in full, in
    // frames no longer than a stalled one.
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = std::clamp(static_cast<double>(now - lastTicks_) / ticks, 0.0, slept_ + kMaxFrameTime);
    lastTicks_ = now;
    slept_ = 0;
    const int steps = std::max(1, static_cast<int>(std::ceil(elapsed / kMaxFrameTime - 1e-9)));
    const auto dt = static_cast<float>(elapsed / steps);
    for (int i = 0; i < steps; ++i) engine_.Frame(dt, dt);
  }
  // The sound joins once a picture is on the screen: taking it in starts
  // the scene's music, which is decoded and resampled whole, and that must
  // not hold up the first picture.
  if (audio_ && hasShown_) {
    bool opened = false;
    if (audio_->OpenFinished(opened) && opened) engine_.services().SetAudioOutput(audio_.get());
    audio_->Update();
  }
}

void SdlApp::Present() {
  if (DrawFrame()) {
    SDL_RenderPresent(renderer_);
    ++presents_;
    hasShown_ = true;
  }
}

double SdlApp::PlanSleep() {
  if (options_.fixedStep || isAwake_) return 0;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTicks_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  // A frame a 60th of a second after the last at the soonest (a present
  // that waited for the screen has used that up already), later when nothing
  // is due before; input ends the wait at once.
  const double until = std::min(std::max(kFrameTime, engine_.SecondsUntilDue()), kLongestSleep);
  const double wait = until - spent;
  if (wait <= 0) return 0;
  // Whole milliseconds, rounded up: waking before the due moment would only
  // cost a frame that finds nothing to do.
  slept_ = std::ceil(wait * 1000.0) / 1000.0;
  return slept_;
}

void SdlApp::WaitForNextFrame() {
  const double wait = PlanSleep();
  if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::lround(wait * 1000.0)));
}

void SdlApp::SetWakeCallback(void (*wake)(void*), void* data) {
  auto watch = [](void* self, SDL_Event*) -> int {
    auto* app = static_cast<SdlApp*>(self);
    if (app->wake_) app->wake_(app->wakeData_);
    return 0;
  };
  SDL_DelEventWatch(watch, this);
  wake_ = wake;
  wakeData_ = data;
  if (wake) SDL_AddEventWatch(watch, this);
}

std::string SdlApp::rendererName() const {
  SDL_RendererInfo info;
  return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

Result<> SdlApp::SaveScreenshot(const std::string& path) {
  if (!renderer_) return Error{"cannot save the screenshot " + path + ": no window"};
  mustDraw_ = true;
  DrawFrame();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  bool ok = surface && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels,
                                            surface->pitch) == 0;
  if (ok) {
    // The window's own alpha means nothing; the picture is opaque.
    auto* px = static_cast<Uint8*>(surface->pixels);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * surface->pitch + x * 4 + 3] = 255;
  }
  ok = ok && IMG_SavePNG(surface, path.c_str()) == 0;
  const std::string why = ok ? "" : SDL_GetError();
  if (surface) SDL_FreeSurface(surface);
  SDL_RenderPresent(renderer_);
  hasShown_ = true;
  if (!ok) return Error{"cannot save the screenshot " + path + ": " + why};
  return {};
}

}  // namespace m3

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Browsers without the call (or that refuse it) simply do not vibrate.
EM_JS(void, BrowserVibrate, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});
#endif

namespace m3 {

void SdlHaptics::Vibrate(int milliseconds) {
#ifdef __EMSCRIPTEN__
  BrowserVibrate(milliseconds);
#else
  (void)milliseconds;
#endif
}

}  // namespace m3
