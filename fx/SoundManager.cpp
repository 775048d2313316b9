#include "fx/SoundManager.h"

namespace m3 {

void SoundManager::OnActivate() { PlayRandomMusic(); }

AudioSource* SoundManager::PlayClipAtPoint(const AudioClipRef& clip, const Vec3& position, float volume,
                                           bool randomizePitch) {
  if (!clip) return nullptr;
  GameObject* object = engine().world().CreateObject("SoundFX" + clip->name);
  object->SetPosition(position);
  auto* source = object->AddComponent<AudioSource>();
  source->clip = clip;
  if (randomizePitch) source->pitch = engine().random().Range(lowPitch, highPitch);
  source->volume = volume;
  source->maxCopies = maxCopiesOfClip;
  source->Play();
  engine().world().Destroy(object, clip->length);
  return source;
}

AudioSource* SoundManager::PlayRandom(const std::vector<AudioClipRef>& clips, const Vec3& position, float volume) {
  if (clips.empty()) return nullptr;
  const int index = engine().random().Range(0, static_cast<int>(clips.size()));
  // An empty slot makes this call silent; retrying would change how often
  // each clip is heard.
  const AudioClipRef& clip = clips[static_cast<size_t>(index)];
  if (!clip) return nullptr;
  return PlayClipAtPoint(clip, position, volume, true);
}

void SoundManager::PlayRandomMusic() {
  if (!loopMusic) {
    PlayRandom(musicClips, {}, musicVolume);
    return;
  }
  // The same draws as the one-shot (the pick, then the pitch), so that turning
  // the loop on deals the same boards.
  if (musicClips.empty()) return;
  const int index = engine().random().Range(0, static_cast<int>(musicClips.size()));
  const AudioClipRef& clip = musicClips[static_cast<size_t>(index)];
  if (!clip) return;
  engine().random().Range(lowPitch, highPitch);
  engine().services().PlayMusic(clip, musicVolume, true, musicCrossFade);
}
void SoundManager::PlayWinSound() { PlayRandom(winClips, {}, fxVolume); }
void SoundManager::PlayLoseSound() { PlayRandom(loseClips, {}, fxVolume * 0.5f); }
void SoundManager::PlayBonusSound() { PlayRandom(bonusClips, {}, fxVolume); }

}  // namespace m3
