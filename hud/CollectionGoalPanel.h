#pragma once
#include "pieces/CollectionGoal.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Shows one collection goal: the picture of its piece and the number left,
// or how many of how many are collected ("3/12").
class CollectionGoalPanel : public Component {
 public:
  Ref<CollectionGoal> collectionGoal;
  Ref<Text> numberLeftText;
  Ref<Image> prefabImage;
  bool showsCollected = false;
  Ref<GameObject> doneMark;  // Shown once the goal is met; may be absent.

  void OnActivate() override;
  void SetupPanel();
  void UpdatePanel();

 private:
  void ShowCount();
  Ref<CollectionGoal> counted_;  // The goal whose total is kept.
  int total_ = 0;
};

}  // namespace m3
