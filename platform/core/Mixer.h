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

#include "platform/core/Limiter.h"
#include "platform/core/Object.h"

namespace m3 {

class AudioSource;

using Samples = std::shared_ptr<const std::vector<float>>;

class Mixer {
 public:
  explicit Mixer(int outputRate) : rate_(outputRate), limiter_(outputRate) {}

  // A source with a copy limit fades out the oldest voices of the same
  // samples that would pass it.
  void Play(Samples samples, const AudioSource& source);
  // Once a frame: each voice follows its source's volume and pitch, and one
  // whose source is gone (destroyed, or its scene unloaded) fades out, as a
  // sound stops with the object that plays it.
  void Update();
  // Writes the mix of every voice into `out` (mono, `frames` samples) and
  // advances them; finished voices drop out. The sum goes through a limiter,
  // so nothing clips however many voices play; the sound comes out
  // `latency()` samples late.
  void Mix(float* out, int frames);
  int latency() const { return limiter_.latency(); }
  const Limiter& limiter() const { return limiter_; }
  void StopAll() { voices_.clear(); }
  size_t voiceCount() const { return voices_.size(); }

  // The music: one track at a time, not tied to any source, so it plays on
  // across scenes. A new track cross-fades from the old one over `crossFade`
  // seconds. A looping track is made to loop (its end runs on into its
  // beginning), so it goes round sample for sample, with no fade at the
  // seam. Null samples fade the music out.
  void PlayMusic(Samples samples, float volume, bool loop, float crossFade);
  void SetMusicVolume(float volume) { musicVolume_ = volume; }
  // Effects off fade out the ones that play; music off fades the track out
  // but keeps it going, so that it comes back where it would be.
  void SetEnabled(bool sound, bool music);
  size_t musicVoiceCount() const { return music_.size(); }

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
  struct MusicVoice {
    Samples samples;
    double position = 0;
    float gain = 0;       // Of this voice within the cross-fades.
    float gainStep = 0;   // Per sample: up while fading in, down while out.
    bool loop = false;
  };
  void MixMusic(float* out, int frames);

  int rate_;
  std::vector<Voice> voices_;
  std::vector<MusicVoice> music_;
  float musicVolume_ = 1;
  float musicMute_ = 1;  // 1 on, falls to 0 when the music is off.
  bool isMusicOn_ = true;
  Limiter limiter_;
};

}  // namespace m3
