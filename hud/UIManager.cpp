#include "hud/UIManager.h"

#include <string>

#include "shared/GameEvents.h"

namespace m3 {

void UIManager::OnCreate() {
  Singleton<UIManager>::OnCreate();
  if (gameObject().isDestroying()) return;
  if (messageWindow) messageWindow->gameObject().SetActive(true);
  if (screenFader) screenFader->gameObject().SetActive(true);
  // The display follows what the game reports; the game never writes it.
  EventChannel& events = engine().events();
  heard_.Add(events.Subscribe<MovesChanged>([this](const MovesChanged& e) {
    movesShown_ = e.movesLeft;
    if (movesLeftText) movesLeftText->SetText(std::to_string(e.movesLeft));
  }));
  // Only a level counted by moves reports them.
  heard_.Add(events.Subscribe<SwapMade>([this](const SwapMade&) {
    if (showsMoveAtSwap && movesShown_ >= 0 && movesLeftText) movesLeftText->SetText(std::to_string(movesShown_ - 1));
  }));
  heard_.Add(events.Subscribe<TimeChanged>([this](const TimeChanged& e) {
    if (timer) timer->UpdateTimer(e.timeLeft);
  }));
  // Once the level is decided the clock stops and fades.
  heard_.Add(events.Subscribe<StageChanged>([this](const StageChanged& e) {
    if (e.stage == Stage::Settling && timerShown_ && timer) {
      timer->FadeOff();
      timer->paused = true;
    }
  }));
}

// Panel i shows goal i. Panels beyond the goals are hidden and are not found
// by a later layout; goals beyond the panels go unshown.
void UIManager::SetupCollectionGoalLayout(const std::vector<Ref<CollectionGoal>>& collectionGoals,
                                          GameObject* goalLayout, int spacingWidth) {
  if (collectionGoals.empty() || !goalLayout) return;
  if (auto* rect = goalLayout->GetComponent<RectTransform>())
    rect->SetWidth(static_cast<float>(spacingWidth * static_cast<int>(collectionGoals.size())));
  const std::vector<CollectionGoalPanel*> panels = goalLayout->GetActiveComponentsInChildren<CollectionGoalPanel>();
  for (size_t i = 0; i < panels.size(); ++i) {
    CollectionGoalPanel* panel = panels[i];
    if (i < collectionGoals.size() && collectionGoals[i]) {
      panel->gameObject().SetActive(true);
      panel->collectionGoal = collectionGoals[i];
      panel->SetupPanel();
    } else {
      panel->gameObject().SetActive(false);
    }
  }
}

void UIManager::SetupCollectionGoalLayout(const std::vector<Ref<CollectionGoal>>& collectionGoals) {
  SetupCollectionGoalLayout(collectionGoals, collectionGoalLayout.get(), collectionGoalBaseWidth);
}

void UIManager::UpdateCollectionGoalLayout(GameObject* goalLayout) {
  if (!goalLayout) return;
  for (CollectionGoalPanel* panel : goalLayout->GetActiveComponentsInChildren<CollectionGoalPanel>()) panel->UpdatePanel();
}

void UIManager::UpdateCollectionGoalLayout() { UpdateCollectionGoalLayout(collectionGoalLayout.get()); }

void UIManager::EnableTimer(bool state) {
  timerShown_ = state;
  if (timer) timer->gameObject().SetActive(state);
}

void UIManager::EnableMovesCounter(bool state) {
  if (movesCounter) movesCounter->SetActive(state);
}

void UIManager::EnableColletionGoalLayout(bool state) {
  if (collectionGoalLayout) collectionGoalLayout->SetActive(state);
}

}  // namespace m3
