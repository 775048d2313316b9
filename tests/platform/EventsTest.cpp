/*
 * Checks that a channel delivers a published value, before Publish returns, to the handlers
 * subscribed for that value's type. Handlers append to a local list or raise a counter, and the
 * tests compare the result straight afterwards, without running a frame. A Subscription keeps its
 * handler attached while it lives, so the tests steer delivery by holding, moving, ending or
 * destroying these objects.
 */
#include "platform/core/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace m3;

namespace {
struct Ping {
  int n;
};
struct Pong {
  std::string text;
};
}  // namespace

TEST(EventChannel, HandlersHearTheirOwnKindInTheOrderTheySubscribed) {
  EventChannel channel;
  std::vector<std::string> heard;
  const Subscription a = channel.Subscribe<Ping>([&](const Ping& p) { heard.push_back("a" + std::to_string(p.n)); });
  const Subscription b = channel.Subscribe<Pong>([&](const Pong& p) { heard.push_back("b" + p.text); });
  const Subscription c = channel.Subscribe<Ping>([&](const Ping& p) { heard.push_back("c" + std::to_string(p.n)); });
  EXPECT_FALSE(channel.Heard<int>());
  channel.Publish(Ping{1});
  channel.Publish(Pong{"x"});
  channel.Publish(42);  // A kind nobody listens to.
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "c1", "bx"}));
}

TEST(EventChannel, ASubscriptionEndsWithItsOwnerAndMayOutliveTheChannel) {
  std::vector<int> heard;
  auto channel = std::make_unique<EventChannel>();
  {
    struct Owner {
      Subscription s;
    } owner{channel->Subscribe<Ping>([&](const Ping& p) { heard.push_back(p.n); })};
    channel->Publish(Ping{1});
    // moved dies at the closing brace and ends the subscription with it, so Ping 3 goes unheard
    // and Heard turns false.
    Subscription moved = std::move(owner.s);  // The new holder owns it now.
    EXPECT_FALSE(owner.s.active());
    channel->Publish(Ping{2});
  }
  channel->Publish(Ping{3});
  EXPECT_FALSE(channel->Heard<Ping>());
  Subscription late = channel->Subscribe<Ping>([&](const Ping& p) { heard.push_back(p.n); });
  // Reset by hand because late, declared after channel, would otherwise be destroyed first.
  channel.reset();
  EXPECT_FALSE(late.active());
  late.End();  // The channel is gone; nothing to do.
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST(EventChannel, SubscriptionsEndingOrBeginningDuringDeliveryTakeEffectFromTheirTurn) {
  EventChannel channel;
  std::vector<std::string> heard;
  // Declared ahead of the handlers so the first can capture them by reference; self and other are
  // filled before it runs.
  std::optional<Subscription> self, other, added;
  self = channel.Subscribe<Ping>([&](const Ping& p) {
    heard.push_back("self" + std::to_string(p.n));
    self->End();     // Ends itself while running.
    other->End();    // And one whose turn has not come.
    if (!added)
      added = channel.Subscribe<Ping>([&](const Ping& q) { heard.push_back("added" + std::to_string(q.n)); });
  });
  other = channel.Subscribe<Ping>([&](const Ping& p) { heard.push_back("other" + std::to_string(p.n)); });
  channel.Publish(Ping{1});
  channel.Publish(Ping{2});
  // Ping 1 reaches self alone: other ended before its turn, and added, subscribed during that
  // delivery, first hears Ping 2.
  EXPECT_EQ(heard, (std::vector<std::string>{"self1", "added2"}));
}

TEST(EventChannel, EachEngineHasItsOwn) {
  Engine first, second;
  int inFirst = 0, inSecond = 0;
  const Subscription a = first.events().Subscribe<LogWritten>([&](const LogWritten&) { ++inFirst; });
  const Subscription b = second.events().Subscribe<LogWritten>([&](const LogWritten& e) {
    ++inSecond;
    EXPECT_EQ(e.text, "hello");
  });
  // Writing to this log raises LogWritten on the second engine's channel only.
  second.log().Message("hello");
  EXPECT_EQ(inFirst, 0);
  EXPECT_EQ(inSecond, 1);
}
