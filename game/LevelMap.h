#pragma once
// The map of the campaign: one button per level, laid along a winding path
// (left to right, then right to left on the next row), each showing the
// level's number, its best stars and a lock until the level before it is
// won. When the path is taller than the screen, a finger drag scrolls it.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Reflect.h"
#include "platform/core/Widgets.h"

namespace m3 {

class LevelMap;

// One level's button on the map; the map sets it up.
class LevelButton : public Component, public PointerHandler {
 public:
  Ref<Text> numberText;
  std::vector<Ref<Image>> stars;
  SpriteRef starLit;
  SpriteRef starUnlit;
  Ref<GameObject> lock;
  Color openColor{0.30f, 0.62f, 0.95f, 1};
  Color lockedColor{0.35f, 0.37f, 0.45f, 1};
  int level = 0;  // 0 for the first level.

  void Setup(LevelMap* map, int index, int earnedStars, bool isUnlocked);
  void Play();
  void OnPointerDown() override;
  bool isUnlocked() const { return isUnlocked_; }

 private:
  Ref<LevelMap> map_;
  bool isUnlocked_ = false;
};

class LevelMap : public Component {
 public:
  Ref<Text> titleText;
  // Shows, once a launch, that progress cannot be kept; hidden otherwise.
  // Its parent may be a bar that shows with it.
  Ref<Text> noticeText;
  Ref<RectTransform> content;  // Holds the buttons; scrolls inside its parent.
  Prefab levelButton;
  Prefab pathPiece;  // A bar (with a RectTransform) laid from each level to the next.
  float pathWidth = 18;
  int columns = 4;
  float spacingX = 230;
  float spacingY = 250;
  float margin = 60;  // Above the first row and below the last.
  // Shown only where the program offers the level editor (the browser).
  Ref<GameObject> editorControl;

  void OnActivate() override;
  void OpenEditor();
  // A press that turned into a drag does not play the level under it.
  bool WasDragged() const { return wasDragged_; }
  void ForgetDrag() { wasDragged_ = false; }
  // How far the path is scrolled, 0 at its top.
  float scroll() const { return scroll_; }
  float MaxScroll() const;

 private:
  Routine FollowDrag();
  void ApplyScroll();

  std::vector<Ref<LevelButton>> buttons_;
  float scroll_ = 0;
  float baseY_ = 0;
  bool wasDragged_ = false;
};

}  // namespace m3
