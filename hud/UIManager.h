#pragma once
#include <vector>

#include "shared/Singleton.h"
#include "hud/CollectionGoalPanel.h"
#include "hud/MessageWindow.h"
#include "hud/ScoreMeter.h"
#include "hud/ScreenFader.h"
#include "hud/Timer.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Holds the heads-up display's elements for the game flow, shows the parts a
// level needs, and lays out the rows of collection goal panels.
class UIManager : public Singleton<UIManager> {
 public:
  Ref<GameObject> collectionGoalLayout;
  int collectionGoalBaseWidth = 125;
  std::vector<Ref<CollectionGoalPanel>> collectionGoalPanels;
  Ref<ScreenFader> screenFader;
  Ref<Text> levelNameText;
  Ref<Text> movesLeftText;
  Ref<MessageWindow> messageWindow;
  Ref<ScoreMeter> scoreMeter;
  Ref<GameObject> movesCounter;
  Ref<Timer> timer;
  // The moves label counts a swap down as soon as it makes a line, not once
  // its cascades are over (the rules' count still waits for them).
  bool showsMoveAtSwap = false;
  // Shows the score that wins the level (the first score goal); may be absent.
  Ref<Text> scoreGoalText;

  void OnCreate() override;

  void SetupCollectionGoalLayout(const std::vector<Ref<CollectionGoal>>& collectionGoals, GameObject* goalLayout,
                                 int spacingWidth);
  void SetupCollectionGoalLayout(const std::vector<Ref<CollectionGoal>>& collectionGoals);
  void UpdateCollectionGoalLayout(GameObject* goalLayout);
  void UpdateCollectionGoalLayout();

  void EnableTimer(bool state);
  void EnableMovesCounter(bool state);
  void EnableColletionGoalLayout(bool state);

 private:
  bool timerShown_ = false;
  int movesShown_ = -1;  // The last count the game reported; -1: none yet.
  Subscriptions heard_;
};

}  // namespace m3
