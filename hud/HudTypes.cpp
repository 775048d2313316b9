/*
 * Describes the components of the heads-up display to the type registry, which the scene loader
 * works from. Each Add call gives a type its name and description, and its lambda then lists the
 * members: Field ties a name to a member pointer, Action ties a name to a method that a control
 * can be bound to. The quoted names are separate from the C++ ones, so renaming a member leaves
 * its quoted name as it was, while changing a quoted name changes what data has to spell. The
 * braces at the end of some fields give the range of values they accept.
 */
#include "shared/TypeRegistration.h"
#include "platform/core/ReflectCodecs.h"
#include "hud/CollectionGoalPanel.h"
#include "hud/MessageWindow.h"
#include "hud/PauseMenu.h"
#include "hud/RectXformMover.h"
#include "hud/ScoreManager.h"
#include "hud/ScoreMeter.h"
#include "hud/ScorePopups.h"
#include "hud/ScoreStar.h"
#include "hud/ScreenFader.h"
#include "hud/SettingToggle.h"
#include "hud/SettingsPanel.h"
#include "hud/Timer.h"
#include "hud/UIManager.h"

namespace m3 {

// RegisterAllTypes calls this after the engine, piece, board and effect types and before the game
// flow. The goal panel below refers to a CollectionGoal, which comes from the pieces.
void RegisterHudTypes(TypeRegistry& types) {
  types.Add<ScoreManager>("ScoreManager", "The level's score and its counting label.", [](TypeBuilder<ScoreManager>& t) {
    // The score and the label's value are two numbers that differ while a count-up runs. Code that
    // decides anything by the score should read this one, since counterValue may still be behind.
    t.Field("currentScore", &ScoreManager::currentScore, "The true score.");
    t.Field("counterValue", &ScoreManager::counterValue, "The value the label shows; trails the score while counting.");
    // A gain of 500 points at an increment of 5 takes 100 frames to count up, so the time depends
    // on the frame rate. Two count-ups running at once add 10 a frame between them. The range
    // gives a lower bound and leaves the upper one at its default.
    t.Field("increment", &ScoreManager::increment,
            "Points each running count-up adds per frame; below 1 the label would never catch up.", {.min = 1});
    t.Field("scoreText", &ScoreManager::scoreText, "Label that shows the score; may be absent.");
  });
  types.Add<RectXformMover>("RectXformMover", "Slides the UI rectangle on its object on and off the screen.",
                            [](TypeBuilder<RectXformMover>& t) {
                              t.Field("startPosition", &RectXformMover::startPosition,
                                      "Anchored position where a slide-in starts (depth 0).");
                              // Both slides share this position, so moving it changes where the
                              // panel comes to rest and where it leaves from. With startPosition
                              // and endPosition on opposite sides, the panel comes in at one edge
                              // and goes out at the other.
                              t.Field("onscreenPosition", &RectXformMover::onscreenPosition,
                                      "Where a slide-in ends and a slide-out starts.");
                              t.Field("endPosition", &RectXformMover::endPosition, "Where a slide-out ends.");
                              t.Field("timeToMove", &RectXformMover::timeToMove, "Seconds of one slide.");
                              // Sliding off is the one movement offered to controls by name; a
                              // slide-in has to be started from code.
                              t.Action("MoveOff", &RectXformMover::MoveOff);
                            });
  types.Add<PauseMenu>(
      "PauseMenu",
      "The pause menu: opens whenever the game pauses (its control, the back key, the app leaving the screen) and "
      "holds the player's settings. Without one, the back key quits and the game resumes by itself on return.",
      [](TypeBuilder<PauseMenu>& t) {
        // The controls for resuming, restarting and the settings belong inside this window, or
        // they would get no input while the game is paused. The control bound to Pause belongs
        // outside it, as it is used before the window shows.
        t.Field("menuWindow", &PauseMenu::menuWindow,
                "The window shown while paused; the only part of the scene that takes input then.");
        t.Field("soundText", &PauseMenu::soundText, "Label of the sound control (\"sound on\", \"sound off\").");
        t.Field("musicText", &PauseMenu::musicText, "Label of the music control (\"music on\", \"music off\").");
        t.Field("hapticsText", &PauseMenu::hapticsText,
                "Label of the vibration control (\"vibration on\", \"vibration off\").");
        // This is the whole control, apart from its label in hapticsText, so hiding it leaves no
        // empty button behind.
        t.Field("hapticsButton", &PauseMenu::hapticsButton, "The vibration control, hidden where nothing vibrates.");
        t.Field("tipsText", &PauseMenu::tipsText,
                "Label of the control that shows the campaign's first-time tips again (\"show tips again\").");
        t.Action("Pause", &PauseMenu::Pause);
        t.Action("Resume", &PauseMenu::Resume);
        t.Action("Restart", &PauseMenu::Restart);
        t.Action("OpenMap", &PauseMenu::OpenMap);
        t.Action("ToggleSound", &PauseMenu::ToggleSound);
        t.Action("ToggleMusic", &PauseMenu::ToggleMusic);
        t.Action("ToggleHaptics", &PauseMenu::ToggleHaptics);
        t.Action("ShowTipsAgain", &PauseMenu::ShowTipsAgain);
      });
  // One window serves the opening, the win and the loss. The fields below hold the pictures and
  // controls of all three, and the window swaps them as the level moves on, so a field that is
  // unused in one message may be needed in the next.
  types.Add<MessageWindow>("MessageWindow", "The panel of the opening and result messages; needs a RectXformMover.",
                           [](TypeBuilder<MessageWindow>& t) {
                             t.Field("messageImage", &MessageWindow::messageImage, "The large picture.");
                             t.Field("messageText", &MessageWindow::messageText, "The message.");
                             t.Field("buttonText", &MessageWindow::buttonText, "The label of the window's button.");
                             t.Field("loseIcon", &MessageWindow::loseIcon, "Large picture of the lose message.");
                             t.Field("winIcon", &MessageWindow::winIcon, "Large picture of the win message.");
                             t.Field("goalIcon", &MessageWindow::goalIcon, "Large picture of the opening message.");
                             t.Field("goalCompleteIcon", &MessageWindow::goalCompleteIcon,
                                     "Goal picture of the win message.");
                             t.Field("goalFailedIcon", &MessageWindow::goalFailedIcon,
                                     "Goal picture of the lose message.");
                             t.Field("collectIcon", &MessageWindow::collectIcon, "Goal picture of a collection goal.");
                             t.Field("timerIcon", &MessageWindow::timerIcon, "Goal picture of a time goal.");
                             t.Field("movesIcon", &MessageWindow::movesIcon, "Goal picture of a moves goal.");
                             t.Field("goalImage", &MessageWindow::goalImage,
                                     "The goal picture, shown and hidden through its own object.");
                             t.Field("goalText", &MessageWindow::goalText, "The goal caption; its rectangle shifts.");
                             // This row is separate from the one UIManager holds for the display
                             // during play, so a goal can have a panel in each, and each panel
                             // keeps its own total.
                             t.Field("collectionGoalLayout", &MessageWindow::collectionGoalLayout,
                                     "The window's own row of collection goal panels.");
                             // The four controls from here on take turns. The opening uses this
                             // one, a win offers nextButton, a loss offers retryButton, and
                             // mapButton can stand beside either at the end of a campaign level.
                             t.Field("startButton", &MessageWindow::startButton,
                                     "The opening's control, hidden when the campaign's controls show.");
                             t.Field("nextButton", &MessageWindow::nextButton,
                                     "Shown after a win: plays the campaign's next level.");
                             t.Field("retryButton", &MessageWindow::retryButton,
                                     "Shown after a loss: plays the level again.");
                             t.Field("mapButton", &MessageWindow::mapButton,
                                     "Shown at the end of a campaign level: back to the map.");
                             // Binding these pictures is what switches the closing message to the
                             // result panel; left empty, the close keeps the goal caption. The lit
                             // and unlit pictures, the score line and the detail line below belong
                             // to that panel.
                             t.Field("resultStars", &MessageWindow::resultStars,
                                     "Star pictures of the result panel; with them the closing message shows "
                                     "stars, score and what was missed instead of the goal caption.");
                             t.Field("starLit", &MessageWindow::starLit, "Picture of an earned star.");
                             t.Field("starUnlit", &MessageWindow::starUnlit, "Picture of a star not earned.");
                             t.Field("scoreText", &MessageWindow::scoreText, "The result panel's score line.");
                             t.Field("detailText", &MessageWindow::detailText,
                                     "The result panel's line on what was missed.");
                             // With score goals of 1000, 2000 and 3000, the opening names 1000
                             // when this is on and 3000 when it is off.
                             t.Field("opensWithScoreToWin", &MessageWindow::opensWithScoreToWin,
                                     "The opening names the score that wins the level (the first score goal) "
                                     "instead of the top score goal.");
                             t.Field("goalLineText", &MessageWindow::goalLineText,
                                     "Shows the campaign's goal line of the level on the opening; hidden at the "
                                     "close and outside a campaign.");
                             // With a limit of 24, a line of 20 characters stays whole and one of
                             // 30 is split at a space. The limit decides when to break, not how
                             // long each half may be.
                             t.Field("goalLineCharacters", &MessageWindow::goalLineCharacters,
                                     "A goal line longer than this breaks in two at a space.", {.min = 1});
                             // The next two fields, the row's position and the text for the score,
                             // matter when this is on and the level has a collection goal.
                             t.Field("opensWithCollection", &MessageWindow::opensWithCollection,
                                     "The opening of a collection level leads with what must be collected (\"collect\" "
                                     "with the goal row under it) and names the score that must also be reached "
                                     "after it, in scoreToWinText; off, it leads with the score goal.");
                             // The same row is used again at the close, so the move has to be
                             // undone there; otherwise the closing message would show it at the
                             // opening's place.
                             t.Field("openingGoalRowPosition", &MessageWindow::openingGoalRowPosition,
                                     "Where the goal row goes on such an opening (anchored position); the close puts "
                                     "it back.");
                             t.Field("scoreToWinText", &MessageWindow::scoreToWinText,
                                     "Names the score a collection level must also reach, on such an opening; may be "
                                     "absent.");
                             t.Field("winMessage", &MessageWindow::winMessage,
                                     "The closing message's words after a win (\\n breaks the line).");
                             t.Field("loseMessage", &MessageWindow::loseMessage, "The same after a loss.");
                             // At 0.5 the third star comes in one second after the first. The
                             // upper bound of 5 keeps three stars within ten seconds of each
                             // other.
                             t.Field("starInterval", &MessageWindow::starInterval,
                                     "Seconds between the result's stars as they come in one by one after the "
                                     "window's slide, each playing its Tween; 0: all at once.",
                                     {.min = 0, .max = 5});
                             t.Field("starSound", &MessageWindow::starSound, "Sounds as each star comes in.");
                             t.Field("scoreCountTime", &MessageWindow::scoreCountTime,
                                     "Seconds the result's score takes to count up; 0: shown at once.",
                                     {.min = 0, .max = 10});
                           });
  types.Add<ScreenFader>("ScreenFader", "Fades the graphic on its object to solid or clear.",
                         [](TypeBuilder<ScreenFader>& t) {
                           t.Field("solidAlpha", &ScreenFader::solidAlpha, "Opacity of FadeOn.");
                           // Both opacities are end values that can be set freely, so "clear" need
                           // not mean 0: a value of 0.2 would leave a light tint after FadeOff.
                           t.Field("clearAlpha", &ScreenFader::clearAlpha, "Opacity of FadeOff.");
                           t.Field("delay", &ScreenFader::delay, "Seconds before each fade starts.");
                           // The delay comes on top of this: a delay of 1 and a fade of 2 end 3
                           // seconds after the call. Because the fade runs in real time, a paused
                           // or slowed game clock does not hold it up.
                           t.Field("timeToFade", &ScreenFader::timeToFade, "Seconds of each fade, in real time.");
                         });
  types.Add<ScoreStar>("ScoreStar", "A star marker of the score meter.", [](TypeBuilder<ScoreStar>& t) {
    t.Field("star", &ScoreStar::star, "The lit star picture, on an object of its own.");
    t.Field("starFX", &ScoreStar::starFX, "Effect played when the star lights (destroyImmediately off).");
    // Effect and sound start together and the picture follows, so a delay of 0.5 shows the lit
    // star half a second after its sound begins.
    t.Field("delay", &ScoreStar::delay, "Seconds from effect and sound to the star picture.");
    t.Field("starSound", &ScoreStar::starSound, "Sound played when the star lights.");
  });
  types.Add<ScoreMeter>("ScoreMeter", "Fills the slider on its object towards the top score goal.",
                        [](TypeBuilder<ScoreMeter>& t) {
                          // The order carries the meaning: slot 0 lights at the first score goal,
                          // so swapping two slots would light the wrong star.
                          t.Field("scoreStars", &ScoreMeter::scoreStars,
                                  "Slot i is the star of score goal i; anchor them at the slider's centre.");
                          // Goals of 1000, 1100 and 3000 would put the first two stars at about
                          // 0.33 and 0.37 of the bar. A gap of 0.1 spreads them, and the fill is
                          // bent to match, so the bar's length is then no longer the plain share
                          // of the top goal. At 0.5, three stars just fit, at 0, 0.5 and 1.
                          t.Field("minStarGap", &ScoreMeter::minStarGap,
                                  "Least distance between two stars as a share of the bar (0: each star at its "
                                  "goal); stars of closer goals move apart and the bar reaches each at its goal.",
                                  {.min = 0, .max = 0.5});
                        });
  types.Add<Timer>("Timer", "The countdown clock of a timed level.", [](TypeBuilder<Timer>& t) {
    t.Field("timeLeftText", &Timer::timeLeftText, "Label with the seconds left.");
    t.Field("clockImage", &Timer::clockImage, "Clock face, filled radially with the share of time left.");
    // The limit itself counts: at 10, the update with 10 seconds left flashes and the one with 11
    // does not.
    t.Field("flashTimeLimit", &Timer::flashTimeLimit, "Seconds left at or below which each update flashes and beeps.");
    t.Field("flashInterval", &Timer::flashInterval, "Seconds of one flash.");
    t.Field("flashBeep", &Timer::flashBeep, "Beep of each flash.");
    t.Field("flashColor", &Timer::flashColor, "Colour the clock flashes to.");
  });
  types.Add<CollectionGoalPanel>("CollectionGoalPanel", "Shows one collection goal's picture and number.",
                                 [](TypeBuilder<CollectionGoalPanel>& t) {
                                   // The panel sets itself up when it is activated and shows
                                   // nothing new if this is still empty then. Whoever binds the
                                   // goal later must call SetupPanel, as UpdatePanel refreshes the
                                   // number but not the picture.
                                   t.Field("collectionGoal", &CollectionGoalPanel::collectionGoal,
                                           "The goal shown; the layout binds it, or scene data does.");
                                   // This label and prefabImage are both required: with either one
                                   // missing, SetupPanel returns before it sets the picture or the
                                   // count.
                                   t.Field("numberLeftText", &CollectionGoalPanel::numberLeftText,
                                           "Label with the number still to collect.");
                                   t.Field("prefabImage", &CollectionGoalPanel::prefabImage,
                                           "Picture of the piece to collect.");
                                   // The total is taken from the goal at setup and is not a field
                                   // here, so a scene cannot set it.
                                   t.Field("showsCollected", &CollectionGoalPanel::showsCollected,
                                           "Shows how many of how many are collected (\"3/12\") instead of the "
                                           "number left.");
                                   // Its active state is set again at each count, on or off, so
                                   // whatever the scene gives it lasts until the first refresh.
                                   t.Field("doneMark", &CollectionGoalPanel::doneMark,
                                           "Shown once the goal is met; may be absent.");
                                 });
  types.Add<SettingToggle>(
      "SettingToggle",
      "A control for one of the player's settings, showing its state by icon (and label); bind Toggle to its "
      "Button. The vibration control hides itself where nothing vibrates.",
      [](TypeBuilder<SettingToggle>& t) {
        // Motion reads the other way round from a "reduce motion" option: the on icon and onText
        // stand for full motion.
        t.Field("setting", &SettingToggle::setting, "Sound, Music, Haptics or Motion (on: motion not reduced).");
        t.Field("icon", &SettingToggle::icon, "Image that shows the state.");
        t.Field("onSprite", &SettingToggle::onSprite, "Icon while the setting is on.");
        t.Field("offSprite", &SettingToggle::offSprite, "Icon while it is off.");
        t.Field("label", &SettingToggle::label, "Label that names the state; may be absent.");
        t.Field("onText", &SettingToggle::onText, "The label while on.");
        t.Field("offText", &SettingToggle::offText, "The label while off.");
        t.Action("Toggle", &SettingToggle::Toggle);
      });
  types.Add<SettingsPanel>("SettingsPanel",
                           "A window of the settings outside a level; the back key closes it while it is open.",
                           [](TypeBuilder<SettingsPanel>& t) {
                             t.Field("window", &SettingsPanel::window, "The window, shown while open.");
                             t.Action("Open", &SettingsPanel::Open);
                             t.Action("Close", &SettingsPanel::Close);
                           });
  types.Add<RowLayout>("RowLayout", "Sets its active children side by side, centred on itself.",
                       [](TypeBuilder<RowLayout>& t) {
                         // Spacing is measured between middles, so wide children overlap if it is
                         // less than their width. At 100, three active children sit at -100, 0 and
                         // 100, and two sit at -50 and 50.
                         t.Field("spacing", &RowLayout::spacing, "Canvas units from middle to middle.", {.min = 0});
                       });
  types.Add<ScorePopups>(
      "ScorePopups", "Floats the points of each clear up from where it happened, and praises long cascades.",
      [](TypeBuilder<ScorePopups>& t) {
        t.Field("popupPrefab", &ScorePopups::popupPrefab,
                "World object with a WorldText cloned at each clear, showing its points; may be absent.");
        // The index follows the order of MatchValue, so a full list has 12 entries, and a change
        // to that enum needs the same change here.
        t.Field("outlineColors", &ScorePopups::outlineColors,
                "Rim of the points in the colour of what was cleared: entry i for colour value i (Blue 0 ... "
                "Yellow 9, Wild 10, None 11).");
        t.Field("captionPrefab", &ScorePopups::captionPrefab,
                "World object with a WorldText shown over the board's middle for a long cascade; may be absent.");
        // With captionFrom at 3 and the words "Good", "Great" and "Super", a multiplier of 3 shows
        // "Good", 4 shows "Great", and 5 or more shows "Super".
        t.Field("captions", &ScorePopups::captions,
                "Words for multiplier captionFrom, the next one, ...; the last repeats.");
        // The lower bound of 2 keeps a clear with a multiplier of 1 from being praised.
        t.Field("captionFrom", &ScorePopups::captionFrom, "Multiplier of the first caption.", {.min = 2});
      });
  types.Add<UIManager>("UIManager", "Holds the heads-up display's elements for the game flow.",
                       [](TypeBuilder<UIManager>& t) {
                         t.Field("collectionGoalLayout", &UIManager::collectionGoalLayout,
                                 "The display's row of collection goal panels (with a RectTransform).");
                         // The row grows with the number of goals: at 120 units, three goals make
                         // it 360 wide.
                         t.Field("collectionGoalBaseWidth", &UIManager::collectionGoalBaseWidth,
                                 "Width per goal of that row, in UI units.", {.min = 0, .max = 2000});
                         t.Field("collectionGoalPanels", &UIManager::collectionGoalPanels,
                                 "For designers only; the layout finds the row's panels itself.");
                         t.Field("screenFader", &UIManager::screenFader, "The full-screen fader.");
                         t.Field("levelNameText", &UIManager::levelNameText, "Label with the level's name.");
                         t.Field("movesLeftText", &UIManager::movesLeftText, "Label with the moves left.");
                         t.Field("messageWindow", &UIManager::messageWindow, "The sliding message window.");
                         t.Field("scoreMeter", &UIManager::scoreMeter, "The score meter.");
                         // This group and the timer below stand for the two values of
                         // LevelCounter, so a level shows one of them and hides the other.
                         t.Field("movesCounter", &UIManager::movesCounter,
                                 "The moves display group, shown only in levels counted by moves.");
                         t.Field("timer", &UIManager::timer, "The clock, shown only in levels counted by time.");
                         t.Field("scoreGoalText", &UIManager::scoreGoalText,
                                 "Label with the score that wins the level (its first score goal); may be absent.");
                         // With 10 moves left, a swap that makes a line shows 9 at once when this
                         // is on; when off, the label stays at 10 until the cascades have ended.
                         // It changes the label alone, since the move itself counts at the end
                         // either way.
                         t.Field("showsMoveAtSwap", &UIManager::showsMoveAtSwap,
                                 "The moves label counts a swap as soon as it makes a line; off: once its "
                                 "resolution has ended, when the move counts.");
                       });
}

}  // namespace m3
