/*
 * Renders the recording on demand: each call that changes the mix first renders the sound up to
 * the engine's current time, then changes the mixer. The recording's length is thus the point in
 * time reached, and it never shrinks. Clips are decoded at first use and cached, failures
 * included.
 */
#include "platform/headless/MixingAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Wav.h"
#include "platform/core/Widgets.h"

namespace m3 {

MixingAudio::MixingAudio(const Engine& engine, std::shared_ptr<const FileSource> files, int rate)
    : files_(std::move(files)), rate_(rate), mixer_(rate), engine_(engine), startedAt_(engine.clock().time) {}

Samples MixingAudio::Load(const std::string& path, bool loop) {
  // A looping track is resampled as a ring, apart from the same file played once.
  const std::string key = loop ? path + "#loop" : path;
  // A null entry is found too, so a failed clip is neither decoded nor reported again under this
  // key.
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  Samples samples;
  const Result<std::string> normal = files_->Resolve(path);
  const Result<std::string> bytes = normal ? files_->Read(*normal, FileKind::Sound) : Error{normal.error()};
  // The first of the three steps to fail carries its error into decoded.
  Result<std::vector<float>> decoded = bytes ? DecodeWav(*bytes, rate_, loop) : Error{bytes.error()};
  if (decoded)
    samples = std::make_shared<const std::vector<float>>(std::move(*decoded));
  else
    problems_.push_back("cannot load sound " + path + ": " + decoded.error());
  clips_.emplace(key, samples);
  return samples;
}

// Every change to the mix comes after the sound up to its moment.
void MixingAudio::Play(const AudioSource& source) {
  if (!source.clip) return;
  MixUntil(engine_.clock().time);
  if (Samples samples = Load(source.clip->path)) mixer_.Play(std::move(samples), source);
}

void MixingAudio::PlayMusic(const AudioClip* clip, float volume, bool loop, float crossFade) {
  MixUntil(engine_.clock().time);
  mixer_.PlayMusic(clip ? Load(clip->path, loop) : Samples(), volume, loop, crossFade);
}

void MixingAudio::SetMusicVolume(float volume) {
  MixUntil(engine_.clock().time);
  mixer_.SetMusicVolume(volume);
}

void MixingAudio::Apply(const Settings& settings) {
  MixUntil(engine_.clock().time);
  mixer_.SetEnabled(settings.sound, settings.music);
}

void MixingAudio::MixUntil(double time) {
  // Counted from the start, not added up frame by frame, so rounding does not build up: at 44100,
  // half a second is 22050 samples. A time before the start gives 0.
  const auto due = static_cast<size_t>(std::max(0.0, std::round((time - startedAt_) * rate_)));
  // A second sound in the same frame finds its moment already mixed.
  if (due <= recording_.size()) return;
  // Sources may have changed or gone since the last sound.
  mixer_.Update();
  const size_t from = recording_.size();
  recording_.resize(due);
  mixer_.Mix(recording_.data() + from, static_cast<int>(due - from));
}

}  // namespace m3
