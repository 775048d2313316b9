#pragma once
// The SDL back end's window and its frame: the engine gets measured frame
// times (clamped, so a stall does not make pieces jump), pointer events from
// the mouse or the first finger, and the drawing of every frame whose picture
// differs from the one on the screen. The program owns the loop and calls
// Frame() once a frame: the desktop in a loop of its own, the browser from
// its animation callback. Between frames the desktop sleeps until input comes
// or the game has something due (WaitForNextFrame), so a still screen costs
// next to nothing; the time slept is game time all the same. A script's
// input and a screenshot are the program's: it feeds the one before a frame
// and asks for the other after it.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/DrawList.h"
#include "platform/core/FileSource.h"
#include "platform/core/Result.h"
#include "platform/core/Settings.h"

namespace m3 {

class Engine;
class SdlAudio;
class SdlRenderer;

// The browser's vibration call; nothing on the desktop.
class SdlHaptics : public Haptics {
 public:
  void Vibrate(int milliseconds) override;
};

// Software draws on the processor and loads no graphics driver: the least
// memory and the quickest first picture. The other asks SDL for its
// accelerated renderer (OpenGL or the platform's own) and falls back to
// software.
enum class RendererKind { Software, Accelerated };

struct SdlOptions {
  std::string title = "Match 3";
  int width = 540, height = 960;
  // Pictures, sounds and the font are read from here: the levels folder.
  std::shared_ptr<const FileSource> files;
  std::string fontFile = "assets/fonts/DejaVuSans-Bold.ttf";
  // Where the font is read from, when not from `files`.
  std::shared_ptr<const FileSource> fontFiles;
  // Frames at a fixed 1/60 s step, as fast as they come (no waiting for the
  // screen, no sleeping), in a window that may be off any screen: for a
  // picture that is the same every run.
  bool fixedStep = false;
  RendererKind renderer = RendererKind::Software;
  // The back key ends the program when the scene does not take it (on the
  // map, say). A browser page leaves by its own back instead, and an
  // ended loop would only leave a frozen page.
  bool backQuits = true;
  // The sound opens only at StartSound(): a browser lets a page's sound run
  // only from the player's touch, and the page opens everything else before.
  bool soundLater = false;
};

// The longest frame the game is told about, in seconds.
constexpr float kMaxFrameTime = 1.0f / 15.0f;

class SdlApp : public Backend {
 public:
  SdlApp(Engine& engine, SdlOptions options);
  ~SdlApp() override;
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // Opens the window, the renderer and (unless soundLater) the sound, and
  // gives the engine the window's size. One line when no window can be made.
  Result<> Init() override;
  // Opens the sound of a window made with soundLater; once only.
  void StartSound();
  // Before the first frame, while the page waits for the player: loads a
  // picture the scene may show once it runs, and draws the scene as it
  // stands without showing it, so that its pictures and text are made then
  // rather than in the first frame (which draws all the same).
  void Preload(const std::string& picture);
  // Also a sound the scene may play, read and decoded ahead (see SdlAudio::Preload).
  void PreloadSound(const std::string& path);
  void DrawAhead();
  // One frame: the pending events, one engine frame, the drawing. False once
  // the window has closed or the game asked to quit.
  bool Frame() override;
  // The three parts of a frame, for a program that feeds input or takes a
  // picture in between: the pending events (false as Frame: input fed after
  // them lands where the screen now is), one engine frame, the drawing.
  bool Poll();
  void Step();
  void Present();
  bool isOpen() const { return drawer_ != nullptr; }
  // Draws the whole frame anew, saves it as a PNG and presents it: in place
  // of Present.
  Result<> SaveScreenshot(const std::string& path);
  // While the program feeds input of its own (a script), no frame waits.
  void SetAwake(bool awake) { isAwake_ = awake; }
  // Between frames of a loop of the program's own: waits for the next input
  // event or the next moment the game has something due, at most a 60th of
  // a second while anything moves. No wait at a fixed step or while awake.
  void WaitForNextFrame();
  // The same wait for a loop that sleeps outside SDL (the browser's): the
  // seconds until the next frame, 0 for none, counted as slept so that the
  // next frame makes the time up in full as after WaitForNextFrame.
  double PlanSleep();
  // Calls wake from inside the handler of every event SDL takes in (input,
  // a resize), so such a loop wakes at once; null stops it.
  void SetWakeCallback(void (*wake)(void*), void* data);
  // Pictures presented and frames run so far (the benchmarks read them).
  uint64_t presentCount() const { return presents_; }
  // The renderer SDL gave ("software", "opengl", ...).
  std::string rendererName() const;
  // The next frame is timed from its own start, not from the last one: after
  // a pause (a hidden page) the game does not jump by the time away.
  void RestartClock() { lastTicks_ = 0; }
  // The player left (focus lost, the app or the page sent to the background)
  // or came back. Leaving pauses the game, which opens a level's pause menu;
  // coming back resumes only a game that has no menu to resume it from.
  void GoAway();
  void ComeBack();

 private:
  void PumpEvents();
  void Push(int type, float windowX, float windowY);
  void SyncScreenSize();
  // Draws and presents when the picture changed; true when it did.
  bool DrawFrame();

  Engine& engine_;
  SdlOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> drawer_;
  std::unique_ptr<SdlAudio> audio_;  // Made at StartSound, or earlier to preload.
  bool isSoundStarted_ = false;
  DrawList list_, shown_;  // The frame just built; the one on the screen.
  bool mustDraw_ = true;     // The screen lost its picture (exposed, resized).
  bool isSoftware_ = false;
  double slept_ = 0;         // Seconds the last wait meant to sleep.
  void (*wake_)(void*) = nullptr;
  void* wakeData_ = nullptr;
  uint64_t presents_ = 0;
  bool hasShown_ = false;    // A picture has been presented.
  SdlHaptics haptics_;
  bool isQuitting_ = false;
  bool isAwake_ = false;
  bool isAway_ = false;
  bool isPausedByAway_ = false;
  bool isMouseDown_ = false;
  SDL_FingerID finger_ = 0;
  bool isFingerDown_ = false;
  bool ttf_ = false;
  bool image_ = false;
  uint64_t lastTicks_ = 0;
};

}  // namespace m3
