#include "hud/ScorePopups.h"

#include <gtest/gtest.h>

#include "shared/GameEvents.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

std::vector<WorldText*> Labels(Engine& engine) {
  std::vector<WorldText*> found;
  engine.world().VisitScene([&](GameObject& o) {
    if (auto* t = o.GetComponent<WorldText>()) found.push_back(t);
    return true;
  });
  return found;
}

}  // namespace

// The pieces scored in one frame make one label with their sum, at their
// middle, rimmed in their colour; a long cascade is praised once per step.
TEST(ScorePopups, OneLabelAPassAtItsMiddleAndPraiseForLongCascades) {
  BoardScene scene(5, 5);
  scene.Layout("G B G B G\nB G B G B\nG B G B G\nB G B G B\nR R R B G\n");
  auto* popups = scene.Add<ScorePopups>("Popups");
  GameObject* label = scene.engine.world().CreateTemplate("Points");
  label->AddComponent<WorldText>();
  GameObject* praise = scene.engine.world().CreateTemplate("Praise");
  praise->AddComponent<WorldText>();
  popups->popupPrefab = Prefab(label);
  popups->captionPrefab = Prefab(praise);
  popups->outlineColors.assign(8, Color{0, 0, 0, 1});
  popups->outlineColors[static_cast<size_t>(MatchValue::Red)] = {1, 0, 0, 1};
  popups->captions = {"good", "great"};
  popups->captionFrom = 2;
  scene.run.Frame();

  auto score = [&](int x, int y, int multiplier) {
    scene.engine.events().Publish(PieceScored{*scene.At(x, y), multiplier, 0, 20 * multiplier, 0});
  };
  for (int x = 0; x < 3; ++x) score(x, 0, 1);
  auto labels = Labels(scene.engine);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text, "60");
  EXPECT_EQ(labels[0]->gameObject().position(), (Vec3{1, 0, 0}));
  EXPECT_EQ(labels[0]->outlineColor, (Color{1, 0, 0, 1}));

  // Praise comes first, then the pass's points; the last word repeats.
  const std::vector<std::string> expected[] = {{"60", "good", "80"}, {"60", "good", "80", "great", "60"},
                                                {"60", "good", "80", "great", "60", "great", "80"}};
  for (int multiplier = 2; multiplier <= 4; ++multiplier) {
    scene.run.Frame();
    score(3, 0, multiplier);
    if (multiplier == 2) score(3, 0, 2);  // A second piece of the pass: no second caption.
    std::vector<std::string> texts;
    for (WorldText* t : Labels(scene.engine)) texts.push_back(t->text);
    EXPECT_EQ(texts, expected[multiplier - 2]) << "multiplier " << multiplier;
  }
}
