#pragma once
#include <vector>

#include "shared/Singleton.h"
#include "platform/core/Assets.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Plays every sound as a one-shot on a temporary object of its own.
class SoundManager : public Singleton<SoundManager> {
 public:
  std::vector<AudioClipRef> musicClips;
  std::vector<AudioClipRef> winClips;
  std::vector<AudioClipRef> loseClips;
  std::vector<AudioClipRef> bonusClips;
  float musicVolume = 0.5f;
  float fxVolume = 1.0f;
  float lowPitch = 0.95f;
  float highPitch = 1.05f;
  // Music that loops for as long as the game runs, a track made to go round
  // without a seam, and goes on across reloads instead of starting again.
  // Off by default: the music is a one-shot like every other sound.
  bool loopMusic = false;
  float musicCrossFade = 1.5f;  // Seconds, from one track to the next.
  // A cap on the copies of one effect that sound together, so that a board
  // full of clears stays a chord rather than a roar. 0: no cap. Only the
  // device hears it; the game plays every sound as before.
  int maxCopiesOfClip = 0;

  void OnActivate() override;
  AudioSource* PlayClipAtPoint(const AudioClipRef& clip, const Vec3& position, float volume = 1.0f,
                               bool randomizePitch = true);
  AudioSource* PlayRandom(const std::vector<AudioClipRef>& clips, const Vec3& position, float volume = 1.0f);
  void PlayRandomMusic();
  void PlayWinSound();
  void PlayLoseSound();
  void PlayBonusSound();
};

}  // namespace m3
