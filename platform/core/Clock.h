#pragma once
#include <cstdint>

namespace m3 {

// Game time follows the game's speed; real time does not. Both start at 0
// when the engine is made and advance at the start of every frame.
struct FrameClock {
  double time = 0;             // Game seconds since start.
  double realTime = 0;         // Real seconds since start.
  float deltaTime = 0;         // Game seconds of this frame.
  float unscaledDeltaTime = 0; // Real seconds of this frame.
  float timeScale = 1;
  uint64_t frameCount = 0;     // Frames begun so far.
};

}  // namespace m3
