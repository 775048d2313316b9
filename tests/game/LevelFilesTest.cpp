/*
 * Loads the real level files into a headless game and checks that they open, play through and lay
 * out their message window properly. LevelFile does the loading and keeps the error and a trace.
 * The flow test compares that trace with the exact order of messages and sounds, while the layout
 * tests put the window into its fullest states and pass it to ExpectClearOfEachOther, which
 * measures the visible boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/Types.h"
#include "hud/MessageWindow.h"
#include "platform/core/Widgets.h"
#include "platform/headless/Headless.h"
#include "tests/game/LevelScene.h"

using namespace m3;

namespace {

// An absolute path set at build time, so the tests do not depend on the directory they are started
// from.
const std::filesystem::path kLevels = std::filesystem::path(MATCH3_SOURCE_DIR) / "levels";

// Names come back relative to the levels directory, as in "test/flow.json", which is the form
// LoadLevel is given. A new .json file in that directory is picked up without a change here. The
// order of a directory listing is unspecified, so no test may rely on it.
std::vector<std::string> TestLevels() {
  std::vector<std::string> files;
  for (auto& entry : std::filesystem::directory_iterator(kLevels / "test"))
    if (entry.path().extension() == ".json") files.push_back("test/" + entry.path().filename().string());
  return files;
}

// The trace is a member and so exists before the constructor body loads the level; lines written
// during loading are not lost. An empty `error` means that the level loaded, and tests check it
// before they touch the scene.
struct LevelFile : test::HeadlessGame {
  test::Trace trace{engine};
  std::string error;
  explicit LevelFile(const std::string& file) { error = LoadLevel(file).error(); }
};

}  // namespace

TEST(LevelFiles, EveryTestLevelLoadsAndOpensWithItsGoal) {
  const auto files = TestLevels();
  // Without this an empty directory would let the loop below pass with nothing tested.
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    LevelFile level(file);
    ASSERT_EQ(level.error, "") << file;
    level.run.Frame();
    // Only the start is compared, since the score after the line break differs from level to
    // level.
    EXPECT_EQ(level.Label("MessageText").rfind("score goal \n", 0), 0u) << file;
    EXPECT_EQ(level.Label("ButtonText"), "start") << file;
    EXPECT_TRUE(level.engine.world().FindByName("MessageWindow")->activeSelf()) << file;
    EXPECT_EQ(level.engine.log().Count(LogLevel::Warning, "Scoremeter: invalid level goal!"), 0) << file;
  }
}

TEST(LevelFiles, LevelWithoutABoardGoesFromOpeningToClosingAndReloads) {
  LevelFile level("test/flow.json");
  ASSERT_EQ(level.error, "");
  level.run.Frame();
  // The level has 0 moves, so once the click begins play the game is lost with no board needed,
  // and three seconds are enough to reach the closing.
  level.run.Seconds(1);
  level.Click();
  level.run.Seconds(3);
  EXPECT_EQ(level.Label("MessageText"), "level\nfailed");
  EXPECT_EQ(level.Label("GoalText"), "Out of moves!");
  EXPECT_EQ(level.Label("ButtonText"), "ok");
  Ref<GameManager> old = GameManager::Instance();
  level.Click();
  level.run.Frame();
  EXPECT_FALSE(old);
  level.run.Frame();
  EXPECT_EQ(level.Label("MessageText"), "score goal \n3000");

  // Keeps just the two captions and the sounds; other labels may change without breaking the test.
  // The list runs past the reload, so its last three entries repeat the first three.
  std::vector<std::string> seen;
  for (const std::string& line : level.trace.lines)
    if (line.rfind("MessageText: ", 0) == 0 || line.rfind("GoalText: ", 0) == 0 || line.rfind("sound: ", 0) == 0)
      seen.push_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{"MessageText: score goal \n3000", "GoalText: 0 moves", "sound: music",
                                            "MessageText: level\nfailed", "GoalText: Out of moves!", "sound: lose",
                                            "MessageText: score goal \n3000", "GoalText: 0 moves", "sound: music"}));
}

namespace {

// Strict comparisons let boxes touch: one from 0 to 10 and one from 10 to 20 share an edge but do
// not overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The boxes of the window's pictures and texts that are showing: none may
// cover another, and each stays inside the panel.
void ExpectClearOfEachOther(LevelFile& level, const std::string& file, const std::string& when) {
  // Boxes are compared as world rectangles, so elements with different parents can be measured
  // against each other.
  const Rect window = level.engine.world().FindByName("MessageWindow")->GetComponent<RectTransform>()->WorldRect();
  std::vector<std::pair<std::string, Rect>> shown;
  for (const char* name : {"MessageImage", "MessageText", "GoalImage", "GoalText", "GoalLine", "WindowGoalRow", "ScoreToWin", "Button",
                           "ResultStar0", "ResultStar1", "ResultStar2", "ResultScore", "ResultDetail", "NextButton",
                           "RetryButton", "MapButton"}) {
    // The names cover the test levels' window and the campaign's, so one that a level lacks or
    // hides is skipped, not reported.
    GameObject* o = level.engine.world().FindByName(name);
    if (!o || !o->activeInHierarchy()) continue;
    // An empty text draws nothing.
    if (const Text* t = o->GetComponent<Text>(); t && t->text.empty()) continue;
    const Rect r = o->GetComponent<RectTransform>()->WorldRect();
    // The font's line skip is 1.164 of its size; the lines are centred in the box.
    if (const Text* t = o->GetComponent<Text>()) {
      // Line breaks plus one: "you scored\n3000 points!" is 2 lines, and at a font size of 20
      // needs 2 * 20 * 1.164 = 46.56 units of height.
      const auto lines = 1 + std::count(t->text.begin(), t->text.end(), '\n');
      EXPECT_LE(lines * t->fontSize * 1.164f, r.h) << file << ", " << when << ": " << name << " is taller than its box";
    }
    // The boxes are upright rectangles, so two opposite corners inside the panel mean that the
    // whole box is inside.
    EXPECT_TRUE(window.Contains(r.x, r.y) && window.Contains(r.x + r.w, r.y + r.h))
        << file << ", " << when << ": " << name << " runs out of the window";
    // Compares with the boxes already accepted and adds this one afterwards, so each pair is
    // checked once and no box is checked against itself.
    for (const auto& [other, box] : shown)
      EXPECT_FALSE(Overlap(r, box)) << file << ", " << when << ": " << name << " covers " << other;
    shown.emplace_back(name, r);
  }
}

}  // namespace

// The closing message moves the goal caption up by 70 units over the
// message's second line, so the fixtures leave room for it; a two-line
// caption ("you scored\n...") is the tallest the game writes there.
TEST(LevelFiles, MessageWindowKeepsItsTextsApartAtTheOpeningAndTheClose) {
  for (const std::string& file : TestLevels()) {
    LevelFile level(file);
    ASSERT_EQ(level.error, "") << file;
    level.run.Frame();
    auto* window = level.engine.world().FindByName("MessageWindow")->GetComponent<MessageWindow>();
    ASSERT_NE(window, nullptr) << file;
    // Turned on even for levels that collect nothing, so the opening is measured with the goal row
    // in place.
    window->ShowCollectionGoal(true);
    ExpectClearOfEachOther(level, file, "opening");
    window->ShowLoseMessage();
    window->ShowCollectionGoal(false);
    window->ShowGoalCaption("you scored\n3000 points!", 0, 70);
    window->ShowGoalImage(window->goalFailedIcon);
    ExpectClearOfEachOther(level, file, "closing");
  }
}

// The campaign's window: the opening with its longest goal line and a row of
// goals, and the closing's result panel of a lost collection level.
TEST(LevelFiles, CampaignMessageWindowKeepsItsTextsApart) {
  const std::string file = "campaign/level13.json";
  LevelFile level(file);
  ASSERT_EQ(level.error, "");
  level.run.Frame();
  auto* window = level.engine.world().FindByName("MessageWindow")->GetComponent<MessageWindow>();
  ASSERT_NE(window, nullptr);
  window->ShowCollectionGoal(true);
  window->ShowGoalLine("Bring a coin down and collect 12 blue pieces in 25 moves");
  // The text passed in has no line break, so the window must have wrapped it. If it fitted on one
  // line, the check below would no longer cover the tallest goal line.
  ASSERT_NE(level.Label("GoalLine").find('\n'), std::string::npos) << "a long goal line takes two lines";
  ExpectClearOfEachOther(level, file, "opening");
  window->ShowLoseMessage();
  // Clears the opening's goal line, which would otherwise still be showing when the result panel
  // is measured.
  window->ShowGoalLine("");
  window->ShowFlowControls(false, true);
  window->ShowResult(1, 12345, "still to collect", true);
  ExpectClearOfEachOther(level, file, "closing");
}
