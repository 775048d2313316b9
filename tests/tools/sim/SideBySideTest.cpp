// Engines are self-contained: two games in one process, whether their frames
// interleave on one thread or run on two threads at once, play exactly as each
// does alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "game/Types.h"
#include "platform/core/Engine.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"
#include "play/Trace.h"

using namespace m3;
using namespace m3::sim;

namespace {

const std::string kLevel = std::string(MATCH3_SOURCE_DIR) + "/levels/test/scored.json";

// A greedy player, one frame a step, so that two can take turns frame by frame.
class Player {
 public:
  explicit Player(uint64_t seed) : levels_(GameTypes()) {
    std::string error;
    auto found = levels_.Find(kLevel, std::nullopt);
    EXPECT_TRUE(found) << found.error();
    // A failed search is noted above and an empty level put in its place, since a constructor
    // cannot leave through an ASSERT and reading the missing value would be undefined.
    file_ = found.value_or(sim::LevelFile{});
    SessionOptions options;
    options.seed = seed;
    options.check = true;
    session_ = std::make_unique<Session>(file_, options, &trace_);
    EXPECT_EQ(session_->Start().error(), "");
  }

  // The limit of 4000 steps ends the loops of the tests even if a game never closes.
  bool Done() const { return session_->closingShown() || steps_ >= 4000; }

  void Step() {
    std::string error;
    Session& s = *session_;
    switch (phase_) {
      case 0:
        // The first 60 frames pass before the begin control is pressed.
        if (steps_ >= 60) {
          EXPECT_TRUE(s.PressControl("GameManager.BeginGame", error)) << error;
          phase_ = 1;
        }
        break;
      case 1:
        // While the board is busy the phase stays as it is, and the step only runs a frame.
        if (s.AcceptsSwap()) {
          const std::vector<SwapChoice> swaps = FindSwaps(*s.board());
          if (swaps.empty()) {
            s.PressControl("Board.ShuffleBoard", error);
            break;
          }
          swap_ = swaps.front();
          // Only a strictly better score replaces the choice, so among equals the first one found
          // wins and a seed leads to the same game each time.
          for (const SwapChoice& c : swaps)
            if (c.firstClearScore > swap_.firstClearScore) swap_ = c;
          s.PointerOnCell(PointerType::Down, swap_.x1, swap_.y1);
          phase_ = 2;
        }
        break;
      case 2:
        s.PointerOnCell(PointerType::Move, swap_.x2, swap_.y2);
        phase_ = 3;
        break;
      default:
        s.ReleasePointer();
        phase_ = 1;
        break;
    }
    // Whatever the phase did, one step is one frame. A swap therefore takes three steps, for
    // press, move and release, and another game's frame can fall between any two of them.
    s.Frame();
    ++steps_;
  }

  // The trace, and any broken rule of the board at the end.
  std::string Trace() const {
    const auto& failure = session_->failure();
    return out_.str() + (failure ? "failure: " + *failure : "");
  }

 private:
  LevelFiles levels_;
  LevelFile file_;
  std::ostringstream out_;
  play::TraceWriter trace_{out_};
  // Declared after the level and the trace writer it is built from, and so destroyed before them.
  // The writer in turn follows the stream it writes to.
  std::unique_ptr<Session> session_;
  int phase_ = 0, steps_ = 0;
  SwapChoice swap_{};
};

std::string Alone(uint64_t seed) {
  Player p(seed);
  while (!p.Done()) p.Step();
  return p.Trace();
}

}  // namespace

TEST(SideBySide, TwoGamesTakingTurnsOnOneThreadPlayAsEachDoesAlone) {
  const std::string first = Alone(3), second = Alone(4);
  // If both seeds gave the same trace, games that got mixed up would go unnoticed.
  ASSERT_NE(first, second);
  ASSERT_NE(first.find("\"result\""), std::string::npos) << "the game ends";
  Player a(3), b(4);
  // The games may differ in length, so the one that is done stands still while the other plays on.
  while (!a.Done() || !b.Done()) {
    if (!a.Done()) a.Step();
    if (!b.Done()) b.Step();
  }
  EXPECT_EQ(a.Trace(), first);
  EXPECT_EQ(b.Trace(), second);
}

TEST(SideBySide, TwoGamesOnTwoThreadsAtOncePlayAsEachDoesAlone) {
  const std::string first = Alone(3), second = Alone(4);
  std::string onThreadA, onThreadB;
  // Each thread builds its own player and writes to its own string, which is read only after the
  // join, so the test itself shares nothing between them.
  std::thread a([&] { onThreadA = Alone(3); });
  std::thread b([&] { onThreadB = Alone(4); });
  a.join();
  b.join();
  EXPECT_EQ(onThreadA, first);
  EXPECT_EQ(onThreadB, second);
}
