#pragma once
// The save as a file (the desktop's user data folder, or --save FILE).
// A write goes to a temporary file next to it, is flushed to the disk and
// then renamed over the save, so a crash or a power cut at any moment leaves
// the old save or the new one. A file set aside is linked to a free name
// ("progress.json.bad", "progress.json.bad2", ...) before the save's own name
// goes, so it never replaces an earlier one.
#include <string>

#include "platform/core/SaveStore.h"

namespace m3 {

class FileSaveStore : public SaveStore {
 public:
  explicit FileSaveStore(std::string path) : path_(std::move(path)) {}
  std::string Name() const override { return path_; }
  Result<std::optional<std::string>> Read() override;
  Result<> Write(const std::string& text) override;
  Result<std::string> SetAside() override;

 private:
  std::string path_;
};

}  // namespace m3
