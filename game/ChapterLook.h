#pragma once
// The look of a campaign level's chapter: the background behind the board
// and the chapter's music. The campaign list says which chapter a level
// belongs to; this keeps, chapter by chapter, what it looks and sounds like,
// so that a level file says nothing of it. Played alone (no campaign), a
// level keeps the layout's own background and music.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"

namespace m3 {

class ChapterLook : public Component {
 public:
  std::vector<SpriteRef> backgrounds;      // Entry i for chapter i.
  std::vector<AudioClipRef> musicClips;    // Entry i for chapter i.

  // Before any activation step, so that the music the sound manager starts
  // is already the chapter's.
  void OnCreate() override;
};

}  // namespace m3
