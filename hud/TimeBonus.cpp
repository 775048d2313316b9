#include "hud/TimeBonus.h"

namespace m3 {

// Placeholders until the clock's bonus lands.
void TimeBonus::OnActivate() {}
void TimeBonus::SetActive(bool) {}
void TimeBonus::SetupMaterial(int, GameObject*) {}

}  // namespace m3
