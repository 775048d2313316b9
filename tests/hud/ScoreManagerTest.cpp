/*
 * Tests the score and the label that counts up to it. AddScore changes the score at once and takes
 * the first counting step itself; later steps come one per frame until the counter has caught up.
 * The counter is shared by the running count-ups, and the scheduler's live count shows when they
 * have ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Types.h"
#include "hud/ScoreManager.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

struct ScoreFixture : test::GameTest {
  ScoreManager* score = nullptr;
  Text* label = nullptr;

  ScoreFixture() {
    label = engine.world().CreateObject("ScoreText")->AddComponent<Text>();
    score = engine.world().CreateObject("ScoreManager")->AddComponent<ScoreManager>();
    score->scoreText = label;
    run.Frame();  // Activation: the label shows the starting score.
  }
  // The label at the end of each of the next n frames.
  std::vector<std::string> Labels(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      run.Frame();
      out.push_back(label->text);
    }
    return out;
  }
};

}  // namespace

TEST_F(ScoreFixture, LabelShowsZeroWhenTheLevelOpens) { EXPECT_EQ(label->text, "0"); }

TEST_F(ScoreFixture, CountUpOvershootsForOneFrameThenShowsTheScore) {
  score->AddScore(12);
  EXPECT_EQ(label->text, "5");
  // Steps of 5 towards 12: 5 inside AddScore, then 10, then 15, which is past the score, and the
  // next frame sets the exact 12.
  EXPECT_EQ(Labels(4), (std::vector<std::string>{"10", "15", "12", "12"}));
  EXPECT_EQ(score->CurrentScore(), 12);
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

TEST_F(ScoreFixture, RunningCountUpsShareTheCounter) {
  score->AddScore(20);
  score->AddScore(20);
  // Each AddScore moved the shared counter by 5. With both routines running it gains 10 a frame,
  // reaching 40 after three more.
  EXPECT_EQ(label->text, "10");
  EXPECT_EQ(Labels(4), (std::vector<std::string>{"20", "30", "40", "40"}));
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u) << "both routines end on the frame that finds the label caught up";
}

TEST_F(ScoreFixture, AddingNothingShowsTheSameScoreAtOnce) {
  score->AddScore(10);
  Labels(3);
  score->AddScore(0);
  EXPECT_EQ(label->text, "10");
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

TEST_F(ScoreFixture, NegativeValueBelowTheShownScoreJumpsStraightToIt) {
  score->AddScore(40);
  // 40 takes eight steps of 5, so ten frames leave the counter at rest before the score drops to
  // 40 - 55 = -15.
  Labels(10);
  score->AddScore(-55);
  EXPECT_EQ(label->text, "-15");
  EXPECT_EQ(score->counterValue, -15);
}

TEST_F(ScoreFixture, CountUpStopsAfterAMillionStepsAtTheExactScore) {
  score->increment = 0;  // A count-up that could never catch up.
  score->AddScore(7);
  EXPECT_EQ(label->text, "0");
  // The step inside AddScore and these frames make a million, and the frame after them gives up
  // counting and shows the score.
  run.Frames(999999);
  EXPECT_EQ(label->text, "0");
  run.Frame();
  EXPECT_EQ(label->text, "7");
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

TEST_F(ScoreFixture, TheScoreAndItsCountUpStopAtTheMostAScoreCanBe) {
  score->AddScore(ScoreManager::kMaxScore - 3);
  score->counterValue = ScoreManager::kMaxScore - 3;  // Caught up, without a billion frames.
  // Adding 10 would pass the limit by 7, and a step of 5 would take the counter past it by 2, so
  // both need the clamp.
  score->AddScore(10);
  EXPECT_EQ(score->CurrentScore(), ScoreManager::kMaxScore);
  for (const std::string& shown : Labels(3)) EXPECT_EQ(shown, "2147483647");
  score->AddScore(ScoreManager::kMinScore);
  // The first addition brings the score down from the top; the second would go below the minimum
  // and has to stop there.
  score->AddScore(ScoreManager::kMinScore);
  EXPECT_EQ(score->CurrentScore(), ScoreManager::kMinScore);
}

TEST(ScoreManager, KeepsScoreWithoutALabel) {
  test::HeadlessGame game;
  Engine& engine = game.engine;
  HeadlessRunner& run = game.run;
  auto* score = engine.world().CreateObject("ScoreManager")->AddComponent<ScoreManager>();
  run.Frame();
  score->AddScore(33);
  // 33 needs seven steps of 5 and one frame to come back from 35, so ten frames are enough.
  run.Frames(10);
  EXPECT_EQ(score->CurrentScore(), 33);
  EXPECT_EQ(score->counterValue, 33);
}
