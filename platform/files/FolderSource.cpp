#include "platform/files/FolderSource.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace m3 {

namespace fs = std::filesystem;

namespace {

bool IsInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // A trailing separator on the root.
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

bool FolderSource::Resolve(std::string_view relative, std::string& normal, std::string& error) const {
  if (!NormalPath(relative, normal, error)) return false;
  std::error_code ec;
  const fs::path real = fs::canonical(root_ / fs::path(normal), ec);
  if (ec) {
    error = "cannot find the file " + QuotedName(normal);
    return false;
  }
  if (!IsInside(real, canonicalRoot_)) {
    error = "the path " + QuotedName(relative) + " leaves the levels folder through a symbolic link";
    return false;
  }
  if (!fs::is_regular_file(real, ec)) {
    error = QuotedName(normal) + " is not a file";
    return false;
  }
  return true;
}

bool FolderSource::Read(const std::string& normal, std::string& bytes, std::string& error, size_t limit) const {
  std::ifstream in(root_ / fs::path(normal), std::ios::binary);
  if (!in) {
    error = "cannot read the file " + QuotedName(normal);
    return false;
  }
  bytes.clear();
  char buffer[16384];
  while (bytes.size() < limit && in) {
    in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - bytes.size())));
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) {
    error = "cannot read the file " + QuotedName(normal);
    return false;
  }
  return true;
}

}  // namespace m3
