#pragma once
// Pointer input. Back ends (and the simulator) push screen-space events; at
// step 2 of the next frame each goes to the object under the pointer: user-
// interface controls first, then world colliders such as a tile's 1 x 1 box.
// A release goes to the object that received the press, wherever it happens.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace m3 {

class Engine;
class BoxCollider2D;
class Canvas;
class RectTransform;

// Components that take pointer events implement this.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown() {}
  virtual void OnPointerEnter() {}
  virtual void OnPointerUp() {}
  // The release came over the same object that took the press.
  virtual void OnPointerClick() {}
};

// Components that can hold the pointer back from the controls on their
// object and its descendants implement this: a panel that is still sliding
// takes no press at all.
class PointerGate {
 public:
  virtual ~PointerGate() = default;
  virtual bool AcceptsPointer() const = 0;
};

// No pointer gate on the object or above it holds the pointer back.
bool PointerAccepted(const GameObject& object);

enum class PointerType { Down, Move, Up };

// Screen pixels, origin at the top left, y down (as windows report them).
struct PointerEvent {
  PointerType type;
  float x = 0, y = 0;
};

class Input {
 public:
  explicit Input(Engine& engine) : engine_(engine) {}
  void Push(const PointerEvent& e) { queue_.push_back(e); }
  void Deliver();
  void Reset();
  // Forgets the press and the hover without telling anyone (the game paused).
  void Cancel() {
    pressed_ = nullptr;
    hovered_ = nullptr;
  }
  bool pending() const { return !queue_.empty(); }
  // Where the last delivered event put the pointer, and whether it is down
  // (for controls that follow a drag, such as a scrolling list).
  Vec2 position() const { return position_; }
  bool isDown() const { return isDown_; }
  // Presses delivered since the engine began, wherever they landed: a hint
  // waits for the player to stop touching.
  uint64_t presses() const { return presses_; }

  // The component may make its object a target, or be the canvas above one:
  // a pointer handler, a rectangle, a canvas or a box collider.
  static bool ShapesTargets(const Component& component);

  // The object that a pointer at this screen point would reach, or null.
  GameObject* HitTest(float x, float y) const;
  GameObject* HitTestUi(float x, float y) const;
  GameObject* HitTestWorld(float x, float y) const;

 private:
  // What may take the pointer, in hierarchy order: objects with a handler, a
  // rectangle and a canvas above them; objects with a box collider. Rebuilt
  // when objects come or go; whether each is active, enabled and under the
  // pointer is asked at each test, so the answer is that of a walk over the
  // scene.
  struct UiTarget {
    GameObject* object;
    const RectTransform* rect;
    const Canvas* canvas;
  };
  struct WorldTarget {
    GameObject* object;
    const BoxCollider2D* box;
  };
  void RefreshTargets() const;
  void Send(GameObject* target, PointerType type, bool click = false);
  Engine& engine_;
  mutable std::vector<UiTarget> uiTargets_;
  mutable std::vector<WorldTarget> worldTargets_;
  mutable uint64_t targetsVersion_ = 0;
  std::vector<PointerEvent> queue_;
  uint64_t presses_ = 0;
  Ref<GameObject> pressed_, hovered_;
  Vec2 position_;
  bool isDown_ = false;
};

}  // namespace m3
