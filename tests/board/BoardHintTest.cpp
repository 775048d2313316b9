#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BoardHint.h"
#include "game/Types.h"
#include "tests/board/BoardFixture.h"
#include "tests/tools/sim/SimFiles.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

using namespace m3;

namespace {

const std::string kLevels = std::string(MATCH3_SOURCE_DIR) + "/levels";
const std::string kLevel = kLevels + "/campaign/level01.json";  // Its board carries a 5-second hint.

std::vector<nlohmann::json> Play(const std::string& level, const std::string& script, test::SimFiles& f) {
  std::ostringstream out, err;
  const int status = sim::RunSim({"play", level, "--script", f.Write("s.txt", script)}, out, err);
  EXPECT_EQ(status, 0) << err.str();
  std::vector<nlohmann::json> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

std::vector<nlohmann::json> Only(const std::vector<nlohmann::json>& events, const std::string& kind) {
  std::vector<nlohmann::json> found;
  for (const auto& e : events)
    if (e["event"] == kind) found.push_back(e);
  return found;
}

const char* kOpening = "begin\nwait 1\nsettle\nwait 1\n";

}  // namespace

TEST(BoardHint, ShowsFiveSecondsAfterTheLastTouchAndTheSwapItShowsMakesALine) {
  test::SimFiles f;
  // A press restarts the wait; a pause holds it.
  const auto events = Play(kLevel,
                           std::string(kOpening) + "dump\npress 0 0\nwait 2\npause\nwait 10\nresume\nwait 2.9\n" +
                               "dump\nwait 0.2\n",
                           f);
  const auto dumps = Only(events, "board");
  const auto hints = Only(events, "hint");
  ASSERT_EQ(dumps.size(), 2u);
  ASSERT_EQ(hints.size(), 1u) << "none in the 4.9 s of play after the press";
  EXPECT_GT(hints[0]["frame"].get<long>(), dumps[1]["frame"].get<long>());
  EXPECT_NEAR(hints[0]["t"].get<double>() - dumps[0]["t"].get<double>(), 5.0, 0.05);

  // Playing the swap that the hint shows scores. (The press hides the level's
  // tip, which the hint waits for.)
  const auto h = hints[0];
  const std::string swap = "swap " + std::to_string(h["x1"].get<int>()) + " " + std::to_string(h["y1"].get<int>()) +
                           " " + std::to_string(h["x2"].get<int>()) + " " + std::to_string(h["y2"].get<int>()) + "\n";
  const auto played = Play(kLevel, std::string(kOpening) + "press 0 0\nwait 5.5\n" + swap + "settle\n", f);
  ASSERT_EQ(Only(played, "hint").size(), 1u);
  EXPECT_FALSE(Only(played, "score").empty());
}

TEST(BoardHint, NeverChangesTheGame) {
  test::SimFiles f;
  // Two variants of the first level, in a copy of the levels folder.
  std::filesystem::copy(kLevels, f.dir / "levels", std::filesystem::copy_options::recursive);
  const std::string off = f.Write("levels/off.json", R"({
    "name": "Level 1", "include": ["campaign/layout.json"],
    "objects": [ { "id": "level", "template": "@CampaignLevel", "overrides": {
      "gm": {"components": [{"type": "LevelGoalScored", "scoreGoals": [600, 1200, 1800], "movesLeft": 20}]},
      "board": {"components": [{"type": "Board", "width": 7, "height": 7,
        "gamePiecePrefabs": ["@PieceBlue", "@PieceGreen", "@PieceRed", "@PieceYellow", "@PiecePurple"]},
        {"type": "BoardHint", "hintDelay": 0}]} } } ] })");
  const std::string on = f.Write("levels/on.json", R"({
    "name": "Level 1", "include": ["campaign/layout.json"],
    "objects": [ { "id": "level", "template": "@CampaignLevel", "overrides": {
      "gm": {"components": [{"type": "LevelGoalScored", "scoreGoals": [600, 1200, 1800], "movesLeft": 20}]},
      "board": {"components": [{"type": "Board", "width": 7, "height": 7,
        "gamePiecePrefabs": ["@PieceBlue", "@PieceGreen", "@PieceRed", "@PieceYellow", "@PiecePurple"]},
        {"type": "BoardHint", "hintDelay": 1}]} } } ] })");
  // Whole games by the bot, which thinks longer than the hint waits: hints
  // come and go before every swap, and the games must not notice.
  auto games = [&](const std::string& level) {
    const std::string json = (f.dir / "games.json").string();
    std::ostringstream out, err;
    EXPECT_EQ(sim::RunSim({"bot", level, "--plays", "3", "--policy", "greedy", "--think", "1.5", "--json", json},
                          out, err),
              0)
        << err.str();
    nlohmann::json summary = nlohmann::json::parse(std::ifstream(json));
    for (const char* timing : {"gameSecondsPerWallSecond", "wallSeconds", "level"}) summary.erase(timing);
    return summary;
  };
  const nlohmann::json withHints = games(on), without = games(off);
  EXPECT_GT(withHints["movesUsed"]["mean"].get<double>(), 3) << "games of several swaps";
  EXPECT_EQ(withHints, without);

  // The hint was there to be seen before those swaps.
  std::string script = kOpening;
  script += "wait 1.5\nswap 2 3 3 3\nsettle\nwait 1.5\n";
  EXPECT_EQ(Only(Play(on, script, f), "hint").size(), 2u);
  EXPECT_TRUE(Only(Play(off, script, f), "hint").empty()) << "off when the delay is 0";
}

// While the player thinks, the hint asks for no frame until it is due, and
// then only as often as its pulse steps: a still screen lets the window and
// the page sleep, and a fixed-step run still shows the hint in its frame.
TEST(BoardHint, AStillBoardAsksForNoFrameUntilTheHintIsDue) {
  sim::LevelFiles files(GameTypes());
  // Level 1's tip moves its hand until the first touch; level 7 has no tip.
  auto found = files.Find(kLevels + "/campaign/level07.json", std::nullopt);
  ASSERT_TRUE(found) << found.error();
  sim::Session session(*found, {});
  ASSERT_EQ(session.Start().error(), "");
  std::string error;
  session.Wait(1);
  ASSERT_TRUE(session.PressControl("GameManager.BeginGame", error)) << error;
  session.Wait(4);
  ASSERT_TRUE(session.board()->activity().AtRest());
  const double due = session.engine().SecondsUntilDue();
  EXPECT_GT(due, 1) << "nothing to do for a while";
  EXPECT_LT(due, 5);
  session.Wait(due + 0.1);
  const auto* hint = session.board()->GetComponent<BoardHint>();
  ASSERT_TRUE(hint->isShowing());
  EXPECT_GT(session.engine().SecondsUntilDue(), 0) << "the pulse steps " << hint->pulseFrameRate << " times a second";
  EXPECT_LE(session.engine().SecondsUntilDue(), 1.0 / hint->pulseFrameRate + 1e-6);
}

// The campaign's hint tells which way to swap without touching the colours:
// an arrow from the first piece towards the second and the two pictures
// leaning towards each other, all put back at the next touch.
TEST(BoardHint, ArrowAndNudgeShowTheWayAndLeaveTheColours) {
  test::BoardScene scene(5, 5);
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nR R G R B\n");
  auto* hint = scene.boardObject->AddComponent<BoardHint>();
  hint->hintDelay = 1;
  hint->pulseStrength = 0;
  hint->nudge = 0.1f;
  GameObject* arrow = scene.engine.world().CreateTemplate("Arrow");
  arrow->AddComponent<SpriteRenderer>()->sprite = std::make_shared<Sprite>(Sprite{"arrow", "arrow.png"});
  hint->arrowPrefab = Prefab(arrow);
  std::vector<HintShown> shown;
  Subscription heard = scene.engine.events().Subscribe<HintShown>([&](const HintShown& e) { shown.push_back(e); });
  scene.run.Seconds(1.3);
  ASSERT_EQ(shown.size(), 1u);
  const HintShown h = shown[0];
  GamePiece* first = scene.At(h.x1, h.y1);
  GamePiece* second = scene.At(h.x2, h.y2);
  auto* a = first->GetComponent<SpriteRenderer>();
  auto* b = second->GetComponent<SpriteRenderer>();
  const Color colourA = a->color, colourB = b->color;
  SpriteRenderer* drawn = nullptr;
  scene.engine.world().VisitScene([&](GameObject& o) {
    if (o.name == "Arrow") drawn = o.GetComponent<SpriteRenderer>();
    return true;
  });
  ASSERT_NE(drawn, nullptr);
  const Ref<GameObject> shownArrow(&drawn->gameObject());
  EXPECT_FLOAT_EQ(drawn->rotation, std::atan2(static_cast<float>(h.y2 - h.y1), static_cast<float>(h.x2 - h.x1)) * 180 / kPi);
  scene.run.Seconds(0.4);
  const Vec2 lean{static_cast<float>(h.x2 - h.x1), static_cast<float>(h.y2 - h.y1)};
  EXPECT_GT(a->offset.x * lean.x + a->offset.y * lean.y, 0) << "the first leans towards the second";
  EXPECT_LT(b->offset.x * lean.x + b->offset.y * lean.y, 0) << "and the second back";
  EXPECT_EQ(a->color, colourA);
  EXPECT_EQ(b->color, colourB);

  scene.engine.input().Push({PointerType::Down, 0, 0});
  scene.engine.input().Push({PointerType::Up, 0, 0});
  scene.run.Frames(2);
  EXPECT_FALSE(hint->isShowing());
  EXPECT_EQ(a->offset, Vec2{});
  EXPECT_EQ(b->offset, Vec2{});
  EXPECT_FALSE(shownArrow) << "the arrow goes with the hint";
}
