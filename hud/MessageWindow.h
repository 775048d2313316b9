#pragma once
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// The panel of the game's messages: the opening goal and the result. It keeps
// whatever was shown last; each Show call overwrites only what it touches.
class MessageWindow : public Component {
 public:
  Ref<Image> messageImage;
  Ref<Text> messageText;
  Ref<Text> buttonText;
  SpriteRef loseIcon;
  SpriteRef winIcon;
  SpriteRef goalIcon;
  SpriteRef goalCompleteIcon;
  SpriteRef goalFailedIcon;
  SpriteRef collectIcon;
  SpriteRef timerIcon;
  SpriteRef movesIcon;
  Ref<Image> goalImage;
  Ref<Text> goalText;
  Ref<GameObject> collectionGoalLayout;
  // The campaign's controls of the closing message; a window without them
  // keeps its one button for the result too.
  Ref<GameObject> startButton;
  Ref<GameObject> nextButton;
  Ref<GameObject> retryButton;
  Ref<GameObject> mapButton;
  // The result panel of the campaign's closing message: the stars earned,
  // the score and, after a loss, what was missed. A window without stars
  // shows the result in its goal caption instead.
  std::vector<Ref<Image>> resultStars;
  SpriteRef starLit;
  SpriteRef starUnlit;
  Ref<Text> scoreText;
  Ref<Text> detailText;
  // A campaign's opening names the score that wins the level (the first
  // score goal), as its goal line on the map does; the stars for more show
  // on the score meter. Off, the opening names the top goal.
  bool opensWithScoreToWin = false;
  // The campaign's goal line of the level ("Bring 2 coins down to the
  // bottom row in 25 moves"), shown on the opening only.
  Ref<Text> goalLineText;
  int goalLineCharacters = 28;  // Longer lines break in two at a space.
  // A campaign's opening of a collection level leads with what must be
  // collected: the headline says "collect" over the collect icon, with the
  // window's goal row moved under it (to openingGoalRowPosition), and the
  // score that must also be reached follows in scoreToWinText. Off, the
  // opening leads with the score goal, as the game's rules have it.
  bool opensWithCollection = false;
  Vec2 openingGoalRowPosition;
  Ref<Text> scoreToWinText;
  // The words of the closing message ("\n" breaks the line).
  std::string winMessage = "level\ncomplete";
  std::string loseMessage = "level\nfailed";
  // A won level celebrates in the result panel: the stars come in one by one,
  // starInterval seconds apart after the window's slide (each star's own
  // tween plays and starSound sounds), while the score counts up over
  // scoreCountTime seconds. 0: all at once.
  float starInterval = 0;
  AudioClipRef starSound;
  float scoreCountTime = 0;

  void ShowMessage(const SpriteRef& sprite = nullptr, const std::string& message = "",
                   const std::string& buttonMessage = "start");
  void ShowScoreMessage(int scoreGoal);
  void ShowWinMessage();
  void ShowLoseMessage();
  void ShowGoal(const std::string& caption = "", const SpriteRef& icon = nullptr);
  void ShowGoalCaption(const std::string& caption = "", int offsetX = 0, int offsetY = 0);
  void ShowGoalImage(const SpriteRef& icon = nullptr);
  void ShowTimedGoal(int time);
  void ShowMovesGoal(int moves);
  void ShowCollectionGoal(bool state = true);
  // The opening of a collection level as opensWithCollection has it; the
  // limit's icon goes back beside the moves or the time.
  void ShowCollectionOpening(int scoreToWin, const SpriteRef& limitIcon);
  // Shows the goal line, or hides it when empty.
  void ShowGoalLine(const std::string& line);
  // The closing message's controls: "next" after a win, "retry" after a
  // loss, and "map" when there is a map to go back to. Answers false when
  // the window has none of them.
  bool ShowFlowControls(bool isWinner, bool hasMap);
  bool HasResultPanel() const { return !resultStars.empty(); }
  // Fills the result panel and hides the goal caption and picture; `detail`
  // says what was missed (empty after a win). Shows the window's row of
  // collection goals when asked (the goals still to collect).
  void ShowResult(int stars, int score, const std::string& detail, bool showGoalRow);

 private:
  bool isRowMoved_ = false;
  Vec2 rowHome_;  // Where the scene has the goal row.
  Routine CelebrateRoutine(int stars, int score);
  // Where the closing controls stand when more than one shows; a lone one
  // moves to the middle.
  std::vector<float> controlX_;
};

}  // namespace m3
