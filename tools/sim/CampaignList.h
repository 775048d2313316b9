#pragma once
// The campaign's list of levels (levels/campaign/campaign.json) as the
// simulator reads it: the files in the order they are played, each with its
// goal line. The file paths are relative to the levels folder that holds it.
#include <filesystem>
#include <string>
#include <vector>

namespace m3::sim {

struct CampaignEntry {
  std::string file;  // Relative to the levels folder.
  std::string goal;  // May be empty.
};

struct CampaignList {
  std::filesystem::path levelsDir;  // The folder the files are relative to.
  std::string title;
  std::vector<CampaignEntry> levels;
};

// Reads the list; on failure, one line naming the file, the JSON path and what
// was expected. `levelsDir` empty: the nearest folder named "levels" that holds
// the list.
bool ReadCampaignList(const std::string& typed, const std::filesystem::path& levelsDir, CampaignList& out,
                      std::string& error);

}  // namespace m3::sim
