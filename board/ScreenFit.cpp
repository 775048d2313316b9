/*
 * Turns the safe area, less the strips that active widgets take, into an orthographic size and a
 * camera position that frame the board. Activation looks up the board before the first fit,
 * because fitting without one changes nothing. Each screen change repeats the whole calculation
 * from current values.
 */
#include "board/ScreenFit.h"

#include <algorithm>

#include "board/Board.h"

namespace m3 {

void ScreenFit::OnActivate() {
  board_ = GetComponent<Board>();
  subscriptions_.Add(engine().events().Subscribe<ScreenChanged>([this](const ScreenChanged&) { Fit(); }));
  Fit();
}

Rect ScreenFit::FreeArea() const {
  const Engine& e = engine();
  const SafeArea& safe = e.safeArea();
  float left = safe.left, top = safe.top;
  float right = static_cast<float>(e.screenWidth()) - safe.right;
  float bottom = static_cast<float>(e.screenHeight()) - safe.bottom;
  const bool wide = e.landscape();
  for (const Ref<RectTransform>& clear : keepClearOf) {
    if (!clear || !clear->gameObject().activeInHierarchy()) continue;
    const Rect r = clear->ScreenRect();
    if (r.w <= 0 || r.h <= 0) continue;
    if (wide) {
      // The midpoint is that of the area still free, so it moves as widgets are taken and their
      // order can decide a side. With 0 to 1000 free, a widget spanning 0 to 200 has its centre
      // below 500, so left becomes 200.
      if (r.x + r.w * 0.5f < (left + right) * 0.5f)
        left = std::max(left, r.x + r.w);
      else
        right = std::min(right, r.x);
    } else {
      if (r.y + r.h * 0.5f < (top + bottom) * 0.5f)
        top = std::max(top, r.y + r.h);
      else
        bottom = std::min(bottom, r.y);
    }
  }
  return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

void ScreenFit::Fit() {
  Camera* camera = Camera::Main(engine());
  const Board* board = board_.get();
  if (!camera || !board || board->width <= 0 || board->height <= 0) return;
  const Rect free = FreeArea();
  const float across = static_cast<float>(board->width) + 2 * margin;
  const float down = static_cast<float>(board->height) + 2 * margin;
  // A screen with no room left still shows the board, however small.
  const float pixelsPerCell = std::max(1e-3f, std::min(free.w / across, free.h / down));
  const float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
  // Half the screen's height in cells: 1600 pixels at 100 per cell give 8.
  camera->orthographicSize = h * 0.5f / pixelsPerCell;
  // The board's centre goes to the free area's centre.
  const float cx = static_cast<float>(board->width - 1) * 0.5f, cy = static_cast<float>(board->height - 1) * 0.5f;
  const float z = camera->gameObject().position().z;
  // The board shifts opposite to the camera, hence the minus for x; screen y grows downwards and
  // world y upwards, so y takes a plus.
  camera->gameObject().SetPosition({cx - (free.x + free.w * 0.5f - w * 0.5f) / pixelsPerCell,
                                    cy + (free.y + free.h * 0.5f - h * 0.5f) / pixelsPerCell, z});
}

}  // namespace m3
