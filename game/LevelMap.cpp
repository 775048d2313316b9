#include "game/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/Campaign.h"
#include "hud/SettingToggle.h"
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

void LevelButton::Setup(LevelMap* map, int index, int earnedStars, bool isUnlocked, bool isWon) {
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
  if (auto* image = GetComponent<Image>()) image->color = !isUnlocked ? lockedColor : isWon ? wonColor : openColor;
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
  if (editorControl) {
    editorControl->SetActive(engine().events().Heard<EditorAsked>());
    // Beside the settings window's other controls, which close up without it.
    if (GameObject* parent = editorControl->parent())
      if (auto* row = parent->GetComponent<RowLayout>()) row->Arrange();
  }
  Campaign* campaign = Campaign::Of(engine());
  if (titleText && campaign && !campaign->list().title.empty()) titleText->SetText(campaign->list().title);
  if (noticeText) {
    const std::string notice = campaign ? campaign->TakeNotice() : std::string();
    noticeText->SetText(notice);
    noticeText->gameObject().SetActive(!notice.empty());
  }
  if (!content || !levelButton || !campaign) return;
  const int n = campaign->size();
  const bool winding = wave > 0;
  const int perRow = winding ? 1 : std::max(1, columns);
  const int rows = (n + perRow - 1) / perRow;
  content->sizeDelta.y = margin * 2 + static_cast<float>(rows) * spacingY;
  baseY_ = content->anchoredPosition.y;
  auto place = [&](int i) {
    if (winding)
      return Vec2{wave * std::sin(2 * kPi * static_cast<float>(i) / static_cast<float>(std::max(1, waveLevels))),
                  -(margin + (static_cast<float>(i) + 0.5f) * spacingY)};
    const int row = i / perRow;
    int column = i % perRow;
    if (row % 2 == 1) column = perRow - 1 - column;
    return Vec2{(static_cast<float>(column) - static_cast<float>(perRow - 1) / 2) * spacingX,
                -(margin + (static_cast<float>(row) + 0.5f) * spacingY)};
  };
  auto put = [&](const Prefab& prefab, Vec2 at) {
    GameObject* clone = engine().world().Instantiate(*prefab, {}, &content->gameObject());
    if (auto* rect = clone->GetComponent<RectTransform>()) {
      rect->anchorMin = rect->anchorMax = {0.5f, 1};
      rect->anchoredPosition = at;
    }
    return clone;
  };
  // The chapters' pictures first, under everything, each from the middle
  // between its first level and the one before to the middle after its last.
  const std::vector<CampaignChapter>& chapters = campaign->list().chapters;
  for (size_t c = 0, first = 0; c < chapters.size(); first += static_cast<size_t>(chapters[c].levels), ++c) {
    const int from = static_cast<int>(first), to = std::min(n, from + chapters[c].levels) - 1;
    if (from >= n) break;
    const float top = c == 0 ? 0 : (place(from).y + place(from - 1).y) / 2;
    const float bottom = to == n - 1 ? -content->sizeDelta.y : (place(to).y + place(to + 1).y) / 2;
    if (chapterBackdrop && c < chapterBackdrops.size() && chapterBackdrops[c]) {
      GameObject* back = put(chapterBackdrop, {0, top});
      if (auto* rect = back->GetComponent<RectTransform>()) {
        rect->pivot = {0.5f, 1};
        rect->sizeDelta.y = top - bottom;
      }
      if (auto* image = back->GetComponent<Image>()) image->sprite = chapterBackdrops[c];
    }
    if (chapterBanner) {
      GameObject* banner = put(chapterBanner, {0, top - (c == 0 ? margin * 0.5f : 0)});
      if (auto texts = banner->GetActiveComponentsInChildren<Text>(); !texts.empty())
        texts.front()->SetText(chapters[c].title);
    }
  }
  // The path, so that the buttons lie on it.
  for (int i = 0; i + 1 < n; ++i) {
    const Vec2 a = place(i), b = place(i + 1);
    if (winding && pathDot) {
      const float length = std::hypot(b.x - a.x, b.y - a.y);
      const int dots = std::max(1, static_cast<int>(length / std::max(1.0f, dotSpacing)));
      for (int d = 1; d < dots; ++d) {
        const float t = static_cast<float>(d) / static_cast<float>(dots);
        put(pathDot, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    } else if (pathPiece) {
      GameObject* piece = put(pathPiece, {(a.x + b.x) / 2, (a.y + b.y) / 2});
      if (auto* rect = piece->GetComponent<RectTransform>())
        rect->sizeDelta = {std::fabs(b.x - a.x) + pathWidth, std::fabs(b.y - a.y) + pathWidth};
    }
  }
  next_ = -1;
  int gathered = 0;
  for (int i = 0; i < n; ++i) {
    const LevelRecord* record = campaign->Record(i);
    const bool won = record && record->won;
    if (record) gathered += record->stars;
    if (next_ < 0 && !won && campaign->IsUnlocked(i)) next_ = i;
  }
  if (next_ >= 0 && nextMarker) put(nextMarker, place(next_));
  for (int i = 0; i < n; ++i) {
    GameObject* clone = put(levelButton, place(i));
    clone->name = "Level " + std::to_string(i + 1);
    auto* button = clone->GetComponent<LevelButton>();
    if (!button) continue;
    const LevelRecord* record = campaign->Record(i);
    button->Setup(this, i, record ? record->stars : 0, campaign->IsUnlocked(i), record && record->won);
    buttons_.emplace_back(button);
  }
  if (starsText) starsText->SetText(std::to_string(gathered) + "/" + std::to_string(3 * n));
  // Opens with the next level to play in the middle of the view.
  if (next_ >= 0) {
    scroll_ = -place(next_).y - content->ParentRect().h * 0.5f;
    ApplyScroll();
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
