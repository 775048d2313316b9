// fuzz-seeds OUTDIR: writes the seed inputs of the fuzz targets from the
// repository: every level of levels/ bundled with its includes (level and
// play, the play seeds with the golden scripts), the boards of the golden
// traces (board_text), the golden scripts (script) and the save fixtures
// of the game's tests (save).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the target's folder on demand and replaces a seed of the same name; other files already
// in the folder stay.
void Write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // Asking for help exits with 0; a wrong number of arguments prints the same text and exits with
  // 2.
  if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::printf("Usage: fuzz-seeds OUTDIR\n\nWrites the seed inputs of the fuzz targets into OUTDIR/<target>/.\n");
    return argc == 2 ? 0 : 2;
  }
  const fs::path source = MATCH3_SOURCE_DIR;
  const fs::path levels = source / "levels";
  const fs::path golden = source / "tests/golden";
  const fs::path out = argv[1];
  std::vector<std::string> scripts;
  // The scripts are gathered before the levels because the level loop below pairs each level with
  // each script. The order of a directory iteration is unspecified, so the number a script gets in
  // the play seeds can differ between machines.
  for (const auto& entry : fs::directory_iterator(golden))
    if (entry.path().extension() == ".script") {
      scripts.push_back(ReadAll(entry.path()));
      Write(out / "script", entry.path().filename().string(), scripts.back());
    }
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(levels)) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = ReadAll(entry.path());
    // Parses without exceptions and lets comments in the JSON pass. The seed gets the raw text,
    // not this parsed form, so its comments and layout survive.
    const json j = json::parse(text, nullptr, false, true);
    if (j.is_discarded() || !j.is_object() || !j.contains("objects")) continue;  // Templates and the schema.
    m3::fuzz::Bundle bundle;
    bundle.level = text;
    // The contains test must come first: operator[] on a const json object must not be given a
    // missing key. Include paths count from levels/, which is also how a bundle names its files.
    if (j.contains("include") && j["include"].is_array())
      for (const json& include : j["include"])
        if (include.is_string()) bundle.files[include.get<std::string>()] = ReadAll(levels / include.get<std::string>());
    // The relative path is flattened into one file name, so a/b.json becomes a-b.json and equal
    // file names in different folders stay apart.
    std::string name = fs::relative(entry.path(), levels).string();
    for (char& c : name)
      if (c == '/') c = '-';
    // Written before the loop below adds a script, so the level seed holds only the level and its
    // includes.
    Write(out / "level", name, m3::fuzz::FormatBundle(bundle));
    for (size_t i = 0; i < scripts.size(); ++i) {
      // The one bundle is reused and its script replaced on each pass: three scripts give the play
      // seeds 0-NAME, 1-NAME and 2-NAME.
      bundle.extras["script"] = scripts[i];
      Write(out / "play", std::to_string(i) + "-" + name, m3::fuzz::FormatBundle(bundle));
    }
    ++count;
  }
  int boards = 0;
  for (const auto& entry : fs::directory_iterator(golden)) {
    if (entry.path().extension() != ".trace") continue;
    std::istringstream lines(ReadAll(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      const json e = json::parse(line, nullptr, false);
      if (e.is_discarded() || e.value("event", "") != "board") continue;
      std::string rows;
      for (const json& row : e["rows"]) rows += row.get<std::string>() + "\n";
      // The counter runs on across traces: two boards in trace a and one in trace b give a-0, a-1
      // and b-2.
      Write(out / "board_text", entry.path().stem().string() + "-" + std::to_string(boards++), rows);
    }
  }
  int saves = 0;
  for (const auto& entry : fs::directory_iterator(source / "tests/game/saves")) {
    Write(out / "save", entry.path().filename().string(), ReadAll(entry.path()));
    ++saves;
  }
  std::printf("fuzz-seeds: %d levels, %zu scripts, %d boards, %d saves in %s\n", count, scripts.size(), boards, saves,
              out.c_str());
  return 0;
}
