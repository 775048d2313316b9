#include "tools/sim/CampaignList.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace m3::sim {

namespace fs = std::filesystem;

bool ReadCampaignList(const std::string& typed, const fs::path& levelsDir, CampaignList& out, std::string& error) {
  std::error_code ec;
  const fs::path file = fs::absolute(typed, ec).lexically_normal();
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    error = typed + ": cannot read the file";
    return false;
  }
  out = CampaignList{};
  if (!levelsDir.empty()) {
    out.levelsDir = fs::absolute(levelsDir, ec).lexically_normal();
  } else {
    for (fs::path dir = file.parent_path(); !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path())
      if (dir.filename() == "levels") {
        out.levelsDir = dir;
        break;
      }
    if (out.levelsDir.empty()) {
      error = typed + ": no folder named \"levels\" holds this file; name the levels folder with --levels DIR";
      return false;
    }
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    error = typed + ": not JSON (" + e.what() + ")";
    return false;
  }
  auto bad = [&](const std::string& path, const std::string& expected) {
    error = typed + ": " + path + ": expected " + expected;
    return false;
  };
  if (!j.is_object()) return bad("$", "an object");
  if (j.contains("title")) {
    if (!j["title"].is_string()) return bad("title", "a string");
    out.title = j["title"].get<std::string>();
  }
  if (!j.contains("levels") || !j["levels"].is_array() || j["levels"].empty())
    return bad("levels", "an array of at least one level");
  for (size_t i = 0; i < j["levels"].size(); ++i) {
    const nlohmann::json& e = j["levels"][i];
    const std::string path = "levels[" + std::to_string(i) + "]";
    if (!e.is_object()) return bad(path, "an object");
    if (!e.contains("file") || !e["file"].is_string() || e["file"].get<std::string>().empty())
      return bad(path + ".file", "the level's file, a string");
    CampaignEntry entry;
    entry.file = e["file"].get<std::string>();
    if (e.contains("goal")) {
      if (!e["goal"].is_string()) return bad(path + ".goal", "a string");
      entry.goal = e["goal"].get<std::string>();
    }
    out.levels.push_back(std::move(entry));
  }
  return true;
}

}  // namespace m3::sim
