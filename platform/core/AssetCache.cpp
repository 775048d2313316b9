#include "platform/core/AssetCache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace m3 {

// --- Decoders -------------------------------------------------------------------

bool IsPng(std::string_view bytes) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

namespace {
uint32_t Le32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}
uint16_t Le16(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(b[at + i])); };
  return static_cast<uint16_t>(u(0) | (u(1) << 8));
}
}  // namespace

Result<float> ReadWavLength(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return Error{"it has no RIFF/WAVE header"};
  uint32_t byteRate = 0;
  uint64_t dataSize = 0;
  bool haveFormat = false, haveData = false;
  // Chunks are an id, a little-endian size and the body, padded to even size.
  for (uint64_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(static_cast<size_t>(at), 4);
    const uint64_t size = Le32(bytes, static_cast<size_t>(at + 4));
    const uint64_t body = at + 8;
    if (body + size > bytes.size())
      return Error{"its \"" + std::string(id) + "\" chunk runs past the end of the file"};
    if (id == "fmt ") {
      if (size < 16)
        return Error{"its format chunk is too short"};
      const uint16_t channels = Le16(bytes, static_cast<size_t>(body + 2));
      const uint32_t sampleRate = Le32(bytes, static_cast<size_t>(body + 4));
      byteRate = Le32(bytes, static_cast<size_t>(body + 8));
      if (channels == 0 || sampleRate == 0 || byteRate == 0)
        return Error{"its format chunk gives no channels, sample rate or byte rate"};
      haveFormat = true;
    } else if (id == "data") {
      dataSize = size;
      haveData = true;
    }
    at = body + size + (size & 1);
  }
  if (!haveFormat)
    return Error{"it has no format chunk"};
  if (!haveData)
    return Error{"it has no data chunk"};
  return static_cast<float>(static_cast<double>(dataSize) / byteRate);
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

Result<SpriteRef> AssetCache::LoadSprite(std::string_view path) {
  std::string error;
  SpriteRef sprite = Find(sprites_, path, 8, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    if (!IsPng(bytes)) {
      err = QuotedName(normal) + " is not a PNG picture";
      return SpriteRef();
    }
    return std::make_shared<const Sprite>(Sprite{Stem(normal), normal});
  });
  if (!sprite) return Error{error};
  return sprite;
}

Result<MaterialRef> AssetCache::LoadMaterial(std::string_view path) {
  std::string error;
  MaterialRef material = Find(materials_, path, 8, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    if (!IsPng(bytes)) {
      err = QuotedName(normal) + " is not a PNG picture";
      return MaterialRef();
    }
    return std::make_shared<const Material>(Material{Stem(normal), normal});
  });
  if (!material) return Error{error};
  return material;
}

Result<AudioClipRef> AssetCache::LoadAudioClip(std::string_view path) {
  std::string error;
  AudioClipRef clip = Find(clips_, path, SIZE_MAX, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    const Result<float> seconds = ReadWavLength(bytes);
    if (!seconds) {
      err = QuotedName(normal) + " is not a usable WAV sound: " + seconds.error();
      return AudioClipRef();
    }
    return std::make_shared<const AudioClip>(AudioClip{Stem(normal), normal, *seconds});
  });
  if (!clip) return Error{error};
  return clip;
}

}  // namespace m3
