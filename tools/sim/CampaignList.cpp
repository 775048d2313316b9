#include "tools/sim/CampaignList.h"

#include <fstream>
#include <iterator>

namespace m3::sim {

namespace fs = std::filesystem;

bool ReadCampaignList(const std::string& typed, const fs::path& levelsDir, CampaignFile& out, std::string& error) {
  std::error_code ec;
  const fs::path file = fs::absolute(typed, ec).lexically_normal();
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    error = typed + ": cannot read the file";
    return false;
  }
  CampaignFile list;
  if (!levelsDir.empty()) {
    list.levelsDir = fs::absolute(levelsDir, ec).lexically_normal();
  } else {
    for (fs::path dir = file.parent_path(); !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path())
      if (dir.filename() == "levels") {
        list.levelsDir = dir;
        break;
      }
    if (list.levelsDir.empty()) {
      error = typed + ": no folder named \"levels\" holds this file; name the levels folder with --levels DIR";
      return false;
    }
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!ParseCampaignList(text, typed, list, error)) return false;
  out = std::move(list);
  return true;
}

}  // namespace m3::sim
