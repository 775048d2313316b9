/*
 * Closes the window on a back press and marks the press taken; one that is already taken leaves
 * the window as it is.
 */
#include "hud/SettingsPanel.h"

namespace m3 {

void SettingsPanel::OnActivate() {
  heard_.Add(engine().events().Subscribe<BackPressed>([this](const BackPressed& e) {
    if (e.taken || !isOpen()) return;
    e.taken = true;
    Close();
  }));
}

void SettingsPanel::Open() {
  if (window) window->SetActive(true);
}

void SettingsPanel::Close() {
  if (window) window->SetActive(false);
}

}  // namespace m3
