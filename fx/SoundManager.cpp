#include "fx/SoundManager.h"

namespace m3 {

// Placeholders until the sound manager lands.
void SoundManager::OnActivate() {}
AudioSource* SoundManager::PlayClipAtPoint(const AudioClipRef&, const Vec3&, float, bool) { return nullptr; }
AudioSource* SoundManager::PlayRandom(const std::vector<AudioClipRef>&, const Vec3&, float) { return nullptr; }
void SoundManager::PlayRandomMusic() {}
void SoundManager::PlayWinSound() {}
void SoundManager::PlayLoseSound() {}
void SoundManager::PlayBonusSound() {}

}  // namespace m3
