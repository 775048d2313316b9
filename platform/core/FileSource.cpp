/*
 * Bounds how much of a file may be read and turns paths from scene data into one normal form that
 * stays under the root. NormalPath works on the text alone and asks no file system;
 * MemorySource::Resolve adds the check that the file exists. Read looks its name up as it stands,
 * so it needs the form that Resolve gives, and it applies the size cap of the file's kind.
 */
#include "platform/core/FileSource.h"

#include <algorithm>
#include <vector>

#include "platform/core/ShownText.h"

namespace m3 {

size_t MaxBytes(FileKind kind) {
  constexpr size_t MB = size_t{1} << 20;
  switch (kind) {
    case FileKind::Campaign:
    case FileKind::Board: return 1 * MB;
    case FileKind::Sound: return 32 * MB;
    case FileKind::Script: return 64 * MB;
    case FileKind::BotRun: return 256 * MB;
    // Listed without a default, so that a compiler can warn about a new kind that has no case.
    case FileKind::Level:
    case FileKind::Picture:
    case FileKind::Font:
    case FileKind::Save: break;
  }
  return 16 * MB;
}

std::string TooLarge(FileKind kind) { return "the file is larger than " + std::to_string(MaxBytes(kind) >> 20) + " MB"; }

std::string QuotedName(std::string_view text) { return "\"" + ShownName(text) + "\""; }

Result<std::string> NormalPath(std::string_view relative) {
  if (relative.empty()) return Error{"expected a path relative to the levels folder, found an empty string"};
  // A control character (a NUL above all) would name one file here and
  // another to the system.
  for (const char c : relative)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return Error{"the path " + QuotedName(relative) + " holds a control character"};
  if (relative.front() == '/')
    return Error{"the path " + QuotedName(relative) + " is absolute; paths are relative to the levels folder"};
  // Parts separated by '/', with "." dropped and ".." taking back the part
  // before it; a ".." with nothing left to take back leaves the root.
  std::vector<std::string_view> parts;
  // Stays set once raised: "../a" ends with one part in hand and is refused all the same.
  bool escapes = false;
  const bool isDirectory = relative.back() == '/';
  // After a trailing slash `at` equals the size; that last part is empty and is dropped.
  // "a/./b/../c.png" leaves the parts "a" and "c.png".
  for (size_t at = 0; at <= relative.size();) {
    const size_t end = std::min(relative.find('/', at), relative.size());
    const std::string_view part = relative.substr(at, end - at);
    if (part == "..") {
      if (parts.empty())
        escapes = true;
      else
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  // "." and "a/.." end with no parts too: they name the root itself.
  if (escapes || parts.empty()) return Error{"the path " + QuotedName(relative) + " leaves the levels folder"};
  std::string normal;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) normal += '/';
    normal += parts[i];
  }
  if (isDirectory) normal += '/';
  return normal;
}

std::string PathStem(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // "a.tar.gz" gives "a.tar"; a leading dot is part of the name, so ".hidden" stays whole.
  if (dot != std::string_view::npos && dot != 0 && name != "..") name = name.substr(0, dot);
  return std::string(name);
}

Result<std::string> MemorySource::Resolve(std::string_view relative) const {
  Result<std::string> normal = NormalPath(relative);
  // The normal form keeps a trailing slash, so "a/" does not match a file stored as "a".
  if (normal && files_.find(*normal) == files_.end()) return Error{"cannot find the file " + QuotedName(*normal)};
  return normal;
}

Result<std::string> MemorySource::Read(const std::string& normal, FileKind kind, size_t prefix) const {
  auto it = files_.find(normal);
  if (it == files_.end()) return Error{"cannot read the file " + QuotedName(normal)};
  if (it->second.size() > MaxBytes(kind)) return Error{TooLarge(kind)};
  return it->second.substr(0, std::min(prefix, it->second.size()));
}

}  // namespace m3
