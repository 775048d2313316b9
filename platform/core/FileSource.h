#pragma once
// Where the engine reads files from. The program hands one in: a folder on
// the desktop, the preloaded package in the browser, a handful of strings in
// a test. Every file that scene data names (an include, a picture, a sound)
// is named by a path relative to the source's root, and no such path may
// reach a file outside it: not by being absolute and not by "..". Level files
// are data from designers (and one day from players), so this is a safety
// rule, not a convenience.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace m3 {

class FileSource {
 public:
  virtual ~FileSource() = default;
  // Checks a path from scene data and gives its normal form ("a/./b.png" ->
  // "a/b.png"), which names the file in caches and messages, or a message
  // such as `cannot find the file "a/b.png"`.
  virtual Result<std::string> Resolve(std::string_view relative) const = 0;
  // Reads a file that Resolve accepted: all of it, or its first `limit` bytes.
  virtual Result<std::string> Read(const std::string& normal, size_t limit = SIZE_MAX) const = 0;
  // Where the files come from, for messages ("levels", "the package").
  virtual std::string Describe() const = 0;
};

// The lexical half of Resolve, shared by every source: refuses empty,
// absolute and escaping paths and gives the normal form.
Result<std::string> NormalPath(std::string_view relative);
// "a/b/name.png" -> "name".
std::string PathStem(std::string_view path);
// `"text"`, the way messages quote names.
std::string QuotedName(std::string_view text);

// Files held in memory under their normal paths.
class MemorySource : public FileSource {
 public:
  void Add(const std::string& normal, std::string bytes) { files_[normal] = std::move(bytes); }
  Result<std::string> Resolve(std::string_view relative) const override;
  Result<std::string> Read(const std::string& normal, size_t limit = SIZE_MAX) const override;
  std::string Describe() const override { return "memory"; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace m3
