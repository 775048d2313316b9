#pragma once
// Assets named by scene data. The loader makes one object per file, so two
// references to the same path share one asset and compare equal by pointer:
// "the same sprite" is identity of the picture, not of whoever shows it.
#include <memory>
#include <string>

namespace m3 {

struct Sprite {
  std::string name;  // File name without its extension.
  std::string path;  // Relative to levels/.
  // Pixels, from the picture's header (0 when unknown): what keeps a
  // picture's shape when it covers a screen of another shape.
  int width = 0, height = 0;
};

struct AudioClip {
  std::string name;
  std::string path;
  float length = 0;  // Seconds, from the file's header.
};

// The look of a particle emitter's particles: a picture to draw them with.
struct Material {
  std::string name;
  std::string path;
};

using SpriteRef = std::shared_ptr<const Sprite>;
using AudioClipRef = std::shared_ptr<const AudioClip>;
using MaterialRef = std::shared_ptr<const Material>;

}  // namespace m3
