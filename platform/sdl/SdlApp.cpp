#include "platform/sdl/SdlApp.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"

namespace m3 {

namespace {
constexpr double kMinFrameTime = 1.0 / 120.0;
}  // namespace

SdlApp::SdlApp(Engine& engine, SdlOptions options) : engine_(engine), options_(std::move(options)) {}

SdlApp::~SdlApp() {
  if (engine_.audio() == audio_.get()) engine_.SetAudioOutput(nullptr);
  engine_.SetHaptics(nullptr);
  audio_.reset();
  drawer_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttf_) TTF_Quit();
  if (image_) IMG_Quit();
  SDL_Quit();
}

bool SdlApp::Init(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drawing off screen: good for a
  // screenshot, but a game in a window nobody sees would only hang there.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (options_.screenshot.empty() && (driver == "offscreen" || driver == "dummy")) {
    error = "no display to open a window on (set DISPLAY, or use --screenshot)";
    return false;
  }
  image_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!image_) engine_.log().Warning(std::string("no PNG support: ") + IMG_GetError());
  ttf_ = TTF_Init() == 0;
  if (!ttf_) engine_.log().Warning(std::string("no fonts: ") + TTF_GetError());

  // Touch and mouse arrive separately; do not let one pose as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  const Uint32 flags = options_.screenshot.empty() ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | flags);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  if (!options_.files) {
    error = "no files to read the pictures and sounds from";
    return false;
  }
  drawer_ = std::make_unique<SdlRenderer>(renderer_, options_.files, options_.fontFiles ? options_.fontFiles : options_.files,
                                          options_.fontFile, engine_.log());
  audio_ = std::make_unique<SdlAudio>(options_.files, engine_.log());
  if (audio_->Open()) engine_.SetAudioOutput(audio_.get());
#ifdef __EMSCRIPTEN__
  // Only the browser has a vibration call; elsewhere the menu hides the control.
  engine_.SetHaptics(&haptics_);
#endif
  SyncScreenSize();
  return true;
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
            !engine_.Back())
          isQuitting_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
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

void SdlApp::DrawFrame() {
  SyncScreenSize();
  list_.Build(engine_);
  drawer_->Draw(list_);
}

SdlApp::TickResult SdlApp::Tick(std::string& error) {
  if (isQuitting_) return TickResult::Done;
  const bool isScreenshot = !options_.screenshot.empty();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  if (lastTicks_ == 0) lastTicks_ = SDL_GetPerformanceCounter();
  PumpEvents();
  if (isQuitting_ || engine_.quitRequested()) return TickResult::Done;
  float dt = 1.0f / 60.0f;
  if (!isScreenshot) {
    const Uint64 now = SDL_GetPerformanceCounter();
    dt = std::clamp(static_cast<float>(static_cast<double>(now - lastTicks_) / ticks), 0.0f, kMaxFrameTime);
    lastTicks_ = now;
  }
  if (options_.feed && !options_.feed->Finished() && !options_.feed->BeforeFrame(error)) return TickResult::Failed;
  engine_.Frame(dt, dt);
  if (audio_) audio_->Update();
  DrawFrame();
  const bool isDue = !options_.feed ? ++frame_ >= options_.frames
                                    : options_.feed->Finished() && frame_++ >= options_.frames;
  if (isScreenshot && isDue) {
    const bool saved = SaveScreenshot(error);
    SDL_RenderPresent(renderer_);
    isQuitting_ = true;
    return saved ? TickResult::Done : TickResult::Failed;
  }
  SDL_RenderPresent(renderer_);
  return TickResult::Running;
}

void SdlApp::WaitForNextFrame() {
  if (!options_.screenshot.empty()) return;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTicks_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  if (spent < kMinFrameTime) SDL_Delay(static_cast<Uint32>((kMinFrameTime - spent) * 1000.0));
}

bool SdlApp::SaveScreenshot(std::string& error) {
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
  ok = ok && IMG_SavePNG(surface, options_.screenshot.c_str()) == 0;
  if (!ok) error = "cannot save the screenshot " + options_.screenshot + ": " + SDL_GetError();
  if (surface) SDL_FreeSurface(surface);
  return ok;
}

}  // namespace m3

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace m3 {

void SdlHaptics::Vibrate(int milliseconds) {
#ifdef __EMSCRIPTEN__
  // Browsers without the call (or that refuse it) simply do not vibrate.
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, milliseconds);
#else
  (void)milliseconds;
#endif
}

}  // namespace m3
