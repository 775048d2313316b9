#pragma once
// The look of a campaign level's chapter: the background behind the board.
// The campaign list says which chapter a level belongs to (and gives each
// chapter its music); this keeps, chapter by chapter, what it looks like, so
// that a level file says nothing of it. Played alone (no campaign), a level
// keeps the layout's own background.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"

namespace m3 {

class ChapterLook : public Component {
 public:
  std::vector<SpriteRef> backgrounds;  // Entry i for chapter i.

  // Before any activation step: the first frame shows the chapter's picture.
  void OnCreate() override;
};

}  // namespace m3
