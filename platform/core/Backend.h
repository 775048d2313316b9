#pragma once
// What every back end offers the game's start-up, as Dear ImGui's back ends
// and sokol's app do: open, one frame, close. The window (platform/sdl) and
// the fixed-step runner of tests and the simulator (platform/headless) meet
// the same three calls; the program owns the loop and calls Frame once a
// frame. Screenshots and scripted input are fed from outside, by the program.
#include "platform/core/Result.h"

namespace m3 {

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens what the back end needs (a window, a sound device) and gives the
  // engine the screen's size. One line when it cannot.
  virtual Result<> Init() = 0;
  // One frame: the pending input, one engine frame, the picture. False once
  // the program should end (the window closed, the game asked to quit).
  virtual bool Frame() = 0;
  // Closes what Init opened; nothing when there is nothing open.
  virtual void Shutdown() {}
};

}  // namespace m3
