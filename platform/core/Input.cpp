/*
 * Turns queued pointer events into calls on the handlers of the object under the pointer. Deliver
 * empties the queue, and for each event records the pointer's state, asks HitTest for the object
 * and passes it to Send. HitTest tries the user interface before the world; both tests read target
 * lists that RefreshTargets rebuilds when the world's version has changed, so it runs before
 * either list is read. The pressed and hovered objects carry over from one event to the next.
 */
#include "platform/core/Input.h"

#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

namespace {
// A disabled handler does not count, so its object lets the pointer through to what lies beneath.
bool HasHandler(const GameObject& o) {
  for (auto& c : o.components())
    if (c->enabled && ComponentCast<PointerHandler>(c.get())) return true;
  return false;
}
}  // namespace

// Climbs from the object to the root, and the first enabled gate that refuses settles it. A
// disabled gate holds nothing back.
bool PointerAccepted(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* gate = ComponentCast<const PointerGate>(c.get()); gate && c->enabled && !gate->AcceptsPointer())
        return false;
  return true;
}

bool Input::ShapesTargets(const Component& c) {
  return ComponentCast<const PointerHandler>(&c) || ComponentCast<const RectTransform>(&c) ||
         ComponentCast<const Canvas>(&c) || ComponentCast<const BoxCollider2D>(&c);
}

// The lists hold plain pointers, so they are good only while the world's version stands still.
// Disabled handlers are listed too, since enabling one need not change the version; HasHandler
// sorts them out at each test.
void Input::RefreshTargets() const {
  if (targetsVersion_ == engine_.world().targetsVersion()) return;
  targetsVersion_ = engine_.world().targetsVersion();
  uiTargets_.clear();
  worldTargets_.clear();
  engine_.world().VisitScene([&](GameObject& o) {
    bool handler = false;
    for (auto& c : o.components()) handler |= ComponentCast<PointerHandler>(c.get()) != nullptr;
    if (handler)
      if (const auto* rect = o.GetComponent<RectTransform>()) {
        const Canvas* canvas = nullptr;
        // The search starts at the object itself, so a canvas with its own handler is its own
        // canvas; otherwise the nearest one above counts.
        for (GameObject* p = &o; p && !canvas; p = p->parent()) canvas = p->GetComponent<Canvas>();
        if (canvas) uiTargets_.push_back({&o, rect, canvas});
      }
    if (const auto* box = o.GetComponent<BoxCollider2D>()) worldTargets_.push_back({&o, box});
    return true;
  });
}

namespace {
// Active, and neither it nor anything above it on its way out (the scene's
// walk passes over such a subtree).
bool Reachable(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (!o->activeSelf() || o->isDestroying()) return false;
  return true;
}
}  // namespace

GameObject* Input::HitTestUi(float x, float y) const {
  RefreshTargets();
  GameObject* hit = nullptr;
  // Later objects draw on top, so the last hit in hierarchy order wins.
  for (const UiTarget& t : uiTargets_) {
    if (!Reachable(*t.object) || !HasHandler(*t.object)) continue;
    const float s = t.canvas->Scale();
    // Screen y runs down and canvas y up, hence the flip before scaling: at height 800 and scale
    // 2, the point (100, 200) becomes (50, 300).
    const float cx = x / s, cy = (static_cast<float>(engine_.screenHeight()) - y) / s;
    if (t.rect->WorldRect().Contains(cx, cy)) hit = t.object;
  }
  return hit;
}

GameObject* Input::HitTestWorld(float x, float y) const {
  const Camera* camera = Camera::Main();
  if (!camera) return nullptr;
  RefreshTargets();
  const Vec3 world = camera->ScreenToWorld(x, y);
  GameObject* hit = nullptr;
  float nearest = 0;
  for (const WorldTarget& t : worldTargets_) {
    if (!t.box->enabled || !t.box->Contains(world) || !Reachable(*t.object)) continue;
    const float z = t.object->position().z;
    // The smallest z wins, and on equal z the later object in the list.
    if (!hit || z <= nearest) {
      hit = t.object;
      nearest = z;
    }
  }
  return hit;
}

GameObject* Input::HitTest(float x, float y) const {
  // Nothing is under a pointer that is off the screen.
  if (x < 0 || y < 0 || x > static_cast<float>(engine_.screenWidth()) || y > static_cast<float>(engine_.screenHeight()))
    return nullptr;
  // While paused only the pause layer is there to be touched.
  if (engine_.paused()) {
    GameObject* ui = HitTestUi(x, y);
    return engine_.InPauseLayer(ui) ? ui : nullptr;
  }
  if (GameObject* ui = HitTestUi(x, y)) return ui;
  return HitTestWorld(x, y);
}

void Input::Send(GameObject* target, PointerType type, bool click) {
  if (!target) return;
  // Handlers may change the scene; walk a copy of the list.
  std::vector<Ref<Component>> handlers;
  // An entry whose component is gone by its turn, or was disabled by an earlier handler, is
  // skipped below.
  for (auto& c : target->components())
    if (ComponentCast<PointerHandler>(c.get())) handlers.emplace_back(c.get());
  for (auto& ref : handlers) {
    Component* c = ref.get();
    if (!c || !c->enabled) continue;
    auto* h = ComponentCast<PointerHandler>(c);
    switch (type) {
      case PointerType::Down: h->OnPointerDown(); break;
      case PointerType::Move: h->OnPointerEnter(); break;
      case PointerType::Up:
        h->OnPointerUp();
        if (click) h->OnPointerClick();
        break;
    }
  }
}

void Input::Deliver() {
  if (queue_.empty()) return;
  std::vector<PointerEvent> events;
  // Events that a handler pushes land in the emptied queue and wait for the next Deliver.
  events.swap(queue_);
  for (const PointerEvent& e : events) {
    position_ = {e.x, e.y};
    if (e.type != PointerType::Move) isDown_ = e.type == PointerType::Down;
    GameObject* hit = HitTest(e.x, e.y);
    switch (e.type) {
      case PointerType::Down:
        ++presses_;
        // A touch can press without a move before it, so the object gets its enter call ahead of
        // the press.
        if (hit != hovered_.get()) {
          hovered_ = hit;
          Send(hit, PointerType::Move);
        }
        pressed_ = hit;
        Send(hit, PointerType::Down);
        break;
      case PointerType::Move:
        // Moving onto nothing clears the hover, so coming back to the same object enters it again.
        if (hit != hovered_.get()) {
          hovered_ = hit;
          Send(hit, PointerType::Move);
        }
        break;
      case PointerType::Up: {
        GameObject* target = pressed_.get();
        pressed_ = nullptr;
        // Pressed on one object and released over another, the first gets OnPointerUp but no
        // OnPointerClick.
        Send(target, PointerType::Up, target && hit == target);
        break;
      }
    }
  }
}

// The target lists go together with their version, so that no pointer into the old scene is kept.
// The press count and the last position stay.
void Input::Reset() {
  queue_.clear();
  uiTargets_.clear();
  worldTargets_.clear();
  targetsVersion_ = 0;
  pressed_ = nullptr;
  hovered_ = nullptr;
  isDown_ = false;
}

}  // namespace m3
