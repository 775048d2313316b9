/*
 * Checks how the HUD's manager lays out collection goals and switches its parts on and off. The
 * layout tests build a row of panels and a list of goals, hand the list to the manager and then
 * read the row's width, each panel's number and picture, and whether the panel is active. Goals
 * are matched to panels by position in the list. After the setup call, a changed goal reaches the
 * panels only through the manager's update call. The last two tests use a bare engine: one loads a
 * scene whose message window and fader start inactive, the other calls the switches with and
 * without their objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pieces/CollectionGoal.h"
#include "game/Types.h"
#include "hud/UIManager.h"
#include "pieces/GamePiece.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

// The row is also the manager's default layout target. Panels and goals are kept in creation
// order, so index i in one list corresponds to index i in the other.
struct LayoutFixture : test::GameTest {
  UIManager* ui = nullptr;
  GameObject* row = nullptr;
  RectTransform* rowRect = nullptr;
  std::vector<CollectionGoalPanel*> panels;
  std::vector<Ref<CollectionGoal>> goals;

  LayoutFixture() {
    ui = engine.world().CreateObject("UIManager")->AddComponent<UIManager>();
    row = engine.world().CreateObject("GoalRow");
    rowRect = row->AddComponent<RectTransform>();
    ui->collectionGoalLayout = row;
  }
  // Panels become children of the row, which is where the manager finds them, and each has its own
  // number and picture objects.
  void AddPanels(int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* p = engine.world().CreateObject("Panel" + std::to_string(i), row);
      auto* panel = p->AddComponent<CollectionGoalPanel>();
      panel->numberLeftText = engine.world().CreateObject("Number", p)->AddComponent<Text>();
      panel->prefabImage = engine.world().CreateObject("Picture", p)->AddComponent<Image>();
      panels.push_back(panel);
    }
  }
  // A goal to collect n pieces of a template with its own sprite.
  CollectionGoal* AddGoal(int n, MatchValue colour = MatchValue::Red, bool withSprite = true) {
    // Each goal gets a template of its own, so changing one goal's sprite or colour cannot affect
    // another's.
    GameObject* piece = engine.world().CreateTemplate("Piece");
    auto* gamePiece = piece->AddComponent<GamePiece>();
    gamePiece->matchValue = colour;
    if (withSprite) {
      auto* display = piece->AddComponent<SpriteRenderer>();
      display->sprite = std::make_shared<Sprite>(Sprite{"piece", "assets/sprites/piece.png"});
      // The half-transparent alpha is deliberate test data: it shows whether the whole colour is
      // copied or just its red, green and blue.
      display->color = {1, 0, 0, 0.5f};
    }
    auto* goal = engine.world().CreateObject("Goal")->AddComponent<CollectionGoal>();
    goal->prefabToCollect = gamePiece;
    goal->numberToCollect = n;
    goals.emplace_back(goal);
    return goal;
  }
  std::string Number(int i) const { return panels[static_cast<size_t>(i)]->numberLeftText->text; }
  bool Shown(int i) const { return panels[static_cast<size_t>(i)]->gameObject().activeSelf(); }
};

}  // namespace

TEST_F(LayoutFixture, ThreeGoalsOnFourPanelsHideTheFourth) {
  AddPanels(4);
  AddGoal(5);
  AddGoal(10);
  AddGoal(15);
  ui->SetupCollectionGoalLayout(goals);
  // The default width is 125 per goal: 3 × 125 = 375. The fourth panel does not count.
  EXPECT_FLOAT_EQ(rowRect->width(), 375);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Shown(i));
    EXPECT_EQ(panels[static_cast<size_t>(i)]->collectionGoal, goals[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(Number(1), "10");
  EXPECT_FALSE(Shown(3));
}

TEST_F(LayoutFixture, MessageWindowRowIsEightyPerGoal) {
  AddPanels(3);
  for (int i = 0; i < 3; ++i) AddGoal(5);
  // The explicit row and width replace the defaults: 3 × 80 = 240.
  ui->SetupCollectionGoalLayout(goals, row, 80);
  EXPECT_FLOAT_EQ(rowRect->width(), 240);
}

TEST_F(LayoutFixture, GoalsBeyondThePanelsGoUnshown) {
  AddPanels(1);
  AddGoal(5);
  AddGoal(7);
  ui->SetupCollectionGoalLayout(goals);
  // The width follows the number of goals and not of panels: two goals give 2 × 125 = 250 although
  // just one can be shown.
  EXPECT_FLOAT_EQ(rowRect->width(), 250);
  EXPECT_EQ(panels[0]->collectionGoal, goals[0]);
  EXPECT_EQ(Number(0), "5");
}

TEST_F(LayoutFixture, MissingGoalHidesItsPanelOnly) {
  AddPanels(3);
  AddGoal(5);
  // A null entry keeps its place in the list, so the goal after it still goes to the third panel
  // instead of moving up to the second.
  goals.emplace_back(nullptr);
  AddGoal(9);
  ui->SetupCollectionGoalLayout(goals);
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(Shown(2));
  EXPECT_EQ(Number(2), "9");
}

TEST_F(LayoutFixture, NoGoalsOrNoRowChangeNothing) {
  AddPanels(2);
  // An arbitrary width that no multiple of 125 or 80 would give, so any resizing would be noticed.
  rowRect->sizeDelta.x = 42;
  ui->SetupCollectionGoalLayout({});
  ui->SetupCollectionGoalLayout(goals, nullptr, 80);
  EXPECT_FLOAT_EQ(rowRect->width(), 42);
  EXPECT_TRUE(Shown(0) && Shown(1));
}

TEST_F(LayoutFixture, PanelShowsThePiecesPictureWithItsColour) {
  AddPanels(2);
  CollectionGoal* withSprite = AddGoal(5);
  // This goal's template has no sprite renderer, so there is no picture to copy; its number must
  // be shown all the same.
  AddGoal(3, MatchValue::Blue, false);
  const auto keep = std::make_shared<Sprite>(Sprite{"scene", "assets/sprites/scene.png"});
  panels[1]->prefabImage->sprite = keep;
  ui->SetupCollectionGoalLayout(goals);
  const auto* display = withSprite->prefabToCollect->GetComponent<SpriteRenderer>();
  EXPECT_EQ(panels[0]->prefabImage->sprite, display->sprite);
  EXPECT_EQ(panels[0]->prefabImage->color, display->color) << "alpha included";
  EXPECT_EQ(panels[1]->prefabImage->sprite, keep) << "a template without a picture leaves the scene's";
  EXPECT_EQ(Number(1), "3");
}

TEST_F(LayoutFixture, RefreshShowsCurrentNumbersOfActivePanels) {
  AddPanels(3);
  CollectionGoal* a = AddGoal(5);
  CollectionGoal* b = AddGoal(1);
  ui->SetupCollectionGoalLayout(goals);
  // The goals are changed directly, as counting pieces would do, and the panels keep the old
  // numbers until the update below.
  a->numberToCollect = 4;
  b->numberToCollect = 0;
  ui->UpdateCollectionGoalLayout();
  EXPECT_EQ(Number(0), "4");
  // A goal that has reached zero keeps its panel and shows 0; only panels without a goal are
  // hidden.
  EXPECT_EQ(Number(1), "0");
  EXPECT_FALSE(Shown(2));
  // A hidden panel is not found again by a later layout.
  AddGoal(2);
  // There are now three goals for three panels, but the search sees active panels only, so the
  // third goal is not shown.
  ui->SetupCollectionGoalLayout(goals);
  EXPECT_FALSE(Shown(2));
}

// A panel may count up instead ("3/12" of the twelve it first saw) and mark a
// goal that is met.
TEST_F(LayoutFixture, PanelMayShowCollectedOfTotalAndMarkAMetGoal) {
  AddPanels(1);
  CollectionGoal* goal = AddGoal(12);
  CollectionGoalPanel* panel = panels[0];
  // Set before the setup call, because that call already writes the text in the chosen form and
  // remembers the total of 12.
  panel->showsCollected = true;
  panel->doneMark = engine.world().CreateObject("Tick", &panel->gameObject());
  ui->SetupCollectionGoalLayout(goals);
  EXPECT_EQ(Number(0), "0/12");
  EXPECT_FALSE(panel->doneMark->activeSelf());
  goal->numberToCollect = 9;
  ui->UpdateCollectionGoalLayout();
  // Collected is the remembered total minus what is left: 12 - 9 = 3.
  EXPECT_EQ(Number(0), "3/12");
  goal->numberToCollect = -1;  // Counted past its end.
  ui->UpdateCollectionGoalLayout();
  // Without a limit, -1 left would read 13/12; the count stops at the total, and a number below
  // zero still marks the goal as met.
  EXPECT_EQ(Number(0), "12/12");
  EXPECT_TRUE(panel->doneMark->activeSelf());
}

TEST(UIManager, CreationSwitchesOnTheMessageWindowAndTheFader) {
  Engine engine;
  engine.SetTypes(&GameTypes());
  // Both objects are made inactive while the scene is being built, so finding them active after
  // the load shows that the manager switched them on.
  engine.scenes().Register("hud", [](Engine& e) -> Result<> {
    GameObject* window = e.world().CreateObject("MessageWindow");
    auto* messages = window->AddComponent<MessageWindow>();
    window->SetActive(false);
    GameObject* cover = e.world().CreateObject("Fader");
    auto* fader = cover->AddComponent<ScreenFader>();
    cover->SetActive(false);
    auto* ui = e.world().CreateObject("UIManager")->AddComponent<UIManager>();
    ui->messageWindow = messages;
    ui->screenFader = fader;
    return {};
  });
  // The load runs the builder above and brings the manager to life; no frame is run before the
  // checks.
  ASSERT_TRUE(engine.scenes().LoadNow("hud"));
  EXPECT_TRUE(engine.world().FindByName("MessageWindow")->activeSelf());
  EXPECT_TRUE(engine.world().FindByName("Fader")->activeSelf());
}

TEST(UIManager, SwitchesShowAndHideTheirObjectsWhenSet) {
  Engine engine;
  engine.SetTypes(&GameTypes());
  auto* ui = engine.world().CreateObject("UIManager")->AddComponent<UIManager>();
  // None of the three parts is assigned yet: each switch must accept a missing object and do
  // nothing.
  ui->EnableTimer(false);
  ui->EnableMovesCounter(false);
  ui->EnableColletionGoalLayout(false);
  GameObject* moves = engine.world().CreateObject("Moves");
  ui->movesCounter = moves;
  ui->timer = engine.world().CreateObject("Clock")->AddComponent<Timer>();
  ui->collectionGoalLayout = engine.world().CreateObject("Row");
  // The same calls again, now with objects behind them, must hide each one.
  ui->EnableMovesCounter(false);
  ui->EnableTimer(false);
  // The timer is held as a component and the other two as objects, so the checks below reach the
  // timer's state through its game object.
  ui->EnableColletionGoalLayout(false);
  EXPECT_FALSE(moves->activeSelf());
  EXPECT_FALSE(ui->timer->gameObject().activeSelf());
  EXPECT_FALSE(ui->collectionGoalLayout->activeSelf());
  ui->EnableTimer(true);
  EXPECT_TRUE(ui->timer->gameObject().activeSelf());
}
