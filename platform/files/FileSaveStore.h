#pragma once
// The save as a file (the desktop's user data folder, or --save FILE).
//
// Only a regular file is ever read, renamed or replaced at the save's path:
// a folder, a device, a FIFO or a socket there is refused (Check answers why
// before anything is touched), so `--save Documents` never moves a folder
// aside and `--save /dev/null` never replaces the device. A symbolic link to
// a regular file stands for that file, and stays a link.
//
// A write goes to a temporary file of its own next to the save
// ("progress.json.tmp-PID-N"), is flushed to the disk and then renamed over
// the save, so a crash or a power cut at any moment leaves the old save or
// the new one. Copies of the game saving at once (a second window) each
// read, merge and write under an advisory lock on "progress.json.lock", so
// no copy writes between another's read and its write, and none loses the
// other's records; their own temporary files keep them apart even on a file
// system without locks. A file set aside is linked to a free name
// ("progress.json.bad", "progress.json.bad2", ...) before the save's own name
// goes, so it never replaces an earlier one.
#include <string>

#include "platform/core/SaveStore.h"

namespace m3 {

class FileSaveStore : public SaveStore {
 public:
  explicit FileSaveStore(std::string path) : path_(std::move(path)) {}
  // Whether the path can hold the save: nothing there yet, or a regular
  // file. Otherwise the reason, in a few words ("it is a folder, not a
  // file"), for the program to refuse the path with.
  Result<> Check() const;

  std::string Name() const override { return path_; }
  Result<std::optional<std::string>> Read() override;
  Result<> Write(const std::string& text) override;
  Result<std::string> SetAside() override;
  Result<> Update(const std::function<std::optional<std::string>(const Kept& kept)>& change) override;

  // How long a save waits for another copy of the game to finish its own.
  static constexpr double kLockPatience = 5;

 private:
  // The file the path names: the path itself, or the regular file that a
  // symbolic link at it leads to.
  Result<std::string> Target() const;
  Result<> WriteTo(const std::string& target, const std::string& text);

  std::string path_;
};

}  // namespace m3
