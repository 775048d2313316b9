/*
 * Turns the menu's controls and the back key into pause, scene and settings requests to the
 * engine. Pause and Resume don't touch the window: it follows PauseChanged through OnPauseChanged,
 * which also refreshes the labels. The toggles write the settings first and then redraw the labels
 * from what the services hold.
 */
#include "hud/PauseMenu.h"

#include "shared/GameEvents.h"

namespace m3 {

PauseMenu::~PauseMenu() {
  if (!owner()) return;
  // Clears the pause layer only while it is still this window, so a layer set since by another
  // component stays.
  if (menuWindow && engine().pauseLayer() == menuWindow.get()) engine().SetPauseLayer(nullptr);
}

void PauseMenu::OnActivate() {
  heard_.Add(engine().events().Subscribe<PauseChanged>([this](const PauseChanged& e) { OnPauseChanged(e.paused); }));
  heard_.Add(engine().events().Subscribe<BackPressed>([this](const BackPressed& e) { OnBack(e); }));
  engine().SetPauseLayer(menuWindow.get());
  // The event tells of changes only; this call brings the window in line with the state already in
  // force.
  OnPauseChanged(engine().paused());
}

void PauseMenu::Pause() { engine().SetPaused(true); }
void PauseMenu::Resume() { engine().SetPaused(false); }

// Starts the level afresh; the new scene begins unpaused.
void PauseMenu::Restart() { engine().scenes().Load(engine().scenes().active()); }

// Like a restart, the map begins unpaused.
void PauseMenu::OpenMap() {
  engine().events().Publish(MapAsked{});
}

void PauseMenu::ToggleSound() {
  // Works on a copy of the whole settings, so that flipping one switch hands the others back
  // unchanged.
  Settings s = engine().services().settings();
  s.sound = !s.sound;
  engine().services().SetSettings(s);
  ShowSettings();
}

void PauseMenu::ToggleMusic() {
  Settings s = engine().services().settings();
  s.music = !s.music;
  engine().services().SetSettings(s);
  ShowSettings();
}

void PauseMenu::ToggleHaptics() {
  Settings s = engine().services().settings();
  s.haptics = !s.haptics;
  engine().services().SetSettings(s);
  ShowSettings();
}

void PauseMenu::ShowTipsAgain() {
  engine().events().Publish(TipsReset{});
  // Stays until the next ShowSettings, on a toggle or the next pause, puts back "show tips again".
  if (tipsText) tipsText->SetText("tips will show");
}

void PauseMenu::OnPauseChanged(bool paused) {
  if (menuWindow) menuWindow->SetActive(paused);
  if (paused) ShowSettings();
}

void PauseMenu::OnBack(const BackPressed& pressed) {
  // One press gets one answer: a handler that finds it taken leaves it alone, and this one marks
  // it before acting.
  if (pressed.taken) return;
  pressed.taken = true;
  // Whether there is a map is judged by whether anything listens for MapAsked; without a listener
  // the second press resumes the level.
  if (!engine().paused())
    engine().SetPaused(true);
  else if (engine().events().Heard<MapAsked>())
    OpenMap();
  else
    engine().SetPaused(false);
}

void PauseMenu::ShowSettings() {
  const Settings& s = engine().services().settings();
  if (soundText) soundText->SetText(s.sound ? "sound on" : "sound off");
  if (musicText) musicText->SetText(s.music ? "music on" : "music off");
  if (hapticsText) hapticsText->SetText(s.haptics ? "vibration on" : "vibration off");
  if (hapticsButton) hapticsButton->SetActive(engine().services().hasHaptics());
  if (tipsText) tipsText->SetText("show tips again");
}

}  // namespace m3
