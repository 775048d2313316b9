#pragma once
// The campaign's list of levels (levels/campaign/campaign.json) as the
// simulator reads it from a file: the game's own list, with the levels folder
// that its file paths are relative to. (Not named CampaignList: inside m3::sim
// that name would hide the game's own, and headers that mean the game's would
// then mean this one.)
#include <filesystem>
#include <string>

#include "game/Campaign.h"

namespace m3::sim {

struct CampaignFile : m3::CampaignList {
  std::filesystem::path levelsDir;
};

// Reads the list; on failure, one line naming the file, the JSON path and what
// was expected. `levelsDir` empty: the nearest folder named "levels" that holds
// the list.
Result<CampaignFile> ReadCampaignList(const std::string& typed, const std::filesystem::path& levelsDir);

}  // namespace m3::sim
