#pragma once
// What the game plays and does on the device, and the player's say in it:
// the sound output, the one music track, vibration, and the settings that
// switch them (kept in a store, when the program hands one in). All of it
// outlives scenes.
#include <functional>
#include <utility>

#include "platform/core/Assets.h"
#include "platform/core/Settings.h"

namespace m3 {

class AudioSource;
class Engine;
class EventChannel;

// Back ends hear about sounds through this; the headless one records them.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Play(const AudioSource& source) = 0;
  // The one music track, which outlives scenes. A new clip cross-fades from
  // the old one over `crossFade` seconds; a looping track cross-fades into
  // its own beginning that long before its end. Null stops the music.
  virtual void PlayMusic(const AudioClip* /*clip*/, float /*volume*/, bool /*loop*/, float /*crossFade*/) {}
  virtual void SetMusicVolume(float /*volume*/) {}
  // Sound effects and music on or off, at once.
  virtual void Apply(const Settings& /*settings*/) {}
};

// Published on the engine's channel.
// A new music track starts (clip null: the music stops).
struct MusicStarted {
  const AudioClip* clip;
  float volume;
  bool loop;
};
struct Vibrated {
  int milliseconds;
};
struct SettingsChanged {
  const Settings& settings;
};

class Services {
 public:
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  AudioOutput* audio() const { return audio_; }
  // A new output takes the settings, the music and the one-shot sounds that
  // are still playing: the game does not wait for a device to open.
  void SetAudioOutput(AudioOutput* out);
  // Music that outlives the scene: playing the clip that already plays keeps
  // it going (a reload neither restarts nor doubles it). Asked for while no
  // output is connected (a sound device still opening), it starts when one is.
  void PlayMusic(const AudioClipRef& clip, float volume, bool loop, float crossFade);
  const AudioClip* music() const { return music_.get(); }

  // The player's settings, applied at once and kept in the store (if any).
  const Settings& settings() const { return settings_; }
  void SetSettings(const Settings& settings);
  // Loads the kept settings now; later changes are saved there.
  void SetSettingsStore(SettingsStore* store);

  void SetHaptics(Haptics* haptics) { haptics_ = haptics; }
  bool hasHaptics() const { return haptics_ != nullptr; }
  // Vibrates where the platform can and the player allows it.
  void Vibrate(int milliseconds);

 private:
  friend class Engine;
  // replaySounding plays, on a new output, the one-shot sounds of the scene
  // that are still sounding.
  Services(EventChannel& events, std::function<void(AudioOutput&)> replaySounding)
      : events_(events), replaySounding_(std::move(replaySounding)) {}

  EventChannel& events_;
  std::function<void(AudioOutput&)> replaySounding_;
  AudioOutput* audio_ = nullptr;
  Settings settings_;
  SettingsStore* settingsStore_ = nullptr;
  Haptics* haptics_ = nullptr;
  AudioClipRef music_;
  float musicVolume_ = 1;
  bool isMusicLooped_ = false;
  float musicCrossFade_ = 0;
};

}  // namespace m3
