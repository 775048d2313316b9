#include "board/BoardTray.h"

#include "board/Board.h"
#include "platform/core/Widgets.h"

namespace m3 {

void BoardTray::OnActivate() {
  Board* board = GetComponent<Board>();
  if (!board || !trayPrefab || board->width < 1 || board->height < 1) return;
  const float w = static_cast<float>(board->width), h = static_cast<float>(board->height);
  GameObject* tray = engine().world().Instantiate(*trayPrefab, {(w - 1) * 0.5f, (h - 1) * 0.5f, 0}, &gameObject());
  for (SpriteRenderer* s : tray->GetActiveComponentsInChildren<SpriteRenderer>())
    s->scale = {s->scale.x * (w + 2 * margin), s->scale.y * (h + 2 * margin)};
  // The camera frames the board already, as it will once the board is built.
  board->SetupCamera();
}

}  // namespace m3
