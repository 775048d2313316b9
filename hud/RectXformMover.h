#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Widgets.h"

namespace m3 {

// Slides a UI rectangle on and off the screen along a smootherstep ease. A
// request while a slide runs is dropped, not queued; so the controls it
// carries take no press until it has stopped, or a tap on "start" during the
// slide-in would begin the game with its slide-off dropped.
class RectXformMover : public Component, public PointerGate {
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
  bool AcceptsPointer() const override { return !isMoving; }
  // The start and end positions are laid out for the canvas's reference
  // height. A canvas that shows more than that (one keeping a minimum width,
  // on a tall narrow screen) stretches their heights as far, or a window
  // parked off the screen would show at its edge. 1 on every other screen.
  float OffscreenStretch() const;

 private:
  Routine MoveRoutine(Vec3 startPos, Vec3 endPos, float time);
};

}  // namespace m3
