#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/Types.h"
#include "platform/core/SceneLoader.h"
#include "platform/files/FolderSource.h"
#include "platform/core/Widgets.h"
#include "platform/headless/Headless.h"
#include "tests/game/LevelScene.h"

using namespace m3;

namespace {

const std::filesystem::path kLevels = std::filesystem::path(MATCH3_SOURCE_DIR) / "levels";

std::vector<std::string> TestLevels() {
  std::vector<std::string> files;
  for (auto& entry : std::filesystem::directory_iterator(kLevels / "test"))
    if (entry.path().extension() == ".json") files.push_back("test/" + entry.path().filename().string());
  return files;
}

struct LevelFile {
  Engine engine;
  HeadlessRunner run{engine};
  LevelLibrary library{FolderSource::Open(kLevels), GameTypes()};
  test::Trace trace{engine};
  std::string error;
  explicit LevelFile(const std::string& file) {
    engine.SetTypes(&GameTypes());
    library.Load(engine, file, &error);
  }
  std::string Label(const std::string& name) {
    GameObject* o = engine.FindByName(name);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  void Click() { engine.FindByName("Button")->GetComponent<Button>()->Click(); }
};

}  // namespace

TEST(LevelFiles, EveryTestLevelLoadsAndOpensWithItsGoal) {
  const auto files = TestLevels();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    LevelFile level(file);
    ASSERT_EQ(level.error, "") << file;
    level.run.Frame();
    EXPECT_EQ(level.Label("MessageText").rfind("score goal \n", 0), 0u) << file;
    EXPECT_EQ(level.Label("ButtonText"), "start") << file;
    EXPECT_TRUE(level.engine.FindByName("MessageWindow")->activeSelf()) << file;
    EXPECT_EQ(level.engine.log().Count(LogLevel::Warning, "Scoremeter: invalid level goal!"), 0) << file;
  }
}

TEST(LevelFiles, LevelWithoutABoardGoesFromOpeningToClosingAndReloads) {
  LevelFile level("test/flow.json");
  ASSERT_EQ(level.error, "");
  level.run.Frame();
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

  std::vector<std::string> seen;
  for (const std::string& line : level.trace.lines)
    if (line.rfind("MessageText: ", 0) == 0 || line.rfind("GoalText: ", 0) == 0 || line.rfind("sound: ", 0) == 0)
      seen.push_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{"MessageText: score goal \n3000", "GoalText: 0 moves", "sound: music",
                                            "MessageText: level\nfailed", "GoalText: Out of moves!", "sound: lose",
                                            "MessageText: score goal \n3000", "GoalText: 0 moves", "sound: music"}));
}
