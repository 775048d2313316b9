#pragma once
// The map of the campaign: one button per level, laid along a winding path
// (left to right, then right to left on the next row; or one level a step,
// swinging from side to side), each showing the level's number, its best
// stars and a lock until the level before it is won. Each chapter may lie on
// a picture of its own, under its title; the next level to play is marked,
// and the map opens scrolled to it. A finger drag scrolls the path.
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
  Color wonColor{0.30f, 0.62f, 0.95f, 1};
  int level = 0;  // 0 for the first level.

  void Setup(LevelMap* map, int index, int earnedStars, bool isUnlocked, bool isWon = false);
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
  // Above 0: one level a step of spacingY, swinging this many UI units to
  // each side and back every waveLevels levels, with a dot of the path every
  // dotSpacing units between them.
  float wave = 0;
  int waveLevels = 6;
  Prefab pathDot;
  float dotSpacing = 48;
  // Under each chapter's stretch of the path: a picture (the chapter's
  // entry of chapterBackdrops, on a clone of chapterBackdrop, an Image that
  // covers its rectangle), and at its top the chapter's title (on the first
  // label of a clone of chapterBanner). May be absent.
  Prefab chapterBackdrop;
  std::vector<SpriteRef> chapterBackdrops;
  Prefab chapterBanner;
  // Placed on the next level to play (the first open one not yet won).
  Prefab nextMarker;
  // Shows the stars gathered over the stars there are ("17/60").
  Ref<Text> starsText;
  // Shown only where the program offers the level editor (the browser); in a
  // RowLayout, the row closes up without it.
  Ref<GameObject> editorControl;

  void OnActivate() override;
  void OpenEditor();
  // A press that turned into a drag does not play the level under it.
  bool WasDragged() const { return wasDragged_; }
  void ForgetDrag() { wasDragged_ = false; }
  // How far the path is scrolled, 0 at its top.
  float scroll() const { return scroll_; }
  float MaxScroll() const;
  // The next level to play (0 the first), or -1 when every level is won.
  int NextLevel() const { return next_; }

 private:
  Routine FollowDrag();
  void ApplyScroll();

  std::vector<Ref<LevelButton>> buttons_;
  float scroll_ = 0;
  float baseY_ = 0;
  bool wasDragged_ = false;
  int next_ = -1;
};

}  // namespace m3
