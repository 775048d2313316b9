#include "tools/sim/LevelFiles.h"

#include "platform/files/FolderSource.h"

namespace m3::sim {

namespace fs = std::filesystem;

bool LevelFiles::Find(const std::string& typed, const std::optional<fs::path>& levelsDir, LevelFile& out,
                      std::string& error) {
  std::error_code ec;
  const fs::path file = fs::absolute(typed, ec).lexically_normal();
  if (ec || !fs::exists(file, ec)) {
    error = typed + ": cannot find the file";
    return false;
  }
  fs::path root;
  if (levelsDir) {
    root = fs::absolute(*levelsDir, ec).lexically_normal();
  } else {
    for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (dir.filename() == "levels") {
        root = dir;
        break;
      }
      if (dir == dir.parent_path()) break;
    }
    if (root.empty()) {
      error = typed + ": no folder named \"levels\" holds this file; name the levels folder with --levels DIR";
      return false;
    }
  }
  if (!root.empty() && root.filename().empty()) root = root.parent_path();  // "levels/" -> "levels"
  const fs::path relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") {
    error = typed + ": the file is not inside the levels folder " + root.string();
    return false;
  }
  auto& library = libraries_[root];
  if (!library) library = std::make_unique<LevelLibrary>(FolderSource::Open(root), types_);
  out.library = library.get();
  out.relative = relative.generic_string();
  return true;
}

}  // namespace m3::sim
