#pragma once
// Sound through SDL: clips decoded once per path into mono samples at the
// device's rate, mixed in the device's callback. Without a sound device the
// game plays on in silence.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/FileSource.h"
#include "platform/core/Mixer.h"

namespace m3 {

class SdlAudio : public AudioOutput {
 public:
  SdlAudio(std::shared_ptr<const FileSource> files, Logger& log);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // False (with a warning in the log) when no device opens.
  bool Open();
  void Play(const AudioSource& source) override;
  void PlayMusic(const AudioClip* clip, float volume, bool loop, float crossFade) override;
  void SetMusicVolume(float volume) override;
  void Apply(const Settings& settings) override;
  // Once a frame, on the game's thread.
  void Update();
  bool isOpen() const { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  Samples Load(const std::string& path);

  std::shared_ptr<const FileSource> files_;
  Logger& log_;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  Mixer mixer_{44100};
  std::unordered_map<std::string, Samples> clips_;  // Null: failed once, not retried.
};

}  // namespace m3
