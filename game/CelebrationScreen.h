#pragma once
// The campaign's celebration scene: a finished chapter, or the finished
// campaign, with the stars won in it; "continue" goes on to the next level
// (the map once the campaign is complete), "map" to the map.
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

class CelebrationScreen : public Component {
 public:
  Ref<Text> titleText;
  Ref<Text> detailText;
  Ref<Text> starsText;
  // Shown only when the campaign goes on after it; may be absent.
  Ref<GameObject> continueButton;

  void OnActivate() override;
  // Bound to controls in scene data.
  void Continue();
  void OpenMap();
};

}  // namespace m3
