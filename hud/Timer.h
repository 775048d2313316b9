#pragma once
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// The countdown clock of a timed level. It keeps no time of its own: the level
// goal tells it the seconds left after every tick and every time bonus.
class Timer : public Component {
 public:
  Ref<Text> timeLeftText;
  Ref<Image> clockImage;
  bool paused = false;
  int flashTimeLimit = 10;
  float flashInterval = 1.0f;
  AudioClipRef flashBeep;
  Color flashColor{1, 0, 0, 1};

  void InitTimer(int maxTimeValue);
  void UpdateTimer(int currentTime);
  void FadeOff();

 private:
  Routine FlashRoutine(Ref<Image> image, Color targetColor, float interval);
  int maxTime = 60;
  RoutineHandle flashRoutine;
};

}  // namespace m3
