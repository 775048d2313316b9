#pragma once
// Level files named on the command line. Includes and assets are found
// against the levels folder: the nearest folder named "levels" that holds the
// file, unless --levels names one (the file itself may then lie anywhere). A
// file that includes nothing needs no levels folder at all. One library per
// folder, so files shared by several levels are read once.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SceneLoader.h"

namespace m3 {
class TypeRegistry;
}

namespace m3::sim {

struct LevelFile {
  LevelLibrary* library = nullptr;
  std::string relative;  // To the levels folder.
};

class LevelFiles {
 public:
  explicit LevelFiles(const TypeRegistry& types) : types_(types) {}
  // `typed` is the path as the user typed it; errors name it so.
  Result<LevelFile> Find(const std::string& typed, const std::optional<std::filesystem::path>& levelsDir);

 private:
  const TypeRegistry& types_;
  std::map<std::filesystem::path, std::unique_ptr<LevelLibrary>> libraries_;
  std::map<std::filesystem::path, std::unique_ptr<LevelLibrary>> outside_;  // By level file.
};

}  // namespace m3::sim
