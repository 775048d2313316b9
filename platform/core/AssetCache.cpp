/*
 * Turns PNG and WAV files into shared, constant assets, with one map for each kind. The three
 * loaders run the same lookup and differ in how much of the file they ask for and in the function
 * that checks the bytes and builds the asset. Failures travel back as text and are not stored, so
 * a later call for the same path tries again.
 */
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

namespace {
uint32_t Be32(std::string_view b, size_t at) {
  // Through unsigned char first: where char is signed, a byte such as 0x80 would otherwise widen
  // to 0xFFFFFF80 and spoil the other bits.
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  // Kept within int: a header claiming more is damaged and drawn as unknown.
  const uint32_t v = (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
  return v > 0x7fffffffu ? 0 : v;
}
}  // namespace

Result<float> ReadWavLength(std::string_view bytes) {
  const Result<WavFormat> format = ParseWav(bytes);
  if (!format) return Error{format.error()};
  // 88200 data bytes at 44100 bytes a second give 2 seconds. Divided in double, as float holds
  // every whole number exactly just up to 16777216.
  return static_cast<float>(static_cast<double>(format->dataSize) / format->byteRate);
}

// --- Assets -------------------------------------------------------------------

// Finds the cached asset for a path as written, or for another spelling of
// the same file ("a/./b.png"), or makes it from the file's bytes.
template <class A, class Make>
std::shared_ptr<const A> AssetCache::Find(std::map<std::string, std::shared_ptr<const A>, std::less<>>& cache,
                                          std::string_view path, FileKind kind, size_t prefix, std::string& error, Make make) {
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const Result<std::string> resolved = files_.Resolve(path);
  if (!resolved) {
    error = resolved.error();
    return nullptr;
  }
  const std::string& normal = *resolved;
  std::shared_ptr<const A> asset;
  // Another spelling has already loaded this file: its asset is reused, so that pointers compare
  // equal and loaded_ doesn't count it again.
  if (auto it = cache.find(normal); it != cache.end()) {
    asset = it->second;
  } else {
    const Result<std::string> bytes = files_.Read(normal, kind, prefix);
    if (!bytes) {
      error = bytes.error();
      return nullptr;
    }
    // make must fill error when it returns null, since the loaders pass that text on.
    asset = make(normal, *bytes, error);
    if (!asset) return nullptr;
    cache[normal] = asset;
    ++loaded_;
  }
  // Keeps the written spelling as a key too, so the next call with it skips Resolve and Read.
  cache[std::string(path)] = asset;
  return asset;
}

namespace {
std::string Stem(const std::string& normal) { return PathStem(normal); }
}  // namespace

// Goes by key, so a path comes up twice if it was loaded under two spellings, or as both sprite
// and material.
std::vector<std::string> AssetCache::PicturePaths() const {
  std::vector<std::string> paths;
  for (const auto& [key, sprite] : sprites_)
    if (sprite) paths.push_back(sprite->path);
  for (const auto& [key, material] : materials_)
    if (material) paths.push_back(material->path);
  return paths;
}

std::vector<std::string> AssetCache::SoundPaths(float longest) const {
  std::vector<std::string> paths;
  for (const auto& [key, clip] : clips_)
    if (clip && clip->length <= longest) paths.push_back(clip->path);
  return paths;
}

Result<SpriteRef> AssetCache::LoadSprite(std::string_view path) {
  std::string error;
  // The signature and the header chunk, which gives the size.
  SpriteRef sprite = Find(sprites_, path, FileKind::Picture, 24, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
    if (!IsPng(bytes)) {
      err = QuotedName(normal) + " is not a PNG picture";
      return SpriteRef();
    }
    Sprite picture{Stem(normal), normal};
    // A PNG has 8 signature bytes, then a 4-byte chunk length, so the type IHDR sits at 12, the
    // width at 16 and the height at 20, ending at 24. Shorter data still makes a sprite, with size
    // 0.
    if (bytes.size() >= 24 && bytes.compare(12, 4, "IHDR") == 0) {
      picture.width = static_cast<int>(Be32(bytes, 16));
      picture.height = static_cast<int>(Be32(bytes, 20));
    }
    return std::make_shared<const Sprite>(std::move(picture));
  });
  if (!sprite) return Error{error};
  return sprite;
}

Result<MaterialRef> AssetCache::LoadMaterial(std::string_view path) {
  std::string error;
  MaterialRef material = Find(materials_, path, FileKind::Picture, 8, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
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
  // No limit here: other chunks may stand before the data chunk in a WAV.
  AudioClipRef clip = Find(clips_, path, FileKind::Sound, SIZE_MAX, error, [](const std::string& normal, const std::string& bytes, std::string& err) {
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
