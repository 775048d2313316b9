#pragma once
// Scene files: the level format that designers write (levels/README.md), read
// into a plan once and built from that plan on every load.
//
// The tricky part is the order of building. Fields name objects by id
// ("#board"), templates by id ("@PieceRed"), and a field typed as a component
// needs that component to exist already. So a load first makes every object
// (the templates, then the scene), then every component, and only then reads
// the fields. Nothing of the game runs meanwhile: the engine holds back
// creation steps while a scene builds and, if the build fails, unloads all
// that was made, so a bad file leaves nothing behind.
//
// Parsed files, plans and assets stay cached in the library, so reloading a
// level (the bot does it thousands of times) only makes objects and reads
// values. The library must outlive every engine it has registered scenes with.
#include <memory>
#include <string>

#include "platform/core/AssetCache.h"
#include "platform/core/FileSource.h"
#include "platform/core/Result.h"

namespace m3 {

class Engine;
class TypeRegistry;

class LevelLibrary {
 public:
  // Reads every file through `files` (its root is the levels folder).
  LevelLibrary(std::shared_ptr<const FileSource> files, const TypeRegistry& types);
  ~LevelLibrary();
  LevelLibrary(const LevelLibrary&) = delete;
  LevelLibrary& operator=(const LevelLibrary&) = delete;

  // Reads a scene file (a path relative to the levels folder) with its
  // includes and registers it with the engine under its scene name: the
  // file's "name", else the file's stem. `shownAs` is how messages name the
  // file (default: the path as given). Answers the scene name, or one line:
  //   <file>: <json.path>: <what was expected>, found <what was found>
  Result<std::string> Register(Engine& engine, const std::string& file, const std::string& shownAs = {});
  // As Register, but the file's objects, templates and includes are read
  // only when the scene is first built; now only that the file parses and
  // the name it gives itself. For a program that registers many levels and
  // opens few: a fault found then fails that load, with the line Register
  // would have answered.
  Result<std::string> RegisterLater(Engine& engine, const std::string& file, const std::string& shownAs = {});
  // Registers the file, then loads it now.
  Result<> Load(Engine& engine, const std::string& file, const std::string& shownAs = {});

  const FileSource& files() const;
  // The same files, for another library (one per thread: a library is not
  // shared between threads).
  std::shared_ptr<const FileSource> fileSource() const;
  AssetCache& assets();
  const TypeRegistry& types() const;
  // Files read and parsed so far (each at most once).
  size_t parsedFileCount() const;
  // Builds each scene once, into an engine of the library's own, and loads it
  // from then on as a copy of that (World::CopyObjectsOf): far quicker than
  // reading the values again, for a program that loads the same scene over
  // and over (the simulator's bot). Costs the memory of one more copy of
  // each scene loaded. Off by default.
  void CopyBuiltScenes(bool copy);

  struct Impl;

 private:
  Result<std::string> Register(Engine& engine, const std::string& file, const std::string& shownAs, bool later);

  std::unique_ptr<Impl> impl_;
};

}  // namespace m3
