#include "hud/RectXformMover.h"

#include <algorithm>

namespace m3 {

void RectXformMover::OnCreate() { rectXform = GetComponent<RectTransform>(); }

float RectXformMover::OffscreenStretch() const {
  for (const GameObject* p = &gameObject(); p; p = p->parent())
    if (const auto* canvas = p->GetComponent<Canvas>())
      return std::max(1.0f, canvas->CanvasRect().h / std::max(1.0f, canvas->referenceResolution.y));
  return 1;
}

void RectXformMover::MoveOn() {
  Vec3 from = startPosition;
  from.y *= OffscreenStretch();
  Move(from, onscreenPosition, timeToMove);
}

void RectXformMover::MoveOff() {
  Vec3 to = endPosition;
  to.y *= OffscreenStretch();
  Move(onscreenPosition, to, timeToMove);
}

void RectXformMover::Move(Vec3 startPos, Vec3 endPos, float time) {
  if (isMoving) return;
  StartRoutine(*this, MoveRoutine(startPos, endPos, time));
}

Routine RectXformMover::MoveRoutine(Vec3 startPos, Vec3 endPos, float time) {
  // Without a rectangle the slide still runs its course, so that it ends.
  Vec2 position{startPos.x, startPos.y};
  if (rectXform) rectXform->anchoredPosition = position;
  float elapsedTime = 0;
  isMoving = true;
  for (;;) {
    // Only x and y are ever applied, so the arrival test ignores depth: a
    // position given with a depth still arrives instead of sliding forever.
    const Vec2 at = rectXform ? rectXform->anchoredPosition : position;
    if (Distance({at.x, at.y, 0}, {endPos.x, endPos.y, 0}) < 0.01f) break;
    elapsedTime += engine().clock().deltaTime;
    float t = time > 0 ? std::clamp(elapsedTime / time, 0.0f, 1.0f) : 1.0f;
    t = t * t * t * (t * (t * 6 - 15) + 10);
    const Vec3 p = startPos + (endPos - startPos) * t;
    position = {p.x, p.y};
    if (rectXform) rectXform->anchoredPosition = position;
    co_await NextFrame();
  }
  isMoving = false;
}

}  // namespace m3
