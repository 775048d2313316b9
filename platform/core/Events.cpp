#include "platform/core/Events.h"

#include <algorithm>

namespace m3 {

namespace detail {

size_t NextEventKind() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void EventSlot::End(uint64_t id) {
  for (Handler& h : handlers)
    if (h.id == id) {
      // The handler may be the one that is running: it goes once delivery is over.
      h.id = 0;
      hasEnded = true;
    }
  if (delivering == 0) Compact();
}

void EventSlot::Compact() {
  if (!hasEnded) return;
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [](const Handler& h) { return h.id == 0; }),
                 handlers.end());
  hasEnded = false;
}

}  // namespace detail

void Subscription::End() {
  if (id_ == 0) return;
  if (auto slot = slot_.lock()) slot->End(id_);
  slot_.reset();
  id_ = 0;
}

std::shared_ptr<detail::EventSlot>& EventChannel::SlotFor(size_t kind) {
  if (kind >= slots_.size()) slots_.resize(kind + 1);
  if (!slots_[kind]) slots_[kind] = std::make_shared<detail::EventSlot>();
  return slots_[kind];
}

void EventChannel::Deliver(detail::EventSlot& slot, const void* event) {
  struct Delivering {
    detail::EventSlot& slot;
    explicit Delivering(detail::EventSlot& s) : slot(s) { ++slot.delivering; }
    ~Delivering() {
      if (--slot.delivering == 0) slot.Compact();
    }
  } guard(slot);
  // Those who subscribe while the event is out hear from the next one on.
  const size_t count = slot.handlers.size();
  for (size_t i = 0; i < count; ++i)
    if (slot.handlers[i].id != 0) slot.handlers[i].call(event);
}

}  // namespace m3
