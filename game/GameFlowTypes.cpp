/*
 * Makes the components of level flow, map, tip and celebration known to the type registry, and
 * adds a check that reports why a level scene could not start. Each type is added with a name, a
 * description and a callback that ties names to its members: fields to be filled from data,
 * actions to be bound to controls. The check reads the loaded objects by component type and the
 * start control by its action text, so that text and the names registered for GameManager have to
 * agree.
 */
#include "game/ChapterLook.h"
#include "game/GameManager.h"
#include "game/LevelMap.h"
#include "game/LevelGoal.h"
#include "game/LevelTip.h"
#include "game/CelebrationScreen.h"
#include "game/Types.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Widgets.h"
#include "pieces/GamePiece.h"

namespace m3 {

namespace {

// A level that can never begin: nothing to run it, no goal for it to run, or
// no control that starts it (the window would wait for ever on a black
// screen). Scenes that are not levels, such as the map, say
// "standalone": false and are not held to this.
std::optional<SceneProblem> CanBegin(const std::vector<GameObject*>& objects) {
  // The tests run from the manager to its goal to the start control, and the first that fails is
  // the one returned, so a scene with several gaps reports them one at a time. An empty object
  // list already fails the first test.
  const GameManager* manager = nullptr;
  // The assignment in the condition leaves manager at the first match, or null when no object has
  // one. Objects are used without a test, so the list must hold no null entries.
  for (const GameObject* o : objects)
    if ((manager = o->GetComponent<GameManager>())) break;
  if (!manager)
    return SceneProblem{nullptr,
                        "a GameManager to run the level (a scene that is not a level to play on its own, such as a "
                        "map, says \"standalone\": false)",
                        "none"};
  // Looks on the manager's own object, as GameManager::OnCreate does, so a goal placed elsewhere
  // in the scene does not count. The problem carries the manager, the one object here that a
  // report can point to; the other two concern something absent and pass null.
  if (!manager->GetComponent<LevelGoal>())
    return SceneProblem{manager, "a level goal (LevelGoalScored, LevelGoalTimed or LevelGoalCollected) on the "
                                 "GameManager's object",
                        "none"};
  // One button may carry several bindings, so all of a button's are searched until one matches.
  // Returning nullopt means no problem was found. The comparison is by exact text.
  for (const GameObject* o : objects)
    if (const Button* button = o->GetComponent<Button>())
      for (const ActionBinding& binding : button->onClick)
        if (binding.action == "GameManager.BeginGame") return std::nullopt;  // The loader saw to its target.
  return SceneProblem{nullptr, "a control bound to GameManager.BeginGame", "none"};
}

}  // namespace

// Fields that a component finds for itself are not registered: GameManager's levelGoal and board,
// for example, are set in its OnCreate, and scene data has no need to name them.
void RegisterGameFlowTypes(TypeRegistry& types) {
  // A scene check judges the objects of a scene together, which no single type's field ranges
  // could do: manager, goal and button may be three different components on different objects.
  types.AddSceneCheck(CanBegin);
  types.Add<LevelButton>("LevelButton", "One level's button on the map, set up by the map; bind Play to its Button.",
                         [](TypeBuilder<LevelButton>& t) {
                           t.Field("numberText", &LevelButton::numberText, "Label with the level's number.");
                           t.Field("stars", &LevelButton::stars, "The star pictures, lit up to the best stars.");
                           t.Field("starLit", &LevelButton::starLit, "Picture of an earned star.");
                           t.Field("starUnlit", &LevelButton::starUnlit, "Picture of a star not yet earned.");
                           t.Field("lock", &LevelButton::lock, "Shown while the level is locked.");
                           t.Field("openColor", &LevelButton::openColor, "Tint of the button of an open level.");
                           t.Field("lockedColor", &LevelButton::lockedColor, "Tint of the button of a locked level.");
                           t.Field("wonColor", &LevelButton::wonColor, "Tint of the button of a level won.");
                           // An action is bound by type name, dot and action name, the form that
                           // CanBegin compares, so a button on the map would name
                           // "LevelButton.Play".
                           t.Action("Play", &LevelButton::Play);
                         });
  types.Add<LevelMap>("LevelMap", "The campaign's map: a button per level along a path that scrolls with a drag.",
                      [](TypeBuilder<LevelMap>& t) {
                        t.Field("titleText", &LevelMap::titleText, "Label that shows the campaign's title.");
                        t.Field("noticeText", &LevelMap::noticeText,
                                "Label that says, on the first map after it happens, that progress cannot be kept "
                                "(its object is hidden otherwise); may be absent.");
                        t.Field("content", &LevelMap::content,
                                "Rectangle anchored at the top of its parent that holds the buttons and scrolls.");
                        t.Field("levelButton", &LevelMap::levelButton, "Template of a level's button (LevelButton).");
                        t.Field("pathPiece", &LevelMap::pathPiece,
                                "Template of a bar (with a RectTransform) drawn from each level to the next.");
                        t.Field("pathWidth", &LevelMap::pathWidth, "Thickness of the path in UI units.");
                        t.Field("columns", &LevelMap::columns, "Buttons in a row of the path.", {.min = 1, .max = 8});
                        t.Field("spacingX", &LevelMap::spacingX, "UI units between the buttons of a row.");
                        t.Field("spacingY", &LevelMap::spacingY, "UI units between rows.");
                        t.Field("margin", &LevelMap::margin, "UI units above the first row and below the last.");
                        // This value chooses between two layouts. With wave at 0, columns at 4 and
                        // ten levels, the rows hold 4, 4 and 2 buttons; with wave above 0 the same
                        // ten levels take nine steps of spacingY, so 1440 units at a spacing of
                        // 160.
                        t.Field("wave", &LevelMap::wave,
                                "Above 0: one level a step of spacingY, swinging this many UI units to each side "
                                "(columns and pathPiece are then unused); 0: rows of columns.",
                                {.min = 0, .max = 2000});
                        // With 8 here, the ninth level is at the same point of the swing as the
                        // first.
                        t.Field("waveLevels", &LevelMap::waveLevels, "Levels of one whole swing.", {.min = 1, .max = 100});
                        t.Field("pathDot", &LevelMap::pathDot,
                                "Template of a dot (with a RectTransform) laid along a winding path.");
                        // Just the lower bound is given, and max keeps its default. Zero is
                        // outside the range, since dots with no distance between them would never
                        // get along a path.
                        t.Field("dotSpacing", &LevelMap::dotSpacing, "UI units between the dots.", {.min = 1});
                        t.Field("chapterBackdrop", &LevelMap::chapterBackdrop,
                                "Template of an Image stretched under each chapter's stretch of the path.");
                        // Indexed by chapter from 0, like ChapterLook::backgrounds, so a chapter
                        // inserted in the campaign list shifts the later entries of both lists.
                        t.Field("chapterBackdrops", &LevelMap::chapterBackdrops,
                                "Entry i: the picture of chapter i (the campaign list's chapters).");
                        t.Field("chapterBanner", &LevelMap::chapterBanner,
                                "Template whose first label shows each chapter's title at its top.");
                        t.Field("nextMarker", &LevelMap::nextMarker,
                                "Template placed on the next level to play; the map opens scrolled to it.");
                        t.Field("starsText", &LevelMap::starsText, "Label of the stars gathered (\"17/60\").");
                        t.Field("editorControl", &LevelMap::editorControl,
                                "The control that opens the level editor, shown only where the program offers one (the browser).");
                        t.Action("OpenEditor", &LevelMap::OpenEditor);
                      });
  types.Add<ChapterLook>(
      "ChapterLook",
      "The background of a campaign level's chapter (the campaign list's chapters); a level played alone keeps "
      "the layout's own.",
      [](TypeBuilder<ChapterLook>& t) {
        // The first chapter's picture is entry 0. ChapterLook::OnCreate checks both the length and
        // the entry, so a missing picture leaves the camera as it was.
        t.Field("backgrounds", &ChapterLook::backgrounds, "Entry i: the camera's background picture in chapter i.");
      });
  // The three variants below take these fields over through Base, so a change of name or range
  // here reaches the data of them all.
  types.Add<LevelGoal>("LevelGoal", "What a level asks of the player (use one of its variants).",
                       [](TypeBuilder<LevelGoal>& t) {
                         // Progress rather than a setting: GameManager::ScorePoints has it brought
                         // up to date as points come in, and the result and the campaign's record
                         // read it at the end.
                         t.Field("scoreStars", &LevelGoal::scoreStars, "Score goals reached so far.");
                         // GameManager relies on the order, taking front() as the score that wins
                         // and back() as the top goal. For 1000, 2500, 4000 the opening window
                         // shows 1000 if opensWithScoreToWin is set and 4000 if not; an empty list
                         // shows 0.
                         t.Field("scoreGoals", &LevelGoal::scoreGoals,
                                 "Score goals in rising order: the first wins, the last is the top goal.",
                                 {.min = 0, .max = 100000000});
                         // Both the setting and the running count: GameManager::UpdateMoves lowers
                         // this same field during play.
                         t.Field("movesLeft", &LevelGoal::movesLeft, "Moves left in a level counted by moves.",
                                 {.min = 0, .max = 10000});
                         t.Field("timeLeft", &LevelGoal::timeLeft, "Seconds left in a level counted by time.",
                                 {.min = 0, .max = 86400});
                         // Decides which half of GameManager applies. Moves brings the count in
                         // UpdateMoves and the finale; Timer brings the countdown and the seconds
                         // of time bonuses.
                         t.Field("levelCounter", &LevelGoal::levelCounter,
                                 "What limits the level, Timer or Moves; the scored and timed goals set it "
                                 "themselves.");
                       });
  types.Add<LevelGoalScored>("LevelGoalScored", "Reach the score goals within a number of moves.",
                             [](TypeBuilder<LevelGoalScored>& t) { t.template Base<LevelGoal>(); });
  types.Add<LevelGoalTimed>("LevelGoalTimed", "Reach the score goals within a number of seconds.",
                            [](TypeBuilder<LevelGoalTimed>& t) { t.template Base<LevelGoal>(); });
  types.Add<LevelGoalCollected>(
      "LevelGoalCollected", "Collect the given pieces and reach the score goals, within moves or seconds.",
      [](TypeBuilder<LevelGoalCollected>& t) {
        t.template Base<LevelGoal>();
        // For goals of breakable tiles or cages, GameManager::SetUpBreakGoals may lower the number
        // asked for and fills in a missing picture from the board.
        t.Field("collectionGoals", &LevelGoalCollected::collectionGoals, "Objects carrying a CollectionGoal each.");
      });
  types.Add<CelebrationScreen>(
      "CelebrationScreen",
      "The campaign's celebration of a finished chapter and of the finished campaign (the scene named by the "
      "campaign list's \"celebration\"): its title, the chapter's name, the stars won in it.",
      [](TypeBuilder<CelebrationScreen>& t) {
        // CelebrationScreen tests each of these four references before using it, so a scene may
        // leave out what it does not show.
        t.Field("titleText", &CelebrationScreen::titleText, "\"chapter 2\\ncomplete!\" or \"campaign\\ncomplete!\".");
        t.Field("detailText", &CelebrationScreen::detailText, "The chapter's title, or a line on the whole campaign.");
        t.Field("starsText", &CelebrationScreen::starsText, "\"12 of 15 stars\".");
        t.Field("continueButton", &CelebrationScreen::continueButton,
                "Shown after a chapter, hidden once the campaign is complete.");
        t.Action("Continue", &CelebrationScreen::Continue);
        t.Action("OpenMap", &CelebrationScreen::OpenMap);
      });
  types.Add<LevelTip>(
      "LevelTip",
      "A first-time tip: a card and a hand showing a swap on the opening board, once per save in a campaign (every "
      "time for a level played alone), until the first touch. The swap's cells and the line it makes must be "
      "starting pieces. Off unless tip is given.",
      [](TypeBuilder<LevelTip>& t) {
        t.Field("tip", &LevelTip::tip, "The tip's name, which the save remembers (\"swap\", \"bombs\"); empty: no tip.");
        t.Field("text", &LevelTip::text, "What the card says.");
        // The four numbers describe one swap: from 2, 3 to 3, 3 the hand drags along row 3 by one
        // column. Cells count from 0, so 63 is the last of 64.
        t.Field("fromX", &LevelTip::fromX, "Column of the piece the hand drags.", {.min = 0, .max = 63});
        t.Field("fromY", &LevelTip::fromY, "Row of the piece the hand drags.", {.min = 0, .max = 63});
        t.Field("toX", &LevelTip::toX, "Column the hand drags it onto.", {.min = 0, .max = 63});
        t.Field("toY", &LevelTip::toY, "Row the hand drags it onto.", {.min = 0, .max = 63});
        t.Field("card", &LevelTip::card, "The card, shown with the tip.");
        t.Field("cardText", &LevelTip::cardText, "The card's label.");
        t.Field("hand", &LevelTip::hand, "The hand: an object in the board's world whose position is the fingertip.");
        t.Field("handMoveTime", &LevelTip::handMoveTime, "Seconds of the hand's drag.", {.min = 0.05, .max = 10});
      });
  types.Add<GameManager>("GameManager", "Runs the level; needs a level goal on the same object.",
                         [](TypeBuilder<GameManager>& t) {
                           // The flag alone is not enough: GameManager::ExecuteGameLoop also asks
                           // for a win, a level counted by moves, at least one move left and a
                           // board.
                           t.Field("finale", &GameManager::finale,
                                   "A level counted in moves and won with moves left ends in a finale: each move "
                                   "left turns a random piece into a line bomb that goes off, scoring as any clear, "
                                   "before the result; a tap plays the rest at once. Off: the result comes at once.");
                           // Spent twice for each bomb: at 0.25, eight moves left take 8 * 2 *
                           // 0.25 = 4 seconds of waiting, besides the wait for pieces to come to
                           // rest.
                           t.Field("finaleStepTime", &GameManager::finaleStepTime,
                                   "Seconds before and after each bomb of the finale goes off.", {.min = 0, .max = 5});
                           // CanBegin looks for "GameManager.BeginGame"; renaming the type or this
                           // action without changing that text would make it report level scenes
                           // that do have a start control.
                           t.Action("BeginGame", &GameManager::BeginGame);
                           // This and the next three are the ways out of the result window; each
                           // notes its choice and lets EndGameRoutine act on it.
                           t.Action("ReloadScene", &GameManager::ReloadScene);
                           t.Action("NextLevel", &GameManager::NextLevel);
                           t.Action("RetryLevel", &GameManager::RetryLevel);
                           t.Action("OpenMap", &GameManager::OpenMap);
                         });
}

}  // namespace m3
