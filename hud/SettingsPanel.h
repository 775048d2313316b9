#pragma once
// A window of the player's settings outside a level (on the map): it opens
// and closes over the scene without pausing it, and the back key closes it
// while it is open and is left to others otherwise.
#include "platform/core/Engine.h"
#include "platform/core/Events.h"

namespace m3 {

class SettingsPanel : public Component {
 public:
  Ref<GameObject> window;

  void OnActivate() override;
  // Bound to controls in scene data.
  void Open();
  void Close();
  bool isOpen() const { return window && window->activeSelf(); }

 private:
  Subscriptions heard_;
};

}  // namespace m3
