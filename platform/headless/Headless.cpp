/*
 * Installs a recorder as the engine's sound output and steps the engine by game time.
 */
#include "platform/headless/Headless.h"

#include "platform/core/Widgets.h"

namespace m3 {

void RecordingAudio::Play(const AudioSource& source) {
  if (!keep || !source.clip) return;
  played.push_back({source.clip->name, source.volume, source.pitch, source.clip->length,
                    source.engine().clock().time});
}

HeadlessRunner::HeadlessRunner(Engine& engine, float dt) : engine_(engine), dt_(dt) { engine_.services().SetAudioOutput(&audio_); }

HeadlessRunner::~HeadlessRunner() {
  // Another output may have been installed since; that one stays.
  if (engine_.services().audio() == &audio_) engine_.services().SetAudioOutput(nullptr);
}

void HeadlessRunner::Seconds(double seconds) {
  // The millionth absorbs rounding, so steps summing to 0.9999999 count as one second.
  const double end = engine_.clock().time + seconds - 1e-6;
  while (engine_.clock().time < end) Frame();
}

}  // namespace m3
