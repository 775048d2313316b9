#pragma once
// The last stage of the mix: a peak limiter. However many sounds pile up (a
// cascade clears a whole board, each piece with its own chime), what leaves
// it stays below `ceiling`. It looks a couple of milliseconds ahead and
// lowers the gain smoothly before a peak, rather than cutting the peak off,
// and lets the gain recover over a few tens of milliseconds. Below the
// ceiling it only delays the sound.
//
// The gain ahead of a sample is the lowest gain any sample within the
// look-ahead needs, recovering slowly once no sample needs it, then averaged
// over the look-ahead: every gain in that average is at most what the
// sample at its end needs, so the average is too, and the ramp down starts
// early enough to need no clamp.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace m3 {

class Limiter {
 public:
  explicit Limiter(int rate, float ceiling = 0.9f, float lookaheadSeconds = 0.002f, float releaseSeconds = 0.06f);
  // In place; the output runs `latency()` samples behind the input.
  void Process(float* samples, int frames);
  int latency() const { return lookahead_; }
  float ceiling() const { return ceiling_; }
  // The gain applied to the last sample out, 1 when nothing is being held down.
  float gain() const { return gain_; }

 private:
  struct Need {
    int64_t at;
    float gain;
  };
  float ceiling_;
  int lookahead_;
  float recovery_;  // Of the way back up to 1, per sample.
  int64_t count_ = 0;
  std::vector<float> delayed_;  // The last `lookahead_` inputs, a ring.
  // The smallest gains needed over the window, rising from front to back.
  std::vector<Need> needs_;
  size_t needsFront_ = 0, needsSize_ = 0;
  float held_ = 1;
  std::vector<float> heldRing_;  // The last `lookahead_` held gains, for the average.
  double heldSum_ = 0;
  float gain_ = 1;
};

}  // namespace m3
