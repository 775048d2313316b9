#include "platform/core/AssetCache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/Wav.h"

namespace m3 {

// --- Decoders -------------------------------------------------------------------

bool IsPng(std::string_view bytes) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool ReadWavLength(std::string_view bytes, float& seconds, std::string& problem) {
  const Result<WavFormat> format = ParseWav(bytes);
  if (!format) {
    problem = format.error();
    return false;
  }
  seconds = static_cast<float>(static_cast<double>(format->dataSize) / format->byteRate);
  return true;
}

// --- Assets -------------------------------------------------------------------

// Finds the cached asset for a path as written, or for another spelling of
// the same file ("a/./b.png"), or makes it from the file's bytes.
template <class A, class Make>
std::shared_ptr<const A> AssetCache::Find(std::map<std::string, std::shared_ptr<const A>, std::less<>>& cache,
                                          std::string_view path, size_t readLimit, std::string& error, Make make) {
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const Result<std::string> resolved = files_.Resolve(path);
  if (!resolved) {
    error = resolved.error();
    return nullptr;
  }
  const std::string& normal = *resolved;
  std::shared_ptr<const A> asset;
  if (auto it = cache.find(normal); it != cache.end()) {
    asset = it->second;
  } else {
    const Result<std::string> bytes = files_.Read(normal, readLimit);
    if (!bytes) {
      error = bytes.error();
      return nullptr;
    }
    asset = make(normal, *bytes, error);
    if (!asset) return nullptr;
    cache[normal] = asset;
    ++loaded_;
  }
  cache[std::string(path)] = asset;
  return asset;
}

namespace {
std::string Stem(const std::string& normal) { return PathStem(normal); }
}  // namespace

SpriteRef AssetCache::LoadSprite(std::string_view path, std::string& error) {
  return Find(sprites_, path, 8, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    if (!IsPng(bytes)) {
      err = QuotedName(normal) + " is not a PNG picture";
      return SpriteRef();
    }
    return std::make_shared<const Sprite>(Sprite{Stem(normal), normal});
  });
}

MaterialRef AssetCache::LoadMaterial(std::string_view path, std::string& error) {
  return Find(materials_, path, 8, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    if (!IsPng(bytes)) {
      err = QuotedName(normal) + " is not a PNG picture";
      return MaterialRef();
    }
    return std::make_shared<const Material>(Material{Stem(normal), normal});
  });
}

AudioClipRef AssetCache::LoadAudioClip(std::string_view path, std::string& error) {
  return Find(clips_, path, SIZE_MAX, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    float seconds = 0;
    std::string problem;
    if (!ReadWavLength(bytes, seconds, problem)) {
      err = QuotedName(normal) + " is not a usable WAV sound: " + problem;
      return AudioClipRef();
    }
    return std::make_shared<const AudioClip>(AudioClip{Stem(normal), normal, seconds});
  });
}

}  // namespace m3
