#pragma once
// Files read from a folder on disk: the desktop's levels folder. Besides the
// lexical rules of every source, a path may not leave the folder through a
// symbolic link.
#include <filesystem>
#include <memory>

#include "platform/core/FileSource.h"

namespace m3 {

class FolderSource : public FileSource {
 public:
  explicit FolderSource(std::filesystem::path root);
  static std::shared_ptr<const FolderSource> Open(std::filesystem::path root) {
    return std::make_shared<const FolderSource>(std::move(root));
  }
  const std::filesystem::path& root() const { return root_; }

  Result<std::string> Resolve(std::string_view relative) const override;
  Result<std::string> Read(const std::string& normal, FileKind kind, size_t prefix = SIZE_MAX) const override;
  std::string Describe() const override { return root_.string(); }

 private:
  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
};

}  // namespace m3
