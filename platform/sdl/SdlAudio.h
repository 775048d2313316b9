#pragma once
// Sound through SDL: clips decoded once per path into mono samples at the
// device's rate, mixed in the device's callback. Without a sound device the
// game plays on in silence.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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
  // Opens the device on a thread of its own: finding one can take a second
  // (a sound server that is not there), which must not hold up the first
  // picture. Poll OpenFinished() once a frame; Play() is silent until then.
  void OpenInBackground();
  // Once the background opening has ended: whether a device opened (a
  // warning in the log when none did).
  bool OpenFinished(bool& opened);
  // Reads and decodes a sound ahead of its first play, which then only
  // converts it to the device's rate: finding and reading a file in the
  // browser's file system takes milliseconds that a frame clearing a board
  // full of pieces does not have. Works before the device opens.
  void Preload(const std::string& path);
  void Play(const AudioSource& source) override;
  void PlayMusic(const AudioClip* clip, float volume, bool loop, float crossFade) override;
  void SetMusicVolume(float volume) override;
  void Apply(const Settings& settings) override;
  // Once a frame, on the game's thread.
  void Update();
  bool isOpen() const { return device_ != 0; }

 private:
  bool OpenDevice(std::string& error);
  static void Callback(void* self, Uint8* stream, int bytes);
  void KeepPace(int frames);
  Samples Load(const std::string& path, bool loop = false);
  // A sound file as decoded, in SDL's format and the file's rate.
  struct Wave {
    std::string normal;
    SDL_AudioSpec format{};
    std::vector<Uint8> bytes;
  };
  // Null (with a warning in the log) when the file cannot be read or decoded.
  std::optional<Wave> ReadWave(const std::string& path);

  std::shared_ptr<const FileSource> files_;
  Logger& log_;
  SDL_AudioDeviceID device_ = 0;
  std::thread opener_;
  std::atomic<bool> isOpenDone_{false};
  std::string openError_;
  // The mixer is shared with the device's thread; SDL's own device lock is
  // not used, so that the device's thread may sleep without holding up the
  // game's.
  std::mutex mutex_;
  // How far the sound handed to the device runs ahead of the clock.
  std::chrono::steady_clock::time_point playedUntil_{};
  int rate_ = 44100;
  Mixer mixer_{44100};
  std::unordered_map<std::string, Samples> clips_;  // Null: failed once, not retried.
  // Preloaded, waiting for their first play; null: failed, not retried.
  std::unordered_map<std::string, std::optional<Wave>> waves_;
  // The samples of `bytes` (in SDL's format) as mono at the device's rate.
  Result<std::vector<float>> Convert(const SDL_AudioSpec& clip, const Uint8* bytes, Uint32 length, bool loop);
  // The browser's sound stopped while nothing plays, and since when nothing has.
  bool isBrowserSoundStopped_ = false;
  std::chrono::steady_clock::time_point silentSince_ = std::chrono::steady_clock::now();
};

}  // namespace m3
