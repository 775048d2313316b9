/*
 * Tests how ScoreManager keeps to a single instance, both in registered scenes and in a bare
 * engine. A second manager takes its whole object with it, a look-up creates nothing, and a
 * reloaded scene starts with a manager of its own. Scenes are builder functions registered under a
 * name and then loaded, and a frame runs before the outcome is read.
 */
#include <gtest/gtest.h>

#include "shared/Singleton.h"
#include "game/Types.h"
#include "hud/ScoreManager.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

class Marker : public Component {};

// Two managers of one type in one scene; the second sits on an object that
// carries other components and a child.
Result<> BuildTwoManagers(Engine& engine) {
  engine.world().CreateObject("first")->AddComponent<ScoreManager>();
  GameObject* second = engine.world().CreateObject("second");
  second->AddComponent<Marker>();
  second->AddComponent<ScoreManager>();
  engine.world().CreateObject("child", second)->AddComponent<Marker>();
  return {};
}

}  // namespace

TEST(Singleton, SecondManagerInASceneDestroysItsWholeObject) {
  test::HeadlessGame game;
  Engine& engine = game.engine;
  HeadlessRunner& run = game.run;
  engine.scenes().Register("two", BuildTwoManagers);
  ASSERT_TRUE(engine.scenes().LoadNow("two"));
  // Taken before the frame, so the last check proves that the earlier manager survived and not
  // merely that one is left.
  ScoreManager* first = engine.world().FindByName("first")->GetComponent<ScoreManager>();
  run.Frame();
  EXPECT_EQ(engine.world().FindByName("second"), nullptr);
  EXPECT_EQ(engine.world().FindByName("child"), nullptr);
  EXPECT_EQ(ScoreManager::Instance(), first);
}

TEST(Singleton, ALookUpNeverMakesAManagerButFindsOneAddedLater) {
  Engine engine;
  engine.SetTypes(&GameTypes());
  EXPECT_EQ(ScoreManager::Instance(), nullptr);
  EXPECT_EQ(engine.world().ObjectCount(), 0u) << "nothing made as a side effect of the look-up";
  auto* added = engine.world().CreateObject("Score")->AddComponent<ScoreManager>();
  EXPECT_EQ(ScoreManager::Instance(), added);
}

TEST(Singleton, ReloadedSceneRegistersItsOwnManager) {
  test::HeadlessGame game;
  Engine& engine = game.engine;
  HeadlessRunner& run = game.run;
  engine.scenes().Register("level", [](Engine& e) -> Result<> {
    e.world().CreateObject("ScoreManager")->AddComponent<ScoreManager>();
    return {};
  });
  ASSERT_TRUE(engine.scenes().LoadNow("level"));
  run.Frame();
  ScoreManager* old = ScoreManager::Instance();
  old->AddScore(100);
  engine.scenes().Load("level");
  run.Frame();
  ScoreManager* fresh = ScoreManager::Instance();
  ASSERT_NE(fresh, nullptr);
  // A score of 0 tells the new manager from the old one, which held 100. Comparing pointers would
  // prove less, as freed memory can be handed out again.
  EXPECT_EQ(fresh->CurrentScore(), 0);
  EXPECT_EQ(engine.world().ObjectCount(), 1u);
}
