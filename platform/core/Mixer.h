#pragma once
// A software mixer for one-shot sounds, for back ends whose sound device asks
// for samples (SDL's callback, a browser's audio worklet). The back end
// decodes each clip once into mono samples at the output rate and hands them
// over with the source that plays them; pitch then is just the speed at which
// a voice walks through its samples.
//
// Two threads touch it: the game's (Play, Update) and the device's (Mix). The
// mixer holds no lock of its own; the back end calls all three under its
// device lock. Only Update reads the game's objects.
#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace m3 {

class AudioSource;

using Samples = std::shared_ptr<const std::vector<float>>;

class Mixer {
 public:
  explicit Mixer(int outputRate) : rate_(outputRate) {}

  void Play(Samples samples, const AudioSource& source);
  // Once a frame: each voice follows its source's volume and pitch, and one
  // whose source is gone (destroyed, or its scene unloaded) fades out, as a
  // sound stops with the object that plays it.
  void Update();
  // Writes the mix of every voice into `out` (mono, `frames` samples) and
  // advances them; finished voices drop out.
  void Mix(float* out, int frames);
  void StopAll() { voices_.clear(); }
  size_t voiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    Samples samples;
    Ref<const AudioSource> source;
    double position = 0;
    float step = 1;
    float volume = 1;
    bool isReleased = false;
    float fade = 1;  // Falls to 0 over a few milliseconds once released: no click.
  };
  int rate_;
  std::vector<Voice> voices_;
};

}  // namespace m3
