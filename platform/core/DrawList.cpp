#include "platform/core/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>

#include "platform/core/Engine.h"

namespace m3 {

namespace {

const Camera* MainCamera(const Engine& engine) {
  if (GameObject* tagged = engine.world().FindWithTag("MainCamera"))
    if (auto* c = tagged->GetComponent<Camera>(); c && c->enabled) return c;
  return engine.world().FindObjectOfType<Camera>();
}

// Where a ray from the centre of a box at `angle` leaves it.
Vec2 BoxEdge(float hw, float hh, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float k = 1.0f / std::max(std::fabs(c) / hw, std::fabs(s) / hh);
  return {c * k, s * k};
}

// What a component's class is to the draw list, found once per class: one
// look per component in place of a cast for each thing it might be (most of
// them, a piece's logic or a tween, are none).
enum Role : uint8_t { kCanvas = 1, kSlider = 2, kSprite = 4, kParticles = 8, kWorldText = 16 };

uint8_t RolesOf(const Component* c) {
  struct Entry {
    const std::type_info* type = nullptr;
    uint8_t roles = 0;
  };
  constexpr size_t kSize = 128;
  static thread_local Entry table[kSize];
  static thread_local size_t count = 0;
  const std::type_info* key = &typeid(*c);
  size_t slot = (reinterpret_cast<uintptr_t>(key) >> 4) % kSize;
  for (size_t probe = 0; probe < kSize && table[slot].type; ++probe, slot = (slot + 1) % kSize)
    if (table[slot].type == key) return table[slot].roles;
  const auto roles = static_cast<uint8_t>(
      (ComponentCast<const Canvas>(c) ? kCanvas : 0) | (ComponentCast<const Slider>(c) ? kSlider : 0) |
      (ComponentCast<const SpriteRenderer>(c) ? kSprite : 0) | (ComponentCast<const ParticleEmitter>(c) ? kParticles : 0) |
      (ComponentCast<const WorldText>(c) ? kWorldText : 0));
  // Keep a quarter of the table free so that a miss ends soon.
  if (!table[slot].type && count < kSize * 3 / 4) {
    table[slot] = {key, roles};
    ++count;
  }
  return roles;
}

struct CoverCut {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The middle part of a picture that has the shape of a w x h box.
CoverCut Cover(const Sprite& picture, float w, float h) {
  CoverCut cut;
  if (picture.width <= 0 || picture.height <= 0 || w <= 0 || h <= 0) return cut;
  const float pictureAspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
  const float boxAspect = w / h;
  if (boxAspect < pictureAspect) {
    const float keep = boxAspect / pictureAspect;
    cut.u0 = (1 - keep) * 0.5f, cut.u1 = 1 - cut.u0;
  } else {
    const float keep = pictureAspect / boxAspect;
    cut.v0 = (1 - keep) * 0.5f, cut.v1 = 1 - cut.v0;
  }
  return cut;
}

float OriginAngle(FillOrigin origin) {
  switch (origin) {
    case FillOrigin::Right: return 0;
    case FillOrigin::Top: return kPi * 0.5f;
    case FillOrigin::Left: return kPi;
    case FillOrigin::Bottom: return kPi * 1.5f;
  }
  return kPi * 0.5f;
}

}  // namespace

bool AsUprightQuad(const DrawVertex* v, UprightQuad& out) {
  const DrawVertex &tl = v[0], &tr = v[1], &br = v[2], &bl = v[5];
  if (!(v[3] == tl) || !(v[4] == br)) return false;
  if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x || tr.x <= tl.x || bl.y <= tl.y) return false;
  if (tl.u != bl.u || tr.u != br.u || tl.v != tr.v || bl.v != br.v || tr.u <= tl.u || bl.v <= tl.v) return false;
  if (tl.color != tr.color || tl.color != br.color || tl.color != bl.color) return false;
  out = {tl.x, tl.y, br.x, br.y, tl.u, tl.v, br.u, br.v, tl.color};
  return true;
}

DrawCommand& DrawList::NextCommand() {
  if (used_ == commands.size()) {
    if (spare_.empty()) {
      commands.emplace_back();
    } else {
      commands.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
  }
  DrawCommand& cmd = commands[used_++];
  cmd.kind = DrawCommand::Kind::Triangles;
  cmd.texture.clear();
  cmd.first = cmd.count = 0;
  cmd.text.clear();
  cmd.x = cmd.y = cmd.w = cmd.h = 0;
  cmd.fontPixels = 0;
  cmd.align = TextAlign::Center;
  cmd.color = Color{};
  cmd.outlinePixels = 0;
  cmd.outlineColor = Color{};
  cmd.scaleX = cmd.scaleY = 1;
  return cmd;
}

void DrawList::Quad(const std::string* texture, float x, float y, float w, float h, const Color& color, float u0,
                    float v0, float u1, float v1) {
  if (w <= 0 || h <= 0 || color.a <= 0) return;
  const auto first = static_cast<uint32_t>(vertices.size());
  const DrawVertex tl{x, y, color, u0, v0}, tr{x + w, y, color, u1, v0}, bl{x, y + h, color, u0, v1},
      br{x + w, y + h, color, u1, v1};
  vertices.insert(vertices.end(), {tl, tr, br, tl, br, bl});
  DrawCommand& cmd = NextCommand();
  if (texture) cmd.texture = *texture;
  cmd.first = first;
  cmd.count = 6;
}

void DrawList::Framed(const std::string* texture, float cx, float cy, float w, float h, float degrees,
                      const Color& color, float border, float frame) {
  if (w <= 0 || h <= 0 || color.a <= 0) return;
  // Cuts along each axis: picture share and pixels from the left (top).
  float us[4] = {0, 1, 0, 0}, xs[4] = {0, w, 0, 0}, vs[4] = {0, 1, 0, 0}, ys[4] = {0, h, 0, 0};
  int nx = 1, ny = 1;
  if (border > 0 && frame > 0) {
    const float b = std::min(border, 0.5f), fx = std::min(frame, w * 0.5f), fy = std::min(frame, h * 0.5f);
    us[0] = 0, us[1] = b, us[2] = 1 - b, us[3] = 1;
    xs[0] = 0, xs[1] = fx, xs[2] = w - fx, xs[3] = w;
    vs[0] = 0, vs[1] = b, vs[2] = 1 - b, vs[3] = 1;
    ys[0] = 0, ys[1] = fy, ys[2] = h - fy, ys[3] = h;
    nx = ny = 3;
  }
  // Unturned, the cuts fall on whole pixels: pieces that meet between two
  // pixels leave a hairline gap in the software renderer.
  if (degrees == 0 && nx == 3) {
    const float left = std::round(cx - w * 0.5f), top = std::round(cy - h * 0.5f);
    for (float* cuts : {xs, ys}) {
      const float start = cuts == xs ? left : top, origin = cuts == xs ? cx - w * 0.5f : cy - h * 0.5f;
      for (int k = 0; k < 4; ++k) cuts[k] = std::round(origin + cuts[k]) - start;
    }
    cx = left + w * 0.5f, cy = top + h * 0.5f;
  }
  const float a = degrees * kPi / 180.0f, c = std::cos(a), sn = std::sin(a);
  // From the picture's top left, in pixels with y down, to the screen.
  auto at = [&](float px, float py, float u, float v) {
    const float lx = px - w * 0.5f, ly = h * 0.5f - py;  // y up about the centre
    return DrawVertex{cx + lx * c - ly * sn, cy - (lx * sn + ly * c), color, u, v};
  };
  // Inner pieces reach one pixel into their right and lower neighbours: the
  // software renderer leaves a row unpainted where two of them meet.
  auto reach = [](const float* cuts, const float* shares, int k, int count, float& to, float& share) {
    to = cuts[k + 1], share = shares[k + 1];
    if (k + 1 == count || cuts[k + 1] <= cuts[k]) return;
    share += (shares[k + 1] - shares[k]) / (cuts[k + 1] - cuts[k]);
    to += 1;
  };
  const auto first = static_cast<uint32_t>(vertices.size());
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      float x1, u1, y1, v1;
      reach(xs, us, i, nx, x1, u1);
      reach(ys, vs, j, ny, y1, v1);
      const DrawVertex tl = at(xs[i], ys[j], us[i], vs[j]), tr = at(x1, ys[j], u1, vs[j]), bl = at(xs[i], y1, us[i], v1),
                       br = at(x1, y1, u1, v1);
      vertices.insert(vertices.end(), {tl, tr, br, tl, br, bl});
    }
  if (vertices.size() == first) return;
  DrawCommand& cmd = NextCommand();
  if (texture) cmd.texture = *texture;
  cmd.first = first;
  cmd.count = static_cast<uint32_t>(vertices.size()) - first;
}

void DrawList::Label(const std::string& text, float x, float y, float w, float h, float fontPixels, TextAlign align,
                     const Color& color, float outlinePixels, const Color& outlineColor, Vec2 scale) {
  if (text.empty() || color.a <= 0 || scale.x <= 0 || scale.y <= 0) return;
  DrawCommand& cmd = NextCommand();
  cmd.kind = DrawCommand::Kind::Text;
  cmd.text = text;
  cmd.x = x, cmd.y = y, cmd.w = w, cmd.h = h;
  cmd.fontPixels = fontPixels;
  cmd.align = align;
  cmd.color = color;
  cmd.outlinePixels = outlinePixels;
  if (outlinePixels > 0) cmd.outlineColor = outlineColor;
  cmd.scaleX = scale.x, cmd.scaleY = scale.y;
}

// A fan from the centre through the box's edge, so that every part of the
// picture stays where it is and only the swept part shows.
void DrawList::Radial(const std::string* texture, float x, float y, float w, float h, const Color& color, float amount,
                      FillOrigin origin, bool clockwise) {
  amount = Clamp01(amount);
  if (amount <= 0 || w <= 0 || h <= 0 || color.a <= 0) return;
  const float hw = w * 0.5f, hh = h * 0.5f, cx = x + hw, cy = y + hh;
  // Angles count counter-clockwise with y up; the screen's y runs down.
  const float start = OriginAngle(origin);
  const float sweep = amount * 2 * kPi * (clockwise ? -1.0f : 1.0f);
  std::vector<float> angles{start};
  const float corner = std::atan2(hh, hw);
  const float corners[] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
  // Corners strictly inside the sweep, in sweep order.
  std::vector<float> inside;
  for (int turn = -1; turn <= 1; ++turn)
    for (float c : corners) {
      const float a = c + static_cast<float>(turn) * 2 * kPi;
      const float along = (a - start) / sweep;
      if (along > 0 && along < 1) inside.push_back(a);
    }
  std::sort(inside.begin(), inside.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
  angles.insert(angles.end(), inside.begin(), inside.end());
  angles.push_back(start + sweep);

  auto vertex = [&](float dx, float dy) {
    // dx, dy with y up from the centre.
    // Rounding may put a corner a hair outside the picture, which SDL
    // answers by drawing none of the batch.
    return DrawVertex{cx + dx, cy - dy, color, Clamp01((dx + hw) / w), Clamp01((hh - dy) / h)};
  };
  const auto first = static_cast<uint32_t>(vertices.size());
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    const Vec2 a = BoxEdge(hw, hh, angles[i]), b = BoxEdge(hw, hh, angles[i + 1]);
    vertices.push_back(vertex(0, 0));
    vertices.push_back(vertex(a.x, a.y));
    vertices.push_back(vertex(b.x, b.y));
  }
  DrawCommand& cmd = NextCommand();
  if (texture) cmd.texture = *texture;
  cmd.first = first;
  cmd.count = static_cast<uint32_t>(vertices.size()) - first;
}

void DrawList::Particles(const ParticleEmitter& emitter, float cx, float cy, float originX, float originY,
                         float scale) {
  const std::string* texture = emitter.material ? &emitter.material->path : nullptr;
  const float side = emitter.size * scale;
  for (const auto& p : emitter.particles()) {
    Color c = emitter.color;
    if (emitter.duration > 0) c.a *= 1.0f - Clamp01(p.age / emitter.duration);
    const float px = cx + (p.position.x - originX) * scale, py = cy - (p.position.y - originY) * scale;
    const float grown = emitter.duration > 0 && emitter.endSize != 1
                            ? side * (1 + (emitter.endSize - 1) * Clamp01(p.age / emitter.duration))
                            : side;
    Quad(texture, px - grown * 0.5f, py - grown * 0.5f, grown, grown, c);
  }
}

void DrawList::Build(const Engine& engine) {
  used_ = 0;
  vertices.clear();
  screenHeight_ = static_cast<float>(engine.screenHeight());
  const Camera* camera = MainCamera(engine);
  background = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  pixelsPerUnit_ = camera ? screenHeight_ * 0.5f / std::max(1e-6f, camera->orthographicSize) : 1.0f;
  if (camera && camera->backgroundSprite) {
    const Sprite& picture = *camera->backgroundSprite;
    const float sw = static_cast<float>(engine.screenWidth()), sh = screenHeight_;
    const CoverCut cut = Cover(picture, sw, sh);
    Quad(&picture.path, 0, 0, sw, sh, Color{}, cut.u0, cut.v0, cut.u1, cut.v1);
  }
  // One walk of the scene finds the world's pictures, the canvases and the
  // sliders' fills.
  world_.clear();
  canvases_.clear();
  sliderFills_.clear();
  for (GameObject* root : engine.world().roots()) CollectWorld(*root, false);
  if (camera) BuildWorld(engine);

  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
  for (auto& [canvas, index] : canvases_) BuildCanvas(*canvas);
  // The slots past this build's end wait for a longer one.
  while (commands.size() > used_) {
    spare_.push_back(std::move(commands.back()));
    commands.pop_back();
  }
  DropHidden(static_cast<float>(engine.screenWidth()));
}

// What lies under a plain opaque quad over the whole screen (a screen faded
// to solid) cannot be seen: it is left out, so that hidden things that move
// (pieces glowing under the fader) leave the picture the same, and nothing
// is drawn again.
void DrawList::DropHidden(float screenWidth) {
  for (size_t i = commands.size(); i-- > 1;) {
    const DrawCommand& c = commands[i];
    if (c.kind != DrawCommand::Kind::Triangles || !c.texture.empty() || c.count != 6) continue;
    bool covers = true;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (uint32_t v = c.first; v < c.first + c.count; ++v) {
      const DrawVertex& p = vertices[v];
      covers = covers && p.color.a >= 0.999f;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (!covers || x0 > 0 || y0 > 0 || x1 < screenWidth || y1 < screenHeight_) continue;
    const uint32_t offset = c.first;
    commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(i));
    vertices.erase(vertices.begin(), vertices.begin() + offset);
    for (DrawCommand& kept : commands)
      if (kept.kind == DrawCommand::Kind::Triangles) kept.first -= offset;
    return;
  }
}

void DrawList::CollectWorld(const GameObject& object, bool inCanvas) {
  if (!object.activeSelf() || object.isDestroying()) return;
  // The object's first canvas and first slider, enabled or not, as
  // GetComponent finds them.
  const Canvas* canvas = nullptr;
  const Slider* slider = nullptr;
  uint8_t any = 0;
  for (auto& c : object.components()) {
    const uint8_t roles = RolesOf(c.get());
    any |= roles;
    if (!canvas && (roles & kCanvas)) canvas = ComponentCast<const Canvas>(c.get());
    if (!slider && (roles & kSlider)) slider = ComponentCast<const Slider>(c.get());
  }
  if (canvas && canvas->enabled) canvases_.emplace_back(canvas, canvases_.size());
  if (slider && slider->enabled && slider->fillRect) sliderFills_.emplace_back(slider->fillRect.get(), slider->NormalizedValue());
  inCanvas = inCanvas || canvas != nullptr;
  if (any & (kSprite | kParticles | kWorldText))
    for (auto& c : object.components()) {
      if (!c->enabled) continue;
      const uint8_t roles = RolesOf(c.get());
      if (auto* s = roles & kSprite ? ComponentCast<const SpriteRenderer>(c.get()) : nullptr; s && s->sprite)
        world_.push_back({object.position().z, s->sortingOrder, 0, world_.size(), s});
      else if (auto* p = roles & kParticles ? ComponentCast<const ParticleEmitter>(c.get()) : nullptr;
               p && !inCanvas && !p->particles().empty())
        world_.push_back({object.position().z, 0, 1, world_.size(), p});
      else if (auto* t = roles & kWorldText ? ComponentCast<const WorldText>(c.get()) : nullptr;
               t && !inCanvas && !t->text.empty())
        world_.push_back({object.position().z, t->sortingOrder, 2, world_.size(), t});
    }
  for (size_t i = 0; i < object.children().size(); ++i) CollectWorld(*object.children()[i], inCanvas);
}

void DrawList::BuildWorld(const Engine& engine) {
  std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.z != b.z) return a.z > b.z;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
  const Camera* camera = MainCamera(engine);
  const Vec2 shake = camera->shakeOffset();
  const float ppu = pixelsPerUnit_;
  auto screenOf = [&](const Vec3& world, Vec2 offset) {
    const Vec2 at = camera->WorldToScreen(world);
    return Vec2{at.x + (offset.x + shake.x) * ppu, at.y - (offset.y + shake.y) * ppu};
  };
  for (const WorldItem& item : world_) {
    if (item.layer == 0) {
      auto* s = static_cast<const SpriteRenderer*>(item.item);
      const Vec2 at = screenOf(s->gameObject().position(), s->offset);
      const float side = ppu * s->size;
      const float w = side * s->scale.x, h = side * s->scale.y;
      if (s->rotation == 0 && s->sliceBorder <= 0)
        Quad(&s->sprite->path, at.x - w * 0.5f, at.y - h * 0.5f, w, h, s->color);
      else
        Framed(&s->sprite->path, at.x, at.y, w, h, s->rotation, s->color, s->sliceBorder, s->sliceWidth * ppu);
    } else if (item.layer == 1) {
      auto* p = static_cast<const ParticleEmitter*>(item.item);
      const Vec2 origin = screenOf({0, 0, 0}, {});
      Particles(*p, origin.x, origin.y, 0, 0, ppu);
    } else {
      // A box as wide as the screen, so that a label is never cut short.
      auto* t = static_cast<const WorldText*>(item.item);
      const Vec2 at = screenOf(t->gameObject().position(), t->offset);
      const float font = t->fontSize * ppu, sw = static_cast<float>(engine.screenWidth());
      Label(t->text, at.x - sw, at.y - font, sw * 2, font * 2, font, TextAlign::Center, t->color,
            t->outlineWidth * ppu, t->outlineColor, t->scale);
    }
  }
}

void DrawList::BuildCanvas(const Canvas& canvas) { BuildUiObject(canvas.gameObject(), canvas, canvas.Scale(), nullptr); }

void DrawList::BuildUiObject(const GameObject& object, const Canvas& canvas, float s, const Rect* parentRect) {
  if (!object.activeSelf() || object.isDestroying()) return;
  const bool isRoot = parentRect == nullptr;
  // A nested canvas draws in its own turn.
  if (!isRoot && object.GetComponent<Canvas>()) return;
  const RectTransform* rt = object.GetComponent<RectTransform>();
  Rect r = rt ? (isRoot ? rt->WorldRect() : rt->PlacedIn(*parentRect)) : canvas.CanvasRect();
  // What the children are placed in, as their ParentRect would find it: this
  // rectangle, the canvas's own at the root, else what this one is placed in.
  const Rect forChildren = rt ? r : isRoot ? canvas.CanvasRect() : *parentRect;
  for (auto& [fill, value] : sliderFills_)
    if (fill == rt) r.w *= value;
  const float bx = r.x * s, by = screenHeight_ - (r.y + r.h) * s, bw = r.w * s, bh = r.h * s;

  for (auto& c : object.components()) {
    if (!c->enabled) continue;
    // A graphic's own stretch and shift, about the middle of its rectangle.
    float x = bx, y = by, w = bw, h = bh;
    const auto* graphic = ComponentCast<const Graphic>(c.get());
    if (graphic && (graphic->scale != Vec2{1, 1} || graphic->offset != Vec2{})) {
      w = bw * graphic->scale.x, h = bh * graphic->scale.y;
      x = bx + (bw - w) * 0.5f + graphic->offset.x * s;
      y = by + (bh - h) * 0.5f - graphic->offset.y * s;
    }
    if (auto* text = ComponentCast<const Text>(c.get())) {
      // A label keeps its box (and its line breaks); only the letters grow.
      Label(text->text, bx + graphic->offset.x * s, by - graphic->offset.y * s, bw, bh,
            static_cast<float>(text->fontSize) * s, text->alignment, text->DrawnColor(), text->outlineWidth * s,
            text->outlineColor, text->scale);
    } else if (auto* image = ComponentCast<const Image>(c.get())) {
      const std::string* tex = image->sprite ? &image->sprite->path : nullptr;
      const Color color = image->DrawnColor();
      if (image->type == ImageType::Simple) {
        if (image->sliceBorder > 0) {
          Framed(tex, x + w * 0.5f, y + h * 0.5f, w, h, 0, color, image->sliceBorder, image->sliceWidth * s);
        } else if (image->cover && image->sprite) {
          const CoverCut cut = Cover(*image->sprite, w, h);
          Quad(tex, x, y, w, h, color, cut.u0, cut.v0, cut.u1, cut.v1);
        } else {
          Quad(tex, x, y, w, h, color);
        }
        continue;
      }
      const float f = Clamp01(image->fillAmount);
      switch (image->fillMethod) {
        case FillMethod::Horizontal:
          if (image->fillOrigin == FillOrigin::Right)
            Quad(tex, x + w * (1 - f), y, w * f, h, color, 1 - f, 0, 1, 1);
          else
            Quad(tex, x, y, w * f, h, color, 0, 0, f, 1);
          break;
        case FillMethod::Vertical:
          if (image->fillOrigin == FillOrigin::Top)
            Quad(tex, x, y, w, h * f, color, 0, 0, 1, f);
          else
            Quad(tex, x, y + h * (1 - f), w, h * f, color, 0, 1 - f, 1, 1);
          break;
        case FillMethod::Radial360:
          Radial(tex, x, y, w, h, color, f, image->fillOrigin, image->fillClockwise);
          break;
      }
    } else if (auto* g = ComponentCast<const Graphic>(c.get())) {
      Quad(nullptr, x, y, w, h, g->DrawnColor());
    } else if (auto* p = ComponentCast<const ParticleEmitter>(c.get())) {
      const Vec3 o = object.position();
      Particles(*p, bx + bw * 0.5f, by + bh * 0.5f, o.x, o.y, pixelsPerUnit_);
    }
  }
  for (size_t i = 0; i < object.children().size(); ++i) BuildUiObject(*object.children()[i], canvas, s, &forChildren);
}

namespace {

struct Bounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void Add(float ax0, float ay0, float ax1, float ay1) {
    if (!any) {
      x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
      any = true;
      return;
    }
    x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
  }
};

void AddCommand(const DrawList& list, const DrawCommand& cmd, float screenWidth, Bounds& b) {
  if (cmd.kind == DrawCommand::Kind::Text) {
    const float grow = std::max(1.0f, cmd.scaleY);
    const float half = (cmd.h * 0.5f + cmd.fontPixels + cmd.outlinePixels) * grow + 2, mid = cmd.y + cmd.h * 0.5f;
    b.Add(0, mid - half, screenWidth, mid + half);
    return;
  }
  for (uint32_t i = cmd.first; i < cmd.first + cmd.count && i < list.vertices.size(); ++i) {
    const DrawVertex& v = list.vertices[i];
    b.Add(v.x, v.y, v.x, v.y);
  }
}

bool SameCommand(const DrawList& a, const DrawCommand& ca, const DrawList& b, const DrawCommand& cb) {
  if (ca.kind != cb.kind || ca.texture != cb.texture || ca.count != cb.count || ca.text != cb.text || ca.x != cb.x ||
      ca.y != cb.y || ca.w != cb.w || ca.h != cb.h || ca.fontPixels != cb.fontPixels || ca.align != cb.align ||
      ca.color != cb.color || ca.outlinePixels != cb.outlinePixels || ca.outlineColor != cb.outlineColor ||
      ca.scaleX != cb.scaleX || ca.scaleY != cb.scaleY)
    return false;
  if (ca.first + ca.count > a.vertices.size() || cb.first + cb.count > b.vertices.size()) return false;
  return std::equal(a.vertices.begin() + ca.first, a.vertices.begin() + ca.first + ca.count,
                    b.vertices.begin() + cb.first);
}

}  // namespace

ScreenArea DrawList::ChangedArea(const DrawList& other, float screenWidth, float screenHeight) const {
  const std::vector<ScreenArea> areas = ChangedAreas(other, screenWidth, screenHeight, 1);
  return areas.empty() ? ScreenArea{} : areas.front();
}

namespace {

bool Touch(const Bounds& a, const Bounds& b, float gap) {
  return a.x1 + gap > b.x0 && b.x1 + gap > a.x0 && a.y1 + gap > b.y0 && b.y1 + gap > a.y0;
}

float Size(const Bounds& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

// The share of the screen past which a picture an area touches is cut
// rather than taken in whole.
constexpr float kLargestWholePicture = 1.0f / 16;

Bounds Joined(const Bounds& a, const Bounds& b) {
  Bounds j = a;
  j.Add(b.x0, b.y0, b.x1, b.y1);
  return j;
}

// Joins areas that touch (or nearly: two areas a few pixels apart cost less
// drawn as one) where the joined area is hardly larger than the two (two
// glows side by side diagonally would draw twice their size joined), then
// the pairs that grow least until at most `most` are left.
void Join(std::vector<Bounds>& areas, size_t most) {
  constexpr float kNear = 8, kSpare = 1024;
  // The same picture in both lists, or a second particle where the first is.
  auto inside = [](const Bounds& a, const Bounds& b) { return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1; };
  for (size_t i = 0; i < areas.size(); ++i)
    for (size_t j = 0; j < areas.size(); ++j)
      if (i != j && inside(areas[i], areas[j])) {
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i--));
        break;
      }
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < areas.size() && !joined; ++i)
      for (size_t j = i + 1; j < areas.size() && !joined; ++j)
        if (Touch(areas[i], areas[j], kNear) &&
            Size(Joined(areas[i], areas[j])) <= Size(areas[i]) + Size(areas[j]) + kSpare) {
          areas[i] = Joined(areas[i], areas[j]);
          areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
  }
  while (areas.size() > std::max<size_t>(1, most)) {
    size_t bi = 0, bj = 1;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < areas.size(); ++i)
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const float grows = Size(Joined(areas[i], areas[j])) - Size(areas[i]) - Size(areas[j]);
        if (grows < best) best = grows, bi = i, bj = j;
      }
    areas[bi] = Joined(areas[bi], areas[bj]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

}  // namespace

std::vector<ScreenArea> DrawList::ChangedAreas(const DrawList& other, float screenWidth, float screenHeight,
                                               size_t most, const RedrawRules& rules) const {
  if (!(background == other.background)) return {{0, 0, screenWidth, screenHeight}};
  std::vector<Bounds> areas;
  const OpaqueCovers mineCovers = Covers(rules), theirCovers = other.Covers(rules);
  auto changed = [&](const DrawList& list, size_t i) {
    Bounds b;
    AddCommand(list, list.commands[i], screenWidth, b);
    if (!b.any) return;
    // What later commands of its own list paint over is not seen there,
    // before the change or after it.
    const OpaqueCovers& covers = &list == this ? mineCovers : theirCovers;
    for (const ScreenArea& a : covers.LeftAfter(i, {b.x0 - 1, b.y0 - 1, b.x1 - b.x0 + 2, b.y1 - b.y0 + 2})) {
      Bounds left;
      left.Add(a.x, a.y, a.x + a.w, a.y + a.h);
      areas.push_back(left);
    }
  };
  // The two lists walked in step, equal commands paired in order: a pixel
  // outside every unpaired command is drawn by the same commands in the same
  // order in both. A command that comes or goes (a glow's second particle,
  // a particle faded out) shifts the rest of the list, so a pair that
  // differs looks a little ahead in either list for where they meet again.
  constexpr size_t kLookAhead = 16;
  const size_t n = commands.size(), m = other.commands.size();
  size_t i = 0, j = 0;
  auto same = [&](size_t a, size_t b) { return SameCommand(*this, commands[a], other, other.commands[b]); };
  while (i < n && j < m) {
    if (same(i, j)) {
      ++i, ++j;
      continue;
    }
    size_t skipMine = 0, skipTheirs = 0;
    for (size_t k = 1; k <= kLookAhead && !skipMine && !skipTheirs; ++k) {
      if (i + k < n && same(i + k, j)) skipMine = k;
      else if (j + k < m && same(i, j + k)) skipTheirs = k;
    }
    if (!skipMine && !skipTheirs) skipMine = skipTheirs = 1;
    for (size_t k = 0; k < skipMine; ++k) changed(*this, i++);
    for (size_t k = 0; k < skipTheirs; ++k) changed(other, j++);
  }
  for (; i < n; ++i) changed(*this, i);
  for (; j < m; ++j) changed(other, j);
  if (areas.empty()) return {};
  // Past a few dozen changes (a cascade), one area for all of them.
  if (areas.size() > 8 * std::max<size_t>(1, most)) Join(areas, 1);
  // A scaled picture cut by the edge of an area would be sampled from
  // another starting point than when drawn whole, and could differ from its
  // other part by a shade: each area grows until it holds every picture it
  // touches. Plain colour and text cut cleanly. A picture over a large part
  // of the screen (the tray under the board, a background, a panel) is cut
  // all the same: taken in whole, it would turn every glow's step into a
  // redraw of most of the screen, and what a cut shifts is a shade of its
  // smooth inside, which the pieces over it mostly hide.
  const float largest = kLargestWholePicture * screenWidth * screenHeight;
  auto cutsCleanly = [&](const DrawCommand& cmd) {
    if (!rules.uprightCutsCleanly || cmd.count % 6 != 0 || cmd.first + cmd.count > vertices.size()) return false;
    UprightQuad q;
    for (uint32_t v = cmd.first; v < cmd.first + cmd.count; v += 6)
      if (!AsUprightQuad(&vertices[v], q)) return false;
    return true;
  };
  std::vector<Bounds> pictures;
  for (const DrawCommand& cmd : commands) {
    if (cmd.kind != DrawCommand::Kind::Triangles || cmd.texture.empty() || cmd.count == 0 || cutsCleanly(cmd)) continue;
    Bounds c;
    AddCommand(*this, cmd, screenWidth, c);
    if (Size(c) <= largest) pictures.push_back(c);
  }
  for (bool grew = true; grew;) {
    Join(areas, most);
    grew = false;
    for (Bounds& b : areas)
      for (const Bounds& c : pictures) {
        const bool touches = c.x1 > b.x0 && c.x0 < b.x1 && c.y1 > b.y0 && c.y0 < b.y1;
        const bool inside = c.x0 >= b.x0 && c.x1 <= b.x1 && c.y0 >= b.y0 && c.y1 <= b.y1;
        if (touches && !inside) {
          b.Add(c.x0, c.y0, c.x1, c.y1);
          grew = true;
        }
      }
  }
  // Whole pixels, one more on each side for the smoothing of scaled pictures.
  std::vector<ScreenArea> out;
  for (const Bounds& b : areas) {
    const float x0 = std::max(0.0f, std::floor(b.x0) - 1), y0 = std::max(0.0f, std::floor(b.y0) - 1);
    const float x1 = std::min(screenWidth, std::ceil(b.x1) + 1), y1 = std::min(screenHeight, std::ceil(b.y1) + 1);
    if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  return out;
}

OpaqueCovers DrawList::Covers(const RedrawRules& rules) const {
  OpaqueCovers out;
  if (!rules.opaqueCover) return out;
  for (size_t c = 0; c < commands.size(); ++c) {
    const DrawCommand& cmd = commands[c];
    if (cmd.kind != DrawCommand::Kind::Triangles || cmd.texture.empty() || cmd.count % 6 != 0 ||
        cmd.first + cmd.count > vertices.size())
      continue;
    UprightQuad q;
    for (uint32_t i = cmd.first; i < cmd.first + cmd.count; i += 6)
      if (AsUprightQuad(&vertices[i], q))
        if (const ScreenArea a = rules.opaqueCover(cmd.texture, q); !a.empty()) out.covers.push_back({c, a});
  }
  return out;
}

bool OpaqueCovers::HideAfter(size_t command, const ScreenArea& region) const {
  if (region.empty()) return true;
  // Most regions meet no cover, or lie inside one: no rectangles to cut.
  auto first = std::upper_bound(covers.begin(), covers.end(), command,
                                [](size_t c, const std::pair<size_t, ScreenArea>& e) { return c < e.first; });
  int meeting = 0;
  for (auto it = first; it != covers.end(); ++it) {
    const ScreenArea& c = it->second;
    if (c.x <= region.x && c.y <= region.y && c.x + c.w >= region.x + region.w && c.y + c.h >= region.y + region.h)
      return true;
    meeting += c.x < region.x + region.w && region.x < c.x + c.w && c.y < region.y + region.h && region.y < c.y + c.h;
  }
  return meeting > 1 && LeftAfter(command, region).empty();
}

std::vector<ScreenArea> OpaqueCovers::LeftAfter(size_t command, const ScreenArea& region) const {
  if (region.empty()) return {};
  auto first = std::upper_bound(covers.begin(), covers.end(), command,
                                [](size_t c, const std::pair<size_t, ScreenArea>& e) { return c < e.first; });
  for (auto it = first; it != covers.end(); ++it) {
    const ScreenArea& c = it->second;
    if (c.x <= region.x && c.y <= region.y && c.x + c.w >= region.x + region.w && c.y + c.h >= region.y + region.h)
      return {};
  }
  // What is still uncovered, as rectangles: each cover cuts the ones it
  // overlaps into at most four.
  std::vector<ScreenArea> open{region}, next;
  for (auto it = first; it != covers.end() && !open.empty(); ++it) {
    const ScreenArea& c = it->second;
    next.clear();
    for (const ScreenArea& r : open) {
      const float cx0 = std::max(r.x, c.x), cy0 = std::max(r.y, c.y);
      const float cx1 = std::min(r.x + r.w, c.x + c.w), cy1 = std::min(r.y + r.h, c.y + c.h);
      if (cx1 <= cx0 || cy1 <= cy0) {
        next.push_back(r);
        continue;
      }
      if (cy0 > r.y) next.push_back({r.x, r.y, r.w, cy0 - r.y});
      if (r.y + r.h > cy1) next.push_back({r.x, cy1, r.w, r.y + r.h - cy1});
      if (cx0 > r.x) next.push_back({r.x, cy0, cx0 - r.x, cy1 - cy0});
      if (r.x + r.w > cx1) next.push_back({cx1, cy0, r.x + r.w - cx1, cy1 - cy0});
    }
    open.swap(next);
  }
  return open;
}

ScreenArea DrawList::CommandBounds(size_t command, float screenWidth) const {
  m3::Bounds b;
  if (command < commands.size()) AddCommand(*this, commands[command], screenWidth, b);
  return b.any ? ScreenArea{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0} : ScreenArea{};
}

}  // namespace m3
