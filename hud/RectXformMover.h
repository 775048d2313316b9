#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Slides a UI rectangle on and off the screen along a smootherstep ease. A
// request while a slide runs is dropped, not queued.
class RectXformMover : public Component {
 public:
  Vec3 startPosition;
  Vec3 onscreenPosition;
  Vec3 endPosition;
  float timeToMove = 1.0f;
  Ref<RectTransform> rectXform;
  bool isMoving = false;

  void OnCreate() override;
  void MoveOn();
  void MoveOff();
  void Move(Vec3 startPos, Vec3 endPos, float time);

 private:
  Routine MoveRoutine(Vec3 startPos, Vec3 endPos, float time);
};

}  // namespace m3
