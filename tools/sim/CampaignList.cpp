/*
 * Turns the path a user typed into a parsed campaign list together with the absolute levels folder
 * it belongs to. The text is read first, then the folder is settled, and parsing comes last, so an
 * unreadable file is reported before a missing folder.
 */
#include "tools/sim/CampaignList.h"

#include "platform/files/RegularFile.h"

namespace m3::sim {

namespace fs = std::filesystem;

Result<CampaignFile> ReadCampaignList(const std::string& typed, const fs::path& levelsDir) {
  std::error_code ec;
  const fs::path file = fs::absolute(typed, ec).lexically_normal();
  if (ec) return Within(typed, "cannot read the file");
  const Result<std::string> text = ReadRegularFile(file, FileKind::Campaign);
  if (!text) return Within(typed, "cannot read the file: " + text.error());
  CampaignFile list;
  if (!levelsDir.empty()) {
    list.levelsDir = fs::absolute(levelsDir, ec).lexically_normal();
  } else {
    // At the root, parent_path() gives the same path back, which ends the climb.
    for (fs::path dir = file.parent_path(); !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path())
      if (dir.filename() == "levels") {
        list.levelsDir = dir;
        break;
      }
    if (list.levelsDir.empty())
      return Within(typed, "no folder named \"levels\" holds this file; name the levels folder with --levels DIR");
  }
  Result<CampaignList> parsed = ParseCampaignList(*text, typed);
  if (!parsed) return Error{parsed.error()};
  // Assigns the base part alone, so the levelsDir set above survives.
  static_cast<CampaignList&>(list) = *std::move(parsed);
  return list;
}

}  // namespace m3::sim
