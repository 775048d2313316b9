#pragma once
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Sits on every effect object: restarts its emitters and removes the object
// once its lifetime is over.
class ParticlePlayer : public Component {
 public:
  std::vector<Ref<ParticleEmitter>> allParticles;
  float lifetime = 1.0f;
  // Off for effects that wait in the scene for a later Play (a score star's).
  bool destroyImmediately = true;

  void OnActivate() override;
  void Play();
};

}  // namespace m3
