#include "tools/sim/LevelFiles.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/files/FolderSource.h"
#include "platform/core/ShownText.h"
#include "platform/files/RegularFile.h"

namespace m3::sim {

namespace fs = std::filesystem;

namespace {

// The levels folder, plus one level file that lies outside it, served under
// its own file name so that its includes and assets still come from the
// folder.
class OutsideFileSource : public FileSource {
 public:
  OutsideFileSource(std::shared_ptr<const FileSource> folder, std::string name, fs::path file)
      : folder_(std::move(folder)), name_(std::move(name)), file_(std::move(file)) {}

  Result<std::string> Resolve(std::string_view relative) const override {
    Result<std::string> normal = NormalPath(relative);
    if (!normal || *normal == name_) return normal;
    return folder_->Resolve(relative);
  }

  Result<std::string> Read(const std::string& normal, FileKind kind, size_t prefix) const override {
    if (normal != name_) return folder_->Read(normal, kind, prefix);
    Result<std::string> bytes = ReadRegularFile(file_, kind, prefix);
    if (!bytes && bytes.error() != TooLarge(kind))
      return Error{"cannot read the file " + QuotedName(file_.string()) + ": " + bytes.error()};
    return bytes;
  }

  std::string Describe() const override { return folder_->Describe(); }

 private:
  std::shared_ptr<const FileSource> folder_;
  std::string name_;
  fs::path file_;
};

// Whether a level file names no include, from its text.
bool IncludesNothing(const std::string& text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return true;  // The loader gives the error.
  const auto include = doc.find("include");
  return include == doc.end() || (include->is_array() && include->empty());
}

}  // namespace

Result<LevelFile> LevelFiles::Find(const std::string& typed, const std::optional<fs::path>& levelsDir) {
  std::error_code ec;
  const fs::path file = fs::absolute(typed, ec).lexically_normal();
  if (ec || !fs::exists(file, ec)) return Error{ShownName(typed) + ": cannot find the file"};
  // Read once here, so that a folder, a FIFO or an oversized file is refused
  // before any library is made for it; the loader reads it again through
  // the library's source.
  const Result<std::string> text = ReadRegularFile(file, FileKind::Level);
  if (!text) return Error{ShownName(typed) + ": " + text.error()};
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
      // A level that includes nothing needs no levels folder: its own folder
      // serves for the assets it names.
      if (!IncludesNothing(*text))
        return Error{ShownName(typed) + ": no folder named \"levels\" holds this file; name the levels folder with --levels DIR"};
      root = file.parent_path();
    }
  }
  if (!root.empty() && root.filename().empty()) root = root.parent_path();  // "levels/" -> "levels"
  const fs::path relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") {
    // Outside the folder that --levels names: read it from where it is, and
    // its includes and assets from the folder.
    const std::string name = file.filename().generic_string();
    auto& library = outside_[file];
    if (!library)
      library = std::make_unique<LevelLibrary>(std::make_shared<OutsideFileSource>(FolderSource::Open(root), name, file),
                                               types_);
    // The simulator loads one level over and over (bot, reload, campaign).
    library->CopyBuiltScenes(true);
    return LevelFile{library.get(), name};
  }
  auto& library = libraries_[root];
  if (!library) {
    library = std::make_unique<LevelLibrary>(FolderSource::Open(root), types_);
    library->CopyBuiltScenes(true);
  }
  return LevelFile{library.get(), relative.generic_string()};
}

}  // namespace m3::sim
