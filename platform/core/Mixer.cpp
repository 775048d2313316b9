#include "platform/core/Mixer.h"

#include <algorithm>

#include "platform/core/Widgets.h"

namespace m3 {

namespace {
float VolumeOf(const AudioSource& s) { return Clamp01(s.volume); }
float StepOf(const AudioSource& s) { return std::max(0.0f, s.pitch); }
}  // namespace

void Mixer::Play(Samples samples, const AudioSource& source) {
  if (!samples || samples->empty()) return;
  Voice v;
  v.samples = std::move(samples);
  v.source = &source;
  v.step = StepOf(source);
  v.volume = VolumeOf(source);
  voices_.push_back(std::move(v));
}

void Mixer::Update() {
  for (Voice& v : voices_) {
    if (v.isReleased) continue;
    if (const AudioSource* s = v.source.get()) {
      v.step = StepOf(*s);
      v.volume = VolumeOf(*s);
    } else {
      v.isReleased = true;
    }
  }
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  const float fadeStep = 1.0f / (0.005f * static_cast<float>(rate_));
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    const double end = static_cast<double>(s.size() - 1);
    for (int i = 0; i < frames; ++i) {
      if (v.position > end || v.fade <= 0) break;
      const auto at = static_cast<size_t>(v.position);
      const float t = static_cast<float>(v.position - static_cast<double>(at));
      const float next = at + 1 < s.size() ? s[at + 1] : s[at];
      out[i] += (s[at] + (next - s[at]) * t) * v.volume * v.fade;
      v.position += v.step;
      if (v.isReleased) v.fade -= fadeStep;
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) {
                                 return v.fade <= 0 || v.position > static_cast<double>(v.samples->size() - 1);
                               }),
                voices_.end());
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace m3
