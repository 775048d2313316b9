#include "fx/ParticleManager.h"

namespace m3 {

// Placeholders until the effects land.
void ParticleManager::ClearPieceFXAt(int, int, int) {}
void ParticleManager::BombFXAt(int, int, int) {}
void ParticleManager::BreakTileFXAt(int, int, int, int) {}

}  // namespace m3
