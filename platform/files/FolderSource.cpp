/*
 * Turns a relative path into a normal one that names a regular file under the root, then reads by
 * that normal path. Resolve compares paths with their links followed, which is why the constructor
 * canonicalises the root once. Read makes no such check itself and relies on being given what
 * Resolve answered.
 */
#include "platform/files/FolderSource.h"

#include <algorithm>
#include <system_error>

#include "platform/files/RegularFile.h"

namespace m3 {

namespace fs = std::filesystem;

namespace {

bool IsInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // A trailing separator on the root.
    // Whole components are compared, so with the root /a/lev the path /a/levels/x is outside,
    // though its text starts the same.
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

FolderSource::FolderSource(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  canonicalRoot_ = fs::weakly_canonical(root_, ec);
  if (ec) canonicalRoot_ = root_.lexically_normal();
}

Result<std::string> FolderSource::Resolve(std::string_view relative) const {
  Result<std::string> normal = NormalPath(relative);
  if (!normal) return normal;
  std::error_code ec;
  const fs::path real = fs::canonical(root_ / fs::path(*normal), ec);
  if (ec) return Error{"cannot find the file " + QuotedName(*normal)};
  if (!IsInside(real, canonicalRoot_))
    return Error{"the path " + QuotedName(relative) + " leaves the levels folder through a symbolic link"};
  if (!fs::is_regular_file(real, ec)) return Error{QuotedName(*normal) + " is not a file"};
  return normal;
}

Result<std::string> FolderSource::Read(const std::string& normal, FileKind kind, size_t prefix) const {
  Result<std::string> bytes = ReadRegularFile(root_ / fs::path(normal), kind, prefix);
  // The too-large error passes through unchanged; other reasons gain the file's name.
  if (!bytes && bytes.error() != TooLarge(kind))
    return Error{"cannot read the file " + QuotedName(normal) + ": " + bytes.error()};
  return bytes;
}

}  // namespace m3
