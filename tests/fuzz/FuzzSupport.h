#pragma once
// What the fuzz targets share: inputs that hold several files, a scratch
// levels folder they are written into, and the checks on what the simulator
// says about them.
//
// A bundle is the text of a level, followed by any number of sections that
// each start with a line "=== NAME": a file of the levels folder ("=== templates/pieces.json"),
// or one of the names "script" and "board" for the play target. A bundle
// file that the real levels folder also has takes its place for one run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace m3::fuzz {

struct Bundle {
  std::string level;                          // The level file itself.
  std::map<std::string, std::string> files;   // Relative path -> contents.
  std::map<std::string, std::string> extras;  // "script", "board".
};

Bundle ParseBundle(std::string_view data);
std::string FormatBundle(const Bundle& bundle);

// A copy of levels/ in a folder of this process's own, where each run's
// bundle is written and then taken away again.
class ScratchLevels {
 public:
  ScratchLevels();
  const std::filesystem::path& root() const { return root_; }
  // Writes the bundle; the level goes to "fuzz.json". Answers its path.
  std::filesystem::path Write(const Bundle& bundle);
  // Puts the folder back as it was before Write.
  void Restore();

 private:
  std::filesystem::path root_;
  std::map<std::string, std::string> originals_;  // Overwritten files.
  std::vector<std::filesystem::path> made_;       // Files and folders that were not there.
};

ScratchLevels& Scratch();

// Aborts (a finding) with the message when `holds` is false.
void Expect(bool holds, const std::string& what, const std::string& detail = {});
// An error the simulator reports: exactly one line, with its newline.
void ExpectOneLine(const std::string& text, const std::string& what);

}  // namespace m3::fuzz
