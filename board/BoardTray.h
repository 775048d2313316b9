#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace m3 {

// The tray the board's cells sit in: one framed picture under the whole
// board, there from the level's first frame so that it shows behind the
// opening message before the pieces fall in.
class BoardTray : public Component {
 public:
  // A world object whose sprite displays are stretched over the board (and
  // `margin` world units around it); their frames should be sliced.
  Prefab trayPrefab;
  float margin = 0.3f;

  void OnActivate() override;
};

}  // namespace m3
