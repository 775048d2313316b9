#pragma once
// Assets made from the files of a file source, once per file: two references
// to one path get the same shared object, before and after any number of
// scene reloads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/FileSource.h"
#include "platform/core/Result.h"

namespace m3 {

// True when the bytes begin with the PNG signature.
bool IsPng(std::string_view bytes);
// The length in seconds of a RIFF/WAVE sound, from its format and data
// chunks, or what is wrong ("it has no data chunk").
Result<float> ReadWavLength(std::string_view bytes);

class AssetCache {
 public:
  explicit AssetCache(const FileSource& files) : files_(files) {}
  // `path` as written in scene data; one line on failure.
  Result<SpriteRef> LoadSprite(std::string_view path);
  Result<AudioClipRef> LoadAudioClip(std::string_view path);
  Result<MaterialRef> LoadMaterial(std::string_view path);
  // Files read and made into assets so far.
  size_t loadedCount() const { return loaded_; }
  // The files of every picture made so far (sprites and materials), as the
  // draw list names them: what a back end may load ahead of drawing.
  std::vector<std::string> PicturePaths() const;
  // The files of every sound made so far that lasts at most `longest`
  // seconds: the short ones a back end may decode ahead of their first play
  // (a chapter's music is decoded as it starts).
  std::vector<std::string> SoundPaths(float longest) const;

 private:
  template <class A, class Make>
  std::shared_ptr<const A> Find(std::map<std::string, std::shared_ptr<const A>, std::less<>>& cache, std::string_view path,
                                FileKind kind, size_t prefix, std::string& error, Make make);
  const FileSource& files_;
  size_t loaded_ = 0;
  std::map<std::string, SpriteRef, std::less<>> sprites_;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
  std::map<std::string, MaterialRef, std::less<>> materials_;
};

}  // namespace m3
