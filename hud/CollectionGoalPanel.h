#pragma once
#include "pieces/CollectionGoal.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Shows one collection goal: the picture of its piece and the number left.
class CollectionGoalPanel : public Component {
 public:
  Ref<CollectionGoal> collectionGoal;
  Ref<Text> numberLeftText;
  Ref<Image> prefabImage;

  void OnActivate() override;
  void SetupPanel();
  void UpdatePanel();
};

}  // namespace m3
