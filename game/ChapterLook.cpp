/*
 * Gives the camera the background of the active level's chapter, leaving the layout's own wherever
 * a lookup fails.
 */
#include "game/ChapterLook.h"

#include "game/Campaign.h"
#include "platform/core/Widgets.h"

namespace m3 {

void ChapterLook::OnCreate() {
  const Campaign* campaign = Campaign::Of(engine());
  const int level = campaign ? campaign->IndexOfScene(engine().scenes().active()) : -1;
  if (level < 0) return;
  const int found = campaign->list().ChapterOf(level);
  if (found < 0) return;
  const auto chapter = static_cast<size_t>(found);
  // The list may be shorter than the campaign's chapters, and an entry may be empty.
  if (chapter < backgrounds.size() && backgrounds[chapter])
    if (Camera* camera = engine().world().FindObjectOfType<Camera>()) camera->backgroundSprite = backgrounds[chapter];
}

}  // namespace m3
