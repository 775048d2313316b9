/*
 * Turns each input sample into the gain it needs, takes the smallest need in a sliding window, and
 * averages that over the look-ahead. The resulting gain multiplies the sample that entered
 * `lookahead_` steps earlier. All state carries over between calls to Process, so the block size
 * does not change the output.
 */
#include "platform/core/Limiter.h"

#include <algorithm>
#include <cmath>

namespace m3 {

// At 48000 Hz, 0.002 s gives 96 samples of delay and 97 needs. The minimum of 1 keeps the rings
// from being empty, since Process divides by `lookahead_`.
Limiter::Limiter(int rate, float ceiling, float lookaheadSeconds, float releaseSeconds)
    : ceiling_(ceiling),
      lookahead_(std::max(1, static_cast<int>(std::lround(lookaheadSeconds * static_cast<float>(rate))))),
      recovery_(1.0f - std::exp(-1.0f / std::max(1.0f, releaseSeconds * static_cast<float>(rate)))),
      delayed_(static_cast<size_t>(lookahead_), 0.0f),
      needs_(static_cast<size_t>(lookahead_) + 1),
      heldRing_(static_cast<size_t>(lookahead_), 1.0f),
      heldSum_(lookahead_) {}

void Limiter::Process(float* samples, int frames) {
  const size_t window = needs_.size();  // lookahead_ + 1 samples
  for (int i = 0; i < frames; ++i, ++count_) {
    const float in = samples[i];
    const float level = std::fabs(in);
    const float need = level > ceiling_ ? ceiling_ / level : 1.0f;
    // The window's smallest need: drop what a smaller one hides or what has left.
    while (needsSize_ > 0 && needs_[(needsFront_ + needsSize_ - 1) % window].gain >= need) --needsSize_;
    needs_[(needsFront_ + needsSize_) % window] = {count_, need};
    ++needsSize_;
    // With a window of 97 at count 100, entries up to 3 leave. The need just added always stays,
    // so the front is valid.
    while (needs_[needsFront_].at <= count_ - static_cast<int64_t>(window)) {
      needsFront_ = (needsFront_ + 1) % window;
      --needsSize_;
    }
    held_ = std::min(needs_[needsFront_].gain, held_ + (1.0f - held_) * recovery_);
    const auto slot = static_cast<size_t>(count_ % lookahead_);
    heldSum_ += static_cast<double>(held_) - static_cast<double>(heldRing_[slot]);
    heldRing_[slot] = held_;
    gain_ = std::min(1.0f, static_cast<float>(heldSum_ / lookahead_));
    // Read before the slot is overwritten: it still holds the input from `lookahead_` samples ago.
    const float out = delayed_[slot] * gain_;
    delayed_[slot] = in;
    // Rounding in the running sum is all this ever catches.
    samples[i] = std::clamp(out, -ceiling_, ceiling_);
  }
}

}  // namespace m3
