#include "game/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/Campaign.h"
#include "shared/GameEvents.h"
#include "platform/core/Input.h"

namespace m3 {

namespace {
// Canvas units a finger may wander before its press counts as a drag.
constexpr float kDragSlop = 24;

float CanvasScale(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* canvas = p->GetComponent<Canvas>()) return canvas->Scale();
  return 1;
}
}  // namespace

void LevelButton::Setup(LevelMap* map, int index, int earnedStars, bool isUnlocked) {
  map_ = map;
  level = index;
  isUnlocked_ = isUnlocked;
  if (numberText) numberText->SetText(std::to_string(index + 1));
  for (size_t i = 0; i < stars.size(); ++i)
    if (Image* star = stars[i].get()) {
      star->sprite = static_cast<int>(i) < earnedStars ? starLit : starUnlit;
      star->gameObject().SetActive(isUnlocked);
    }
  if (lock) lock->SetActive(!isUnlocked);
  if (auto* image = GetComponent<Image>()) image->color = isUnlocked ? openColor : lockedColor;
  if (auto* button = GetComponent<Button>()) button->interactable = isUnlocked;
}

// A new press starts afresh, even when press and release come in one frame.
void LevelButton::OnPointerDown() {
  if (map_) map_->ForgetDrag();
}

void LevelButton::Play() {
  if (!isUnlocked_ || (map_ && map_->WasDragged())) return;
  if (Campaign* campaign = Campaign::Of(engine())) campaign->Play(level);
}

void LevelMap::OpenEditor() { engine().events().Publish(EditorAsked{}); }

void LevelMap::OnActivate() {
  if (editorControl) editorControl->SetActive(engine().events().Heard<EditorAsked>());
  Campaign* campaign = Campaign::Of(engine());
  if (titleText && campaign && !campaign->list().title.empty()) titleText->SetText(campaign->list().title);
  if (noticeText) {
    const std::string notice = campaign ? campaign->TakeNotice() : std::string();
    noticeText->SetText(notice);
    noticeText->gameObject().SetActive(!notice.empty());
  }
  if (!content || !levelButton || !campaign) return;
  const int n = campaign->size();
  const int perRow = std::max(1, columns);
  const int rows = (n + perRow - 1) / perRow;
  content->sizeDelta.y = margin * 2 + static_cast<float>(rows) * spacingY;
  baseY_ = content->anchoredPosition.y;
  auto place = [&](int i) {
    const int row = i / perRow;
    int column = i % perRow;
    if (row % 2 == 1) column = perRow - 1 - column;
    return Vec2{(static_cast<float>(column) - static_cast<float>(perRow - 1) / 2) * spacingX,
                -(margin + (static_cast<float>(row) + 0.5f) * spacingY)};
  };
  // The path first, so that the buttons lie on it.
  if (pathPiece)
    for (int i = 0; i + 1 < n; ++i) {
      const Vec2 a = place(i), b = place(i + 1);
      GameObject* piece = engine().world().Instantiate(*pathPiece, {}, &content->gameObject());
      if (auto* rect = piece->GetComponent<RectTransform>()) {
        rect->anchorMin = rect->anchorMax = {0.5f, 1};
        rect->anchoredPosition = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        rect->sizeDelta = {std::fabs(b.x - a.x) + pathWidth, std::fabs(b.y - a.y) + pathWidth};
      }
    }
  for (int i = 0; i < n; ++i) {
    GameObject* clone = engine().world().Instantiate(*levelButton, {}, &content->gameObject());
    clone->name = "Level " + std::to_string(i + 1);
    if (auto* rect = clone->GetComponent<RectTransform>()) {
      rect->anchorMin = rect->anchorMax = {0.5f, 1};
      rect->anchoredPosition = place(i);
    }
    auto* button = clone->GetComponent<LevelButton>();
    if (!button) continue;
    const LevelRecord* record = campaign->Record(i);
    button->Setup(this, i, record ? record->stars : 0, campaign->IsUnlocked(i));
    buttons_.emplace_back(button);
  }
  StartRoutine(*this, FollowDrag());
}

float LevelMap::MaxScroll() const {
  if (!content) return 0;
  const Rect parent = content->ParentRect();
  return std::max(0.0f, content->sizeDelta.y - parent.h);
}

void LevelMap::ApplyScroll() {
  scroll_ = std::clamp(scroll_, 0.0f, MaxScroll());
  if (content) content->anchoredPosition.y = baseY_ + scroll_;
}

// Follows the finger from the press on: the path moves with it, and once it
// has moved more than a little the press no longer counts as a tap.
Routine LevelMap::FollowDrag() {
  bool wasDown = false;
  float startY = 0, startScroll = 0;
  while (true) {
    const Input& input = engine().input();
    if (input.isDown()) {
      const float scale = CanvasScale(gameObject());
      if (!wasDown) {
        startY = input.position().y;
        startScroll = scroll_;
        wasDragged_ = false;
      }
      const float moved = (input.position().y - startY) / scale;
      if (std::fabs(moved) > kDragSlop) wasDragged_ = true;
      if (wasDragged_) {
        scroll_ = startScroll - moved;
        ApplyScroll();
      }
    }
    // A turned screen may leave less path to scroll through than before.
    if (!input.isDown() && scroll_ > MaxScroll()) ApplyScroll();
    wasDown = input.isDown();
    // Only the finger moves the path, and a frame with input is never left
    // out: the window and the page may sleep while the map stands still.
    co_await RecheckNextFrame();
  }
}

}  // namespace m3
