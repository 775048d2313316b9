/*
 * Mixes two lists of voices into one mono stream: effects, which follow a source, and music, which
 * does not. Play and Update copy volume and pitch into a voice, and Mix works from those copies.
 * Mix clears the buffer, adds the effects, then the music, and runs the limiter last so that it
 * sees the whole sum. Stopping a sound only marks it or turns its gain downwards; Mix carries out
 * the fade and then erases the voice.
 */
#include "platform/core/Mixer.h"

#include <algorithm>

#include "platform/core/Widgets.h"

namespace m3 {

namespace {
float VolumeOf(const AudioSource& s) { return Clamp01(s.volume); }
// A negative pitch becomes 0, because Mix only walks forwards and uses the position as an index.
float StepOf(const AudioSource& s) { return std::max(0.0f, s.pitch); }
}  // namespace

void Mixer::Play(Samples samples, const AudioSource& source) {
  if (!samples || samples->empty()) return;
  if (source.maxCopies > 0) {
    // The oldest go first: the new one's attack is what the player waits for.
    int sounding = 0;
    // Walks from newest to oldest. With a limit of 2 and two copies sounding, the newer counts 1
    // and stays, the older counts 2 and is released, which makes room for the new one.
    for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
      if (it->samples == samples && !it->isReleased && ++sounding >= source.maxCopies) it->isReleased = true;
  }
  Voice v;
  v.samples = std::move(samples);
  v.source = &source;
  v.step = StepOf(source);
  v.volume = VolumeOf(source);
  voices_.push_back(std::move(v));
}

void Mixer::Update() {
  for (Voice& v : voices_) {
    // A released voice keeps its last volume and pitch while it fades.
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
  // At 48000 Hz the fade takes 240 samples.
  const float fadeStep = 1.0f / (0.005f * static_cast<float>(rate_));
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    // Play refuses empty samples, so the size is at least 1 here and the subtraction cannot wrap.
    const double end = static_cast<double>(s.size() - 1);
    for (int i = 0; i < frames; ++i) {
      if (v.position > end || v.fade <= 0) break;
      const auto at = static_cast<size_t>(v.position);
      const float t = static_cast<float>(v.position - static_cast<double>(at));
      // Position 2.25 gives sample 2 plus a quarter of the step to sample 3; the last sample has
      // no successor and stands in for it.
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
  MixMusic(out, frames);
  limiter_.Process(out, frames);
}

void Mixer::PlayMusic(Samples samples, float volume, bool loop, float crossFade) {
  // At least one sample, so a cross-fade of 0 switches almost at once without dividing by zero.
  const int fade = std::max(1, static_cast<int>(std::max(0.0f, crossFade) * static_cast<float>(rate_)));
  for (MusicVoice& m : music_) m.gainStep = -1.0f / static_cast<float>(fade);
  musicVolume_ = volume;
  if (!samples || samples->empty()) return;
  MusicVoice v;
  v.samples = std::move(samples);
  v.loop = loop;
  // With nothing to fade from, the track starts at full gain. A track still fading out counts as
  // present until Mix erases it.
  v.gain = music_.empty() ? 1.0f : 0.0f;
  v.gainStep = music_.empty() ? 0.0f : 1.0f / static_cast<float>(fade);
  music_.push_back(std::move(v));
}

void Mixer::SetEnabled(bool sound, bool music) {
  if (!sound)
    for (Voice& v : voices_) v.isReleased = true;
  isMusicOn_ = music;
}

void Mixer::MixMusic(float* out, int frames) {
  const float muteStep = 1.0f / (0.25f * static_cast<float>(rate_));
  for (int i = 0; i < frames; ++i) {
    // Moves a little per sample, a quarter of a second from end to end, so switching music on or
    // off does not click.
    musicMute_ = std::clamp(musicMute_ + (isMusicOn_ ? muteStep : -muteStep), 0.0f, 1.0f);
    float sum = 0;
    for (MusicVoice& m : music_) {
      const std::vector<float>& s = *m.samples;
      // Voices are erased only after the block, so one that ends partway through it must be
      // skipped here, before its samples are indexed.
      if (m.position >= static_cast<double>(s.size()) || (m.gain <= 0 && m.gainStep < 0)) continue;
      sum += s[static_cast<size_t>(m.position)] * m.gain;
      m.gain = std::clamp(m.gain + m.gainStep, 0.0f, 1.0f);
      m.position += 1;
      if (m.loop && m.position >= static_cast<double>(s.size())) m.position = 0;
    }
    out[i] += sum * Clamp01(musicVolume_) * musicMute_;
  }
  music_.erase(std::remove_if(music_.begin(), music_.end(),
                              [](const MusicVoice& m) {
                                return m.position >= static_cast<double>(m.samples->size()) ||
                                       (m.gain <= 0 && m.gainStep < 0);
                              }),
               music_.end());
}

}  // namespace m3
