#pragma once
// One event channel per engine. Whoever wants to hear what the game does (the
// simulator's trace, its invariant checks, tests, a campaign's bookkeeping)
// subscribes to the kinds of event it cares about; game code publishes without
// knowing who listens. An event is any struct; its type is its kind.
//
// A subscription lasts as long as the Subscription object that Subscribe()
// hands back: keep it as a member of its owner and it ends with the owner.
// It may outlive the channel (the engine) safely, and it may end, or new ones
// begin, while an event is being delivered: a handler that ends during
// delivery hears nothing more, one that begins hears from the next event on.
//
// Handlers run at once, in the order in which they subscribed, on the thread
// that publishes: the engine's own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace m3 {

namespace detail {

// The subscribers of one kind of event.
struct EventSlot {
  struct Handler {
    uint64_t id;  // 0 once the subscription ended.
    std::function<void(const void*)> call;
  };
  // A deque: a handler that subscribes while it runs must not move the
  // handlers under way.
  std::deque<Handler> handlers;
  int delivering = 0;
  bool hasEnded = false;

  void End(uint64_t id);
  void Compact();
};

size_t NextEventKind();

// A small number for each event type, the same on every thread.
template <class E>
size_t EventKind() {
  static const size_t kind = NextEventKind();
  return kind;
}

}  // namespace detail

class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept
      : slot_(std::move(other.slot_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      End();
      slot_ = std::move(other.slot_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { End(); }

  // Ends it now; nothing happens when it has already ended.
  void End();
  bool active() const { return id_ != 0 && !slot_.expired(); }

 private:
  friend class EventChannel;
  Subscription(std::weak_ptr<detail::EventSlot> slot, uint64_t id) : slot_(std::move(slot)), id_(id) {}

  std::weak_ptr<detail::EventSlot> slot_;
  uint64_t id_ = 0;
};

// The subscriptions a component holds. Its handlers point at their owner, so
// a copy of the component (a clone of a template, a copy of a scene) starts
// with none and subscribes for itself.
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) {}
  Subscriptions& operator=(const Subscriptions&) { return *this; }
  void Add(Subscription subscription) { list_.push_back(std::move(subscription)); }
  void Clear() { list_.clear(); }

 private:
  std::vector<Subscription> list_;
};

class EventChannel {
 public:
  template <class E, class F>
  [[nodiscard]] Subscription Subscribe(F&& handler) {
    std::shared_ptr<detail::EventSlot>& slot = SlotFor(detail::EventKind<E>());
    const uint64_t id = ++lastId_;
    slot->handlers.push_back(
        {id, [h = std::forward<F>(handler)](const void* event) { h(*static_cast<const E*>(event)); }});
    return Subscription(slot, id);
  }

  template <class E>
  void Publish(const E& event) const {
    const size_t kind = detail::EventKind<E>();
    if (kind >= slots_.size() || !slots_[kind] || slots_[kind]->handlers.empty()) return;
    // Handlers can end and begin subscriptions while the event is out.
    Deliver(*slots_[kind], &event);
  }

  // True when someone listens: worth building an event that costs something.
  template <class E>
  bool Heard() const {
    const size_t kind = detail::EventKind<E>();
    return kind < slots_.size() && slots_[kind] && !slots_[kind]->handlers.empty();
  }

 private:
  std::shared_ptr<detail::EventSlot>& SlotFor(size_t kind);
  static void Deliver(detail::EventSlot& slot, const void* event);

  std::vector<std::shared_ptr<detail::EventSlot>> slots_;
  uint64_t lastId_ = 0;
};

}  // namespace m3
