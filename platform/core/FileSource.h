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

// What a file is for, which bounds how much of it any program reads: a file
// larger than its kind's cap is refused before it is read whole, so a wrong
// path (a disk image, /dev/zero) costs a message, not the machine's memory.
// The caps sit far above what the game's own files need.
enum class FileKind {
  Level,     // A scene file or a file it includes: 16 MB.
  Campaign,  // The campaign's list of levels: 1 MB.
  Picture,   // A PNG: 16 MB.
  Sound,     // A WAV: 32 MB (three minutes of CD-quality stereo).
  Font,      // 16 MB.
  Script,    // A play script: 64 MB (a million touches of the monkey's).
  Board,     // A board text: 1 MB.
  BotRun,    // A bot run's JSON, as merge reads it: 256 MB.
  Save,      // The player's progress: 16 MB.
};
size_t MaxBytes(FileKind kind);
// "the file is larger than 16 MB"
std::string TooLarge(FileKind kind);

class FileSource {
 public:
  virtual ~FileSource() = default;
  // Checks a path from scene data and gives its normal form ("a/./b.png" ->
  // "a/b.png"), which names the file in caches and messages, or a message
  // such as `cannot find the file "a/b.png"`.
  virtual Result<std::string> Resolve(std::string_view relative) const = 0;
  // Reads a file that Resolve accepted: all of it, or its first `prefix`
  // bytes. A file larger than its kind's cap is refused whatever the prefix.
  virtual Result<std::string> Read(const std::string& normal, FileKind kind, size_t prefix = SIZE_MAX) const = 0;
  // Where the files come from, for messages ("levels", "the package").
  virtual std::string Describe() const = 0;
};

// The lexical half of Resolve, shared by every source: refuses empty,
// absolute and escaping paths and gives the normal form.
Result<std::string> NormalPath(std::string_view relative);
// "a/b/name.png" -> "name".
std::string PathStem(std::string_view path);
// `"text"`, the way messages quote names: escaped and, when long, shortened
// (ShownText.h).
std::string QuotedName(std::string_view text);

// Files held in memory under their normal paths.
class MemorySource : public FileSource {
 public:
  void Add(const std::string& normal, std::string bytes) { files_[normal] = std::move(bytes); }
  Result<std::string> Resolve(std::string_view relative) const override;
  Result<std::string> Read(const std::string& normal, FileKind kind, size_t prefix = SIZE_MAX) const override;
  std::string Describe() const override { return "memory"; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace m3
