#include "tools/sim/CampaignList.h"

#include <fstream>
#include <iterator>

namespace m3::sim {

namespace fs = std::filesystem;

Result<CampaignFile> ReadCampaignList(const std::string& typed, const fs::path& levelsDir) {
  std::error_code ec;
  const fs::path file = fs::absolute(typed, ec).lexically_normal();
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) return Within(typed, "cannot read the file");
  CampaignFile list;
  if (!levelsDir.empty()) {
    list.levelsDir = fs::absolute(levelsDir, ec).lexically_normal();
  } else {
    for (fs::path dir = file.parent_path(); !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path())
      if (dir.filename() == "levels") {
        list.levelsDir = dir;
        break;
      }
    if (list.levelsDir.empty())
      return Within(typed, "no folder named \"levels\" holds this file; name the levels folder with --levels DIR");
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Result<CampaignList> parsed = ParseCampaignList(text, typed);
  if (!parsed) return Error{parsed.error()};
  static_cast<CampaignList&>(list) = *std::move(parsed);
  return list;
}

}  // namespace m3::sim
