#pragma once
// The headless back end: a fixed time step, no window, no sound device. Tests
// and the simulator drive the engine through it.
#include <string>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/core/Engine.h"

namespace m3 {

// Remembers every sound that the game plays.
class RecordingAudio : public AudioOutput {
 public:
  struct Played {
    std::string clip;
    float volume, pitch, length;
    double time;
  };
  void Play(const AudioSource& source) override;
  std::vector<Played> played;
  bool keep = true;
};

// The headless back end: nothing to open, and each frame one fixed step.
class HeadlessRunner : public Backend {
 public:
  explicit HeadlessRunner(Engine& engine, float dt = 1.0f / 60.0f);
  ~HeadlessRunner() override;
  Engine& engine() { return engine_; }
  float dt() const { return dt_; }
  Result<> Init() override { return {}; }
  bool Frame() override {
    engine_.Frame(dt_);
    return !engine_.quitRequested();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until at least the given game seconds have passed.
  void Seconds(double seconds);
  RecordingAudio& audio() { return audio_; }

 private:
  Engine& engine_;
  float dt_;
  RecordingAudio audio_;
};

}  // namespace m3
