/*
 * Plays complete levels in the simulator and judges them by the trace they leave. PlayThrough
 * presses the opening control, drags swaps until the closing window shows, reloads, and returns
 * the trace as parsed JSON events. Story reduces those events to stages and window messages for
 * the test of their order, while the other test gathers the kinds of sounds and effects that
 * occurred.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/Types.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"
#include "play/Trace.h"

using namespace m3;
using namespace m3::sim;

namespace {

// One whole game of a test level, played through the simulator with the
// best-scoring swap each time, then the reload; answers the trace.
std::vector<nlohmann::json> PlayThrough(const std::string& level) {
  LevelFiles files(GameTypes());
  LevelFile file;
  std::string error;
  auto found = files.Find(std::string(MATCH3_SOURCE_DIR) + "/levels/test/" + level, std::nullopt);
  EXPECT_TRUE(found) << found.error();
  file = found.value_or(sim::LevelFile{});
  std::ostringstream out;
  // The session is given a pointer to this writer, which writes into out, so both are declared
  // before the session and outlive it.
  play::TraceWriter writer(out);
  Session session(file, SessionOptions{}, &writer);
  EXPECT_EQ(session.Start().error(), "");
  session.Wait(1);
  EXPECT_TRUE(session.PressControl("GameManager.BeginGame", error)) << error;
  // The limit of 600 on the game clock keeps a level that never finishes from looping forever; the
  // check after the loop then fails.
  while (!session.closingShown() && session.engine().clock().time < 600) {
    if (session.AcceptsSwap()) {
      const std::vector<SwapChoice> swaps = FindSwaps(*session.board());
      if (swaps.empty()) {
        session.PressControl("Board.ShuffleBoard", error);
      } else {
        SwapChoice best = swaps.front();
        // The strict comparison keeps the earliest of equal swaps: with scores 60, 90, 90 the
        // second is chosen.
        for (const SwapChoice& s : swaps)
          if (s.firstClearScore > best.firstClearScore) best = s;
        // A swap is a drag: press on one cell, move to the other, release. The frames between let
        // the game handle each step by itself.
        session.PointerOnCell(PointerType::Down, best.x1, best.y1);
        session.Frame();
        session.PointerOnCell(PointerType::Move, best.x2, best.y2);
        session.Frame();
        session.ReleasePointer();
      }
    }
    // Runs on every pass, swap or not, because the clock and the falling pieces advance only with
    // frames.
    session.Frame();
  }
  EXPECT_TRUE(session.closingShown()) << level;
  session.Wait(2);
  EXPECT_TRUE(session.PressControl("GameManager.ReloadScene", error)) << error;
  // Gives the reloaded level time to open, since the trace must end with a second opening and its
  // message.
  session.Frames(3);
  std::vector<nlohmann::json> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The texts of the message window and the stages, in trace order.
std::vector<std::string> Story(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> story;
  for (const auto& e : trace) {
    if (e["event"] == "stage") story.push_back(e["stage"].get<std::string>());
    if (e["event"] == "label" && e["object"] == "MessageText") story.push_back(e["text"].get<std::string>());
  }
  return story;
}

}  // namespace

TEST(LevelPlay, EachBoardLevelRunsFromOpeningThroughPlayToClosingAndBack) {
  for (const char* file : {"scored.json", "timed.json", "collected.json"}) {
    const std::vector<std::string> story = Story(PlayThrough(file));
    // Must stop the test on a mismatch, as entries 1 and 5 are read by index right below.
    ASSERT_EQ(story.size(), 9u) << file << ::testing::PrintToString(story);
    const std::string opening = story[1], result = story[5];
    EXPECT_EQ(opening.rfind("score goal \n", 0), 0u) << file;
    EXPECT_TRUE(result == "level\ncomplete" || result == "level\nfailed") << file;
    // The opening text has to appear twice unchanged, which shows that the reload brings back the
    // same level.
    EXPECT_EQ(story, (std::vector<std::string>{"opening", opening, "play", "settling", "closing", result, "reload",
                                               "opening", opening}))
        << file;
  }
}

TEST(LevelPlay, ScoredGameSoundsAndShowsEveryKindOfClear) {
  std::set<std::string> sounds, effects;
  for (const auto& e : PlayThrough("scored.json")) {
    if (e["event"] == "sound") sounds.insert(e["clip"].get<std::string>());
    if (e["event"] == "fx") effects.insert(e["kind"].get<std::string>());
  }
  for (const char* clip : {"music", "clear_0", "clear_1", "clear_2", "bonus", "star"})
    EXPECT_TRUE(sounds.count(clip)) << clip;
  // The outcome is left open, so either closing sound will do.
  EXPECT_TRUE(sounds.count("win") || sounds.count("lose"));
  EXPECT_TRUE(effects.count("clear"));
  EXPECT_TRUE(effects.count("bomb"));
  EXPECT_TRUE(effects.count("break") || effects.count("doubleBreak"));
}
