#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

// The pause menu: a window over the level with resume, restart, the way
// back to the map and the player's settings. It opens whenever the game pauses, whoever paused it
// (its own HUD control, the back key, the app going to the background), and
// only a resume closes it, so a player who comes back finds the game waiting.
// The window's tree is the engine's pause layer: the one part of the scene
// that takes input and moves while the game stands still.
class PauseMenu : public Component {
 public:
  Ref<GameObject> menuWindow;    // Shown while paused.
  Ref<Text> soundText;           // "sound on" or "sound off"; may be absent.
  Ref<Text> musicText;           // "music on" or "music off"; may be absent.
  Ref<Text> hapticsText;         // "vibration on" or "vibration off"; may be absent.
  Ref<GameObject> hapticsButton; // Hidden where the device cannot vibrate.

  ~PauseMenu() override;
  void OnActivate() override;

  // Bound to controls in scene data.
  void Pause();
  void Resume();
  void Restart();
  // Back to the campaign's map, the level given up; nothing outside a campaign.
  void OpenMap();
  void ToggleSound();
  void ToggleMusic();
  void ToggleHaptics();
  // The campaign's first-time tips show again, each once more.
  void ShowTipsAgain();
  Ref<Text> tipsText;            // "show tips again", then "tips will show"; may be absent.

  void OnPauseChanged(bool paused);
  // The back key (Escape, a phone's or the browser's back) opens the menu;
  // from the menu it goes on to the map, or closes the menu again where there
  // is no map (a level played alone).
  void OnBack(const BackPressed& pressed);

 private:
  void ShowSettings();
  Subscriptions heard_;
};

}  // namespace m3
