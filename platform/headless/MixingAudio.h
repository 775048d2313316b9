#pragma once
// The sound a player would hear, without a sound device: clips decoded from
// the level's files and mixed by the same mixer the devices use, in game
// time. MixUntil after every frame brings the recording up to the frame's
// time, with the sources as the frame left them (their volume, pitch, and
// whether they are still there); a sound joins the mix at the time of the
// frame that played it. Tests and the simulator record it to check or to
// listen to (clipping, the music, what a cascade sounds like).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FileSource.h"
#include "platform/core/Mixer.h"

namespace m3 {

class MixingAudio : public AudioOutput {
 public:
  MixingAudio(const Engine& engine, std::shared_ptr<const FileSource> files, int rate = 44100);
  void Play(const AudioSource& source) override;
  void PlayMusic(const AudioClip* clip, float volume, bool loop, float crossFade) override;
  void SetMusicVolume(float volume) override;
  void Apply(const Settings& settings) override;
  // Mixes up to that game time (the mixer's latency, a few milliseconds of
  // sound, is still to come).
  void MixUntil(double time);
  const std::vector<float>& recording() const { return recording_; }
  int rate() const { return rate_; }
  // One line per clip that would not load; it stays silent.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  Samples Load(const std::string& path, bool loop = false);

  std::shared_ptr<const FileSource> files_;
  int rate_;
  Mixer mixer_;
  std::unordered_map<std::string, Samples> clips_;  // Null: failed once, not retried.
  std::vector<std::string> problems_;
  const Engine& engine_;
  std::vector<float> recording_;
  double startedAt_;  // Game time of the recording's first sample.
};

}  // namespace m3
