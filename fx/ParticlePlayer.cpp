/*
 * Gathers the active emitters below an effect object at activation, restarts them on Play, and
 * schedules the object's removal.
 */
#include "fx/ParticlePlayer.h"

namespace m3 {

void ParticlePlayer::OnActivate() {
  allParticles.clear();
  // Emitters inactive at this moment are left out of later Play calls.
  for (ParticleEmitter* emitter : gameObject().GetActiveComponentsInChildren<ParticleEmitter>())
    allParticles.emplace_back(emitter);
  if (destroyImmediately) engine().world().Destroy(&gameObject(), lifetime);
}

void ParticlePlayer::Play() {
  for (const Ref<ParticleEmitter>& emitter : allParticles) {
    if (!emitter) continue;
    emitter->Stop();
    emitter->Play();
  }
  // Scheduled even with destroyImmediately off, so a waiting effect can't outlast its first Play
  // for long.
  engine().world().Destroy(&gameObject(), lifetime);
}

}  // namespace m3
