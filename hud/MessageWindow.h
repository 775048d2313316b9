#pragma once
#include <string>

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
};

}  // namespace m3
