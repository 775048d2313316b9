/*
 * Assembles a playable level by hand, creating the objects and linking their pointers as a scene
 * file would. BuildLevel does the work from LevelOptions: game manager and goal first, then sound
 * and score, then the optional board and display. Level registers that function as a scene and
 * loads it, and its accessors find the managers through their shared instances. Trace can be
 * attached to an engine to record what the player would see and hear.
 */
#pragma once
// A level built in code: the game manager with its level goal, the score and
// sound managers, and (optionally) the whole heads-up display, registered as
// a named scene so that the game loop can reload it.
#include <memory>
#include <string>
#include <vector>

#include "board/Board.h"
#include "fx/SoundManager.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "hud/RectXformMover.h"
#include "hud/ScoreManager.h"
#include "hud/UIManager.h"
#include "pieces/GamePiece.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

namespace m3::test {

enum class GoalKind { Scored, Timed, Collected };

// The defaults give a scored level with a display and no board. Without hud no UIManager is built,
// so Level's ui() and window() have nothing to return.
struct LevelOptions {
  GoalKind kind = GoalKind::Scored;
  bool hud = true;
  bool board = false;
  int movesLeft = 30;
  int timeLeft = 60;
  std::vector<int> scoreGoals{1000, 2000, 3000};
  LevelCounter levelCounter = LevelCounter::Moves;  // Stored value; the scored and timed goals set their own.
  std::vector<int> collect;                         // numberToCollect of each collection goal (red pieces).
};

// Each call makes a new object, so two sprites of the same name are still different pictures to
// code that compares references. Keep the result to share it.
inline SpriteRef TestSprite(const std::string& name) {
  return std::make_shared<Sprite>(Sprite{name, "assets/sprites/" + name + ".png"});
}
inline AudioClipRef TestClip(const std::string& name, float length = 0.5f) {
  return std::make_shared<AudioClip>(AudioClip{name, "assets/sounds/" + name + ".wav", length});
}

template <class T>
T* Add(Engine& e, const std::string& name, GameObject* parent = nullptr) {
  return e.world().CreateObject(name, parent)->AddComponent<T>();
}

inline void BuildLevel(Engine& e, const LevelOptions& o) {
  GameObject* gm = e.world().CreateObject("GameManager");
  // The game manager comes first on its object, so that only the execution
  // order lets the level goal's activation step run before its own.
  gm->AddComponent<GameManager>();
  // Held as the base type, because the moves, time and score settings below are common to all
  // three kinds.
  LevelGoal* goal = nullptr;
  if (o.kind == GoalKind::Scored) goal = gm->AddComponent<LevelGoalScored>();
  if (o.kind == GoalKind::Timed) goal = gm->AddComponent<LevelGoalTimed>();
  if (o.kind == GoalKind::Collected) {
    auto* collected = gm->AddComponent<LevelGoalCollected>();
    // One red template serves all the collection goals. A collect list of {3} makes a single goal
    // of three pieces, and an empty list makes none.
    GameObject* red = e.world().CreateTemplate("PieceRed");
    auto* piece = red->AddComponent<GamePiece>();
    piece->matchValue = MatchValue::Red;
    red->AddComponent<SpriteRenderer>()->sprite = TestSprite("piece_red");
    for (int n : o.collect) {
      auto* c = Add<CollectionGoal>(e, "Goal", gm);
      c->prefabToCollect = piece;
      c->numberToCollect = n;
      collected->collectionGoals.emplace_back(c);
    }
    goal = collected;
  }
  goal->movesLeft = o.movesLeft;
  goal->timeLeft = o.timeLeft;
  goal->scoreGoals = o.scoreGoals;
  goal->levelCounter = o.levelCounter;

  auto* sound = Add<SoundManager>(e, "SoundManager");
  // A single clip in each list leaves no choice, so a test knows the name of the sound to expect.
  sound->winClips = {TestClip("win")};
  sound->loseClips = {TestClip("lose")};
  auto* score = Add<ScoreManager>(e, "ScoreManager");
  if (o.board) Add<Board>(e, "Board");
  // Everything below belongs to the display. Leaving here also leaves the score manager without a
  // text to write to.
  if (!o.hud) return;

  GameObject* canvas = e.world().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  score->scoreText = Add<Text>(e, "ScoreText", canvas);
  auto* ui = Add<UIManager>(e, "UIManager");
  ui->levelNameText = Add<Text>(e, "LevelName", canvas);
  GameObject* moves = e.world().CreateObject("MovesCounter", canvas);
  ui->movesCounter = moves;
  ui->movesLeftText = Add<Text>(e, "MovesText", moves);

  GameObject* clock = e.world().CreateObject("Clock", canvas);
  ui->timer = clock->AddComponent<Timer>();
  ui->timer->clockImage = Add<Image>(e, "ClockFace", clock);
  ui->timer->clockImage->gameObject().AddComponent<ScreenFader>();
  ui->timer->timeLeftText = Add<Text>(e, "ClockText", clock);
  // A marker that is no time value, so a test can tell whether the clock has written its label
  // yet.
  ui->timer->timeLeftText->text = "scene";
  ui->timer->timeLeftText->gameObject().AddComponent<ScreenFader>();
  ui->timer->flashBeep = TestClip("beep", 0.2f);

  GameObject* bar = e.world().CreateObject("ScoreMeter", canvas);
  bar->AddComponent<RectTransform>()->sizeDelta = {300, 20};
  bar->AddComponent<Slider>();
  ui->scoreMeter = bar->AddComponent<ScoreMeter>();
  // Three stars to go with the three default score goals. They are stored by index, so the meter's
  // scoreStars must already have three places.
  for (size_t i = 0; i < 3; ++i) {
    GameObject* s = e.world().CreateObject("Star", bar);
    s->AddComponent<RectTransform>();
    auto* star = s->AddComponent<ScoreStar>();
    star->star = Add<Image>(e, "Lit", s);
    star->starSound = TestClip("star");
    ui->scoreMeter->scoreStars[i] = star;
  }

  // Builds a row of three goal panels under the given parent. It is called twice, for the display
  // and for the message window, so each has panels of its own. The number is fixed: a level with
  // one collection goal still gets three.
  auto addRow = [&](GameObject* parent) {
    GameObject* row = e.world().CreateObject("GoalRow", parent);
    row->AddComponent<RectTransform>();
    for (int i = 0; i < 3; ++i) {
      auto* panel = Add<CollectionGoalPanel>(e, "Panel", row);
      panel->numberLeftText = Add<Text>(e, "Number", &panel->gameObject());
      panel->prefabImage = Add<Image>(e, "Picture", &panel->gameObject());
    }
    return row;
  };
  ui->collectionGoalLayout = addRow(canvas);

  GameObject* w = e.world().CreateObject("MessageWindow", canvas);
  w->AddComponent<RectTransform>();
  auto* mover = w->AddComponent<RectXformMover>();
  mover->startPosition = {0, 2000, 0};
  mover->endPosition = {0, -2000, 0};
  auto* window = w->AddComponent<MessageWindow>();
  window->messageText = Add<Text>(e, "MessageText", w);
  window->buttonText = Add<Text>(e, "ButtonText", w);
  window->goalImage = Add<Image>(e, "GoalImage", w);
  window->goalText = Add<Text>(e, "GoalText", w);
  window->goalText->gameObject().AddComponent<RectTransform>();
  window->goalCompleteIcon = TestSprite("icon_complete");
  window->goalFailedIcon = TestSprite("icon_failed");
  window->collectionGoalLayout = addRow(w);
  auto* button = Add<Button>(e, "Button", w);
  // Both calls are aimed at the game manager's object, which is why that object has to exist
  // before the display is built.
  button->onClick = {{gm, "GameManager.BeginGame"}, {gm, "GameManager.ReloadScene"}};
  w->SetActive(false);  // The HUD manager switches it on.
  ui->messageWindow = window;

  GameObject* cover = e.world().CreateObject("Fader", canvas);
  cover->AddComponent<Graphic>();
  ui->screenFader = cover->AddComponent<ScreenFader>();
}

// Remembers every label change and every sound, in order.
class Trace {
 public:
  // The handlers capture this, so a Trace must stay where it was created. It records from
  // construction on, with lines such as "ClockText: 45" and "sound: beep".
  explicit Trace(Engine& e)
      : onLabel_(e.events().Subscribe<LabelChanged>(
            [this](const LabelChanged& c) { lines.push_back(c.label.gameObject().name + ": " + c.label.text); })),
        onSound_(e.events().Subscribe<SoundPlayed>(
            [this](const SoundPlayed& p) { lines.push_back("sound: " + p.source.clip->name); })) {}
  // Compares whole lines: "ClockText: 5" is not found in "ClockText: 45".
  bool Has(const std::string& line) const {
    for (auto& l : lines)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  // Declared after lines, so the subscriptions are destroyed first and the list they write to
  // outlives them.
  Subscription onLabel_, onSound_;
};

// An engine with a level loaded under the name "level".
struct Level : HeadlessGame {
  explicit Level(const LevelOptions& o = {}) {
    // The options are captured by value because the scene function is kept beyond this constructor
    // and runs again on a reload, which must build the same level. Loading happens here, but tests
    // still run a frame before they look at the started level.
    engine.scenes().Register("level", [o](Engine& e) -> Result<> {
      BuildLevel(e, o);
      return {};
    });
    (void)engine.scenes().LoadNow("level");
  }
  // Looked up on every call rather than stored, since a reload builds new objects and an old
  // pointer would be stale.
  GameManager* game() { return GameManager::Instance(); }
  LevelGoal* goal() { return game()->GetLevelGoal(); }
  UIManager* ui() { return UIManager::Instance(); }
  MessageWindow* window() { return ui()->messageWindow.get(); }
};

}  // namespace m3::test
