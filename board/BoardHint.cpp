#include "board/BoardHint.h"

#include <cmath>

#include "board/BoardDeadlock.h"
#include "shared/GameEvents.h"
#include "platform/core/Input.h"
#include "platform/core/Widgets.h"

namespace m3 {

void BoardHint::OnActivate() {
  board_ = GetComponent<Board>();
  heard_.Add(engine().events().Subscribe<TipShown>([this](const TipShown&) { tipShowing_ = true; }));
  heard_.Add(engine().events().Subscribe<TipHidden>([this](const TipHidden&) { tipShowing_ = false; }));
  if (hintDelay > 0 && board_) engine().StartRoutine(*this, HintRoutine());
}

bool BoardHint::TakesSwap() const {
  const Board* b = board_.get();
  return b && b->TakesSwap() && !tipShowing_;
}

// Game time: the idle clock stands still while paused, like everything else.
// The routine looks every frame that runs, but asks for none of its own
// until the hint is due, and then only as often as the pulse steps: a
// player thinking costs the window and the page next to nothing. Every frame
// runs in a fixed-step run, so the hint shows in the same frame either way.
Routine BoardHint::HintRoutine() {
  uint64_t presses = engine().input().presses();
  double idle = 0, shown = 0;
  for (bool waiting = false;; waiting = presses == engine().input().presses() && TakesSwap()) {
    if (!waiting)
      co_await RecheckNextFrame();
    else if (!isShowing())
      co_await RecheckNextFrame(hintDelay - idle);
    else
      co_await RecheckNextFrame(pulseFrameRate > 0 ? 1.0 / pulseFrameRate : 0.0);
    const uint64_t now = engine().input().presses();
    if (now != presses || !TakesSwap()) {
      presses = now;
      idle = 0;
      Hide();
      continue;
    }
    idle += engine().clock().deltaTime;
    if (!isShowing() && idle >= hintDelay) {
      Show();
      shown = 0;
    }
    if (isShowing()) {
      shown += engine().clock().deltaTime;
      Pulse(static_cast<float>(shown / std::max(0.05f, pulseTime)));
    }
  }
}

void BoardHint::Show() {
  const auto* deadlock = GetComponent<BoardDeadlock>();
  if (!deadlock || !deadlock->FindMove(board_->allGamePieces, first_, second_)) {
    first_ = second_ = nullptr;
    return;
  }
  if (auto* s = first_->GetComponent<SpriteRenderer>()) firstColor_ = s->color, firstOffset_ = s->offset;
  if (auto* s = second_->GetComponent<SpriteRenderer>()) secondColor_ = s->color, secondOffset_ = s->offset;
  if (hintPrefab)
    for (GamePiece* piece : {first_.get(), second_.get()}) {
      const Vec3 at = piece->gameObject().position();
      glows_.emplace_back(engine().world().Instantiate(*hintPrefab, {at.x, at.y, at.z - 0.01f}, &piece->gameObject()));
    }
  towards_ = {static_cast<float>(second_->xIndex - first_->xIndex), static_cast<float>(second_->yIndex - first_->yIndex)};
  if (arrowPrefab) {
    const Vec3 a = first_->gameObject().position(), b = second_->gameObject().position();
    GameObject* arrow = engine().world().Instantiate(*arrowPrefab, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0}, &gameObject());
    const float degrees = std::atan2(towards_.y, towards_.x) * 180.0f / kPi;
    for (SpriteRenderer* s : arrow->GetActiveComponentsInChildren<SpriteRenderer>()) s->rotation += degrees;
    glows_.emplace_back(arrow);
  }
  engine().events().Publish(HintShown{first_->xIndex, first_->yIndex, second_->xIndex, second_->yIndex});
}

void BoardHint::Hide() {
  if (!isShowing()) return;
  if (first_)
    if (auto* s = first_->GetComponent<SpriteRenderer>()) s->color = firstColor_, s->offset = firstOffset_;
  if (second_)
    if (auto* s = second_->GetComponent<SpriteRenderer>()) s->color = secondColor_, s->offset = secondOffset_;
  for (const Ref<GameObject>& glow : glows_)
    if (glow) engine().world().Destroy(glow.get());
  glows_.clear();
  first_ = second_ = nullptr;
}

// A soft rise and fall of the pieces' brightness, from their own colours,
// and of the nudge that shows which way they would go.
void BoardHint::Pulse(float phase) {
  const float wave = 0.5f * (1 - std::cos(phase * 2 * kPi));
  const float t = pulseStrength * wave;
  auto mix = [t](const Color& from) {
    return Color{from.r + (1 - from.r) * t, from.g + (1 - from.g) * t, from.b + (1 - from.b) * t, from.a};
  };
  const Vec2 step{towards_.x * nudge * wave, towards_.y * nudge * wave};
  if (first_)
    if (auto* s = first_->GetComponent<SpriteRenderer>()) {
      if (pulseStrength > 0) s->color = mix(firstColor_);
      if (nudge > 0) s->offset = {firstOffset_.x + step.x, firstOffset_.y + step.y};
    }
  if (second_)
    if (auto* s = second_->GetComponent<SpriteRenderer>()) {
      if (pulseStrength > 0) s->color = mix(secondColor_);
      if (nudge > 0) s->offset = {secondOffset_.x - step.x, secondOffset_.y - step.y};
    }
}

}  // namespace m3
