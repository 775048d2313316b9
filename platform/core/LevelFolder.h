#pragma once
// The levels folder. Every file that scene data names (an include, a picture,
// a sound) is named by a path relative to this folder, and no such path may
// reach a file outside it: not by being absolute, not by "..", and not
// through a symbolic link. Level files are data from designers (and one day
// from players), so this is a safety rule, not a convenience.
//
// Assets are made once per file: two references to one path get the same
// shared object, before and after any number of scene reloads.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Assets.h"

namespace m3 {

class LevelFolder {
 public:
  explicit LevelFolder(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // Checks a path from scene data and gives its normal form ("a/./b.png" ->
  // "a/b.png"), which names the file in caches and messages. Answers false
  // with a message such as `cannot find the file "a/b.png"`.
  bool Resolve(std::string_view relative, std::string& normal, std::string& error) const;
  // Reads a file that Resolve accepted: all of it, or its first `limit` bytes.
  bool Read(const std::string& normal, std::string& bytes, std::string& error, size_t limit = SIZE_MAX) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
};

// True when the bytes begin with the PNG signature.
bool IsPng(std::string_view bytes);
// The length in seconds of a RIFF/WAVE sound, from its format and data
// chunks. Answers false with what is wrong ("it has no data chunk").
bool ReadWavLength(std::string_view bytes, float& seconds, std::string& problem);

class AssetCache {
 public:
  explicit AssetCache(const LevelFolder& folder) : folder_(folder) {}
  // `path` as written in scene data; null with a message on failure.
  SpriteRef LoadSprite(std::string_view path, std::string& error);
  AudioClipRef LoadAudioClip(std::string_view path, std::string& error);
  MaterialRef LoadMaterial(std::string_view path, std::string& error);
  // Files read and made into assets so far.
  size_t loadedCount() const { return loaded_; }

 private:
  template <class A, class Make>
  std::shared_ptr<const A> Find(std::map<std::string, std::shared_ptr<const A>, std::less<>>& cache, std::string_view path,
                                size_t readLimit, std::string& error, Make make);
  const LevelFolder& folder_;
  size_t loaded_ = 0;
  std::map<std::string, SpriteRef, std::less<>> sprites_;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
  std::map<std::string, MaterialRef, std::less<>> materials_;
};

}  // namespace m3
