#pragma once
// What a back end draws for one frame, flattened from the drawing models into
// coloured, textured triangles and text boxes in screen pixels (origin top
// left, y down), in the order to draw them. Back ends only execute the list,
// so every one of them shows the same picture and the rules of the picture
// live here, where tests can see them:
//
// - World first: sprite displays and particles of active objects, far to near
//   (higher z first), then by sortingOrder, then in hierarchy order. A sprite
//   is drawn as a square of one world unit centred on its object, so a piece
//   or a tile fills its cell whatever the size of its picture (stretched,
//   moved and turned as the sprite says). Particles draw on top of the
//   sprites at their depth and fade as they age; world labels over both.
//   The camera's background picture goes first, under everything, and a
//   camera shake moves the world but not the background.
// - Then each canvas, by sortingOrder, its tree in hierarchy order (parents
//   under children). Images are stretched to their rectangle; filled images
//   are cut horizontally, vertically or as a radial sweep; a slider draws its
//   fill rectangle as wide as its value. Particles of an emitter inside a
//   canvas draw there, centred on its rectangle, at the world camera's scale.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Widgets.h"

namespace m3 {

class Engine;

struct DrawVertex {
  float x = 0, y = 0;  // Screen pixels.
  Color color;
  float u = 0, v = 0;  // Texture coordinates, 0 to 1, v down.
  friend bool operator==(const DrawVertex&, const DrawVertex&) = default;
};

struct DrawCommand {
  enum class Kind { Triangles, Text };
  Kind kind = Kind::Triangles;
  // Picture path relative to the levels root; empty draws plain colour.
  std::string texture;
  // Triangles: vertices [first, first + count) of the list, three a triangle.
  uint32_t first = 0, count = 0;
  // Text: the label in its box (screen pixels), lines broken at "\n",
  // with a rim of outlinePixels around the letters, stretched by scale
  // about the box's centre.
  std::string text;
  float x = 0, y = 0, w = 0, h = 0;
  float fontPixels = 0;
  TextAlign align = TextAlign::Center;
  Color color;
  float outlinePixels = 0;
  Color outlineColor;
  float scaleX = 1, scaleY = 1;
  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// An unturned, unflipped picture (or plain rectangle) of one colour: a quad
// as the list lays out its six vertices (top left, top right, bottom right,
// top left, bottom right, bottom left), corners (x0, y0) and (x1, y1), its
// part of the picture from (u0, v0) to (u1, v1).
struct UprightQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Color color;
};
// Whether the six vertices from `v` are such a quad; fills `out` when they are.
bool AsUprightQuad(const DrawVertex* v, UprightQuad& out);

// A rectangle of the screen in pixels; empty when w or h is 0.
struct ScreenArea {
  float x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// What a back end that keeps its picture knows of how it draws, so that a
// change redraws no more than it must (DrawList::ChangedAreas).
struct RedrawRules {
  // The part of an upright quad inside an area is drawn exactly as that
  // part of it drawn whole (otherwise every picture an area touches is
  // taken in whole).
  bool uprightCutsCleanly = false;
  // The screen's pixels that drawing the upright quad `q` of the picture
  // `texture` paints opaque, so nothing drawn before shows there; empty when
  // it cannot say.
  std::function<ScreenArea(const std::string& texture, const UprightQuad& q)> opaqueCover;
};

// Each part of the screen a list's commands paint opaque, in the list's
// order, with the index of the command that paints it.
struct OpaqueCovers {
  std::vector<std::pair<size_t, ScreenArea>> covers;
  // What of `region` commands after the `command`th leave unpainted, as
  // rectangles; none when they paint it all.
  std::vector<ScreenArea> LeftAfter(size_t command, const ScreenArea& region) const;
  bool HideAfter(size_t command, const ScreenArea& region) const;
};

class DrawList {
 public:
  // Rebuilds the list from the engine's live scene at its current screen size.
  void Build(const Engine& engine);
  // Whether the two lists draw the same picture, so that a back end need not
  // draw again what is already on the screen.
  bool SamePicture(const DrawList& other) const {
    return background == other.background && commands == other.commands && vertices == other.vertices;
  }
  // The part of the screen where this list's picture may differ from the
  // other's: the bounds of every command that is not the same in both, at
  // the same place in the list, taken in both lists. Empty for the same
  // picture; the whole screen (w x h) when the background differs. Text may
  // reach past its box, so a changed label counts its whole row band; and
  // the area holds every picture that it touches whole.
  ScreenArea ChangedArea(const DrawList& other, float screenWidth, float screenHeight) const;
  // The same as up to `most` separate areas, so that changes far apart (two
  // glowing pieces in opposite corners) redraw only their own parts; areas
  // close together are joined. Empty for the same picture. The back end's
  // rules may say that upright pictures need not be taken in whole, and
  // which commands paint opaque: a change that later commands paint over
  // in both lists is not drawn again.
  std::vector<ScreenArea> ChangedAreas(const DrawList& other, float screenWidth, float screenHeight,
                                       size_t most = 8, const RedrawRules& rules = {}) const;
  // What the back end's rules say this list paints opaque.
  OpaqueCovers Covers(const RedrawRules& rules) const;
  // The screen's part a command may touch (text: the rows its letters may reach).
  ScreenArea CommandBounds(size_t command, float screenWidth) const;

  Color background{0, 0, 0, 1};
  std::vector<DrawCommand> commands;
  std::vector<DrawVertex> vertices;

 private:
  struct WorldItem {
    float z;
    int order;
    // 0 sprites, 1 particles, 2 labels: particles over sprites and labels
    // over both at equal depth, whatever their order.
    int layer;
    size_t sequence;
    const Component* item;
  };
  // The slot of the next command, reset: the one this list held there in
  // its last build when it has one, so that a picture's path or a label's
  // text copied into it reuses the string's storage.
  DrawCommand& NextCommand();
  void Quad(const std::string* texture, float x, float y, float w, float h, const Color& color, float u0 = 0,
            float v0 = 0, float u1 = 1, float v1 = 1);
  // A picture of w x h pixels centred on (cx, cy), turned by `degrees`
  // counter-clockwise, its frame kept `frame` pixels wide when `border` (a
  // share of the picture) is above 0.
  void Framed(const std::string* texture, float cx, float cy, float w, float h, float degrees, const Color& color,
              float border, float frame);
  void Label(const std::string& text, float x, float y, float w, float h, float fontPixels, TextAlign align,
             const Color& color, float outlinePixels, const Color& outlineColor, Vec2 scale);
  void Radial(const std::string* texture, float x, float y, float w, float h, const Color& color, float amount,
              FillOrigin origin, bool clockwise);
  void Particles(const ParticleEmitter& emitter, float cx, float cy, float originX, float originY, float scale);
  void BuildWorld(const Engine& engine);
  void CollectWorld(const GameObject& object, bool inCanvas);
  void BuildCanvas(const Canvas& canvas);
  // `s` is the canvas's scale; `parentRect` what the object's rectangle is
  // placed in (its RectTransform's ParentRect), none for the canvas's root.
  void BuildUiObject(const GameObject& object, const Canvas& canvas, float s, const Rect* parentRect);
  void DropHidden(float screenWidth);

  std::vector<WorldItem> world_;
  std::vector<std::pair<const Canvas*, size_t>> canvases_;
  size_t used_ = 0;                  // Commands made so far in this build.
  std::vector<DrawCommand> spare_;   // Slots past the last build's end.
  std::vector<std::pair<const RectTransform*, float>> sliderFills_;
  float pixelsPerUnit_ = 1;
  float screenHeight_ = 0;
};

}  // namespace m3
