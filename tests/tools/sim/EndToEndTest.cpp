// Whole games of the fixture levels through match3-sim, read back from the
// trace as a player would see them: what the labels say, and in which order.
//
// The boards are fixed so that a game ends in two swaps: the first lines up
// five reds along the bottom (leaving a colour bomb), the second swaps the two
// colour bombs in the top right corner, which clears the board and passes the
// top score goal. Columns 5 to 7 stay put during the first resolution, so the
// colour bombs are still where the second swap expects them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/Types.h"
#include "platform/core/Widgets.h"
#include "tests/tools/sim/SimFiles.h"
#include "play/ScriptPlayer.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

using namespace m3;

namespace {

const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels/test/";

using test::kFiveRedsThenBoardClear;

// The same for the collection goals: a collectible on the bottom row and
// enough reds in columns 6 and 7 that the board clear completes the ten.
const char* kCollectAndClear =
    "B G O P B G * *\n"
    "O P B G O P R G\n"
    "B G O P B G O R\n"
    "O P B G O P R G\n"
    "B G O P B G O R\n"
    "O P B G O P R G\n"
    "B G O P B G O R\n"
    "O P R G O P R G\n"
    "R R Y R R @0 O R\n";

const char* kTwoSwapsToTheEnd =
    "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\nswap 6 8 7 8\nend\nwait 1\nreload\nwait 1\n";
// The timed level ends by itself; one line along the way moves the score.
const char* kOneSwapThenTimeOut = "begin\nwait 1\nsettle\nswap 2 1 2 0\nend\nwait 1\nreload\nwait 1\n";

std::vector<nlohmann::json> Play(const std::string& level, const std::string& board, const char* script) {
  test::SimFiles f;
  std::ostringstream out, err;
  const int status = sim::RunSim({"play", kLevels + level, "--board", f.Write("board.txt", board), "--script",
                                  f.Write("script.txt", script), "--check"},
                                 out, err);
  EXPECT_EQ(status, 0) << err.str();
  std::vector<nlohmann::json> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

struct Shown {
  std::string object, text;
  bool isPrefix = false;
};

// Finds each label in turn after the one before; answers the first missing.
std::string FirstMissing(const std::vector<nlohmann::json>& events, const std::vector<Shown>& wanted) {
  size_t at = 0;
  for (const Shown& w : wanted) {
    bool found = false;
    while (!found && at < events.size()) {
      const auto& e = events[at++];
      if (e["event"] != "label" || e["object"] != w.object) continue;
      const std::string text = e["text"];
      found = w.isPrefix ? text.rfind(w.text, 0) == 0 : text == w.text;
    }
    if (!found) return w.object + " \"" + w.text + "\"";
  }
  return "";
}

}  // namespace

TEST(EndToEnd, EachTestLevelShowsItsOpeningPlayAndClosingInOrderAndOpensAgainAfterReload) {
  const Shown opening = {"MessageText", "score goal \n3000"}, start = {"ButtonText", "start"};
  const Shown firstScore = {"ScoreText", "5"}, ok = {"ButtonText", "ok"};
  const Shown won = {"MessageText", "level\ncomplete"}, scoredCaption = {"GoalText", "you scored\n", true};
  const Shown moves = {"GoalText", "30 moves"};
  const struct {
    const char* level;
    const char* board;
    const char* script;
    std::vector<Shown> shown;
  } cases[] = {
      {"scored.json", kFiveRedsThenBoardClear, kTwoSwapsToTheEnd,
       {{"MovesText", "30"}, opening, start, moves, firstScore, {"MovesText", "29"}, won, ok, scoredCaption,
        opening, start, moves}},
      {"collected.json", kCollectAndClear, kTwoSwapsToTheEnd,
       {{"MovesText", "30"}, opening, start, moves, firstScore, {"MovesText", "29"}, won, ok, scoredCaption,
        opening, start, moves}},
      {"timed.json", kFiveRedsThenBoardClear, kOneSwapThenTimeOut,
       {{"ClockText", "60"}, opening, start, {"GoalText", "60 seconds"}, {"ClockText", "59"}, firstScore,
        {"ClockText", "10"}, {"ClockText", "0"}, {"MessageText", "level\nfailed"}, ok, {"GoalText", "Out of time!"},
        {"ClockText", "60"}, opening, start, {"GoalText", "60 seconds"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const auto events = Play(c.level, c.board, c.script);
    EXPECT_EQ(FirstMissing(events, c.shown), "");

    int result = -1, lastShown = -1;
    for (const auto& e : events) {
      if (e["event"] == "result") result = e["score"];
      if (e["event"] == "label" && e["object"] == "ScoreText" && result < 0)
        lastShown = std::stoi(e["text"].get<std::string>());
    }
    EXPECT_GT(result, 0);
    EXPECT_EQ(lastShown, result) << "the score label has caught up with the score when the level closes";
  }
}

// A 3-line of reds on a double breakable tile; the columns drop one, which
// lines up three greens with a row bomb among them (a cascade), and the bomb
// clears the bottom row over a breakable-once tile.
TEST(EndToEnd, CascadeBombAndBreakableTilesAreHeardAndSeen) {
  const std::string board = test::kQuietRows +
                            "O G R B O P B G\n"
                            "R:2 R G G- O P:1 B G\n";
  const auto events = Play("scored.json", board, "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\n");

  int clearSounds = 0, bonusAt = -1, firstCascadeScore = -1;
  std::vector<std::string> fx;
  for (size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    if (e["event"] == "sound") {
      const std::string clip = e["clip"];
      if (clip.rfind("clear_", 0) == 0) {
        ++clearSounds;
        EXPECT_GE(e["pitch"].get<double>(), 0.95) << clip;
        EXPECT_LE(e["pitch"].get<double>(), 1.05) << clip;
      }
      if (clip == "bonus" && bonusAt < 0) bonusAt = static_cast<int>(i);
    }
    if (e["event"] == "score" && e["multiplier"] == 2 && firstCascadeScore < 0) firstCascadeScore = static_cast<int>(i);
    if (e["event"] == "fx") fx.push_back(e["kind"].get<std::string>() + "@" + std::to_string(e["x"].get<int>()) + "," +
                                         std::to_string(e["y"].get<int>()));
  }
  EXPECT_EQ(clearSounds, 3 + 8) << "three reds, then the whole bottom row";
  ASSERT_GE(bonusAt, 0);
  ASSERT_GE(firstCascadeScore, 0);
  EXPECT_LT(bonusAt, firstCascadeScore) << "the bonus sound opens the cascade's clearing pass";
  const std::vector<std::string> expected = {
      "clear@2,0", "clear@1,0", "clear@0,0", "doubleBreak@0,0",  // the swap's line, tile at 2 hits
      "bomb@2,0",  "bomb@3,0",  "bomb@1,0",  "bomb@0,0",  "bomb@4,0", "bomb@5,0", "bomb@6,0", "bomb@7,0",
      "break@0,0", "break@5,0"};
  EXPECT_EQ(fx, expected);
}

// A swap released just before the time runs out still resolves before the
// closing message: the board is at rest when the result comes.
TEST(EndToEnd, ASwapUnderWayWhenTimeRunsOutFinishesBeforeTheClosingMessage) {
  const std::string& board = test::kTwoFours;
  // The play stage starts 0.5 s after begin and the clock runs 60 s, so this
  // swap is released half a second before the end.
  const auto events = Play("timed.json", board, "begin\nwait 60.0\nswap 2 1 2 0\nend\ndump\nwait 5\ndump\n");
  std::vector<nlohmann::json> dumps;
  bool bombs = false;
  for (const auto& e : events) {
    if (e["event"] == "board") dumps.push_back(e["rows"]);
    if (e["event"] == "bomb") bombs = true;
  }
  ASSERT_TRUE(bombs) << "the swap went through";
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0], dumps[1]) << "the board was still resolving when the closing stage began";
}

TEST(EndToEnd, AStartTapWhileTheWindowSlidesInIsIgnoredAndALaterOneClearsTheBoard) {
  sim::LevelFiles levels(GameTypes());
  sim::LevelFile file;
  std::string error;
  auto found = levels.Find(kLevels + "scored.json", std::nullopt);
  ASSERT_TRUE(found) << found.error();
  file = found.value_or(sim::LevelFile{});
  sim::Session session(file, {});
  ASSERT_EQ(session.Start().error(), "");
  const char* begin = "GameManager.BeginGame";
  Result<Vec2> at = Error{"not looked for yet"};
  for (int frame = 0; frame < 120 && !(at = play::ControlPoint(session.engine(), play::FindControl(session.engine(), begin), begin)); ++frame)
    session.Frame();
  ASSERT_TRUE(at) << at.error();
  const Button* start = play::FindControl(session.engine(), begin);
  ASSERT_TRUE(start && play::IsSliding(*start)) << "the control is on the screen while its window still slides in";
  session.engine().input().Push({PointerType::Down, at->x, at->y});
  session.engine().input().Push({PointerType::Up, at->x, at->y});
  session.Wait(3);
  EXPECT_EQ(session.stage(), Stage::Opening) << "the tap during the slide did nothing";

  ASSERT_TRUE(session.PressControl(begin, error)) << error;
  session.Wait(2);
  EXPECT_EQ(session.stage(), Stage::Play);
  EXPECT_FALSE(play::ControlPoint(session.engine(), play::FindControl(session.engine(), begin), begin))
      << "the window slid off the board";
}
