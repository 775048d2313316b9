#include "platform/core/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Engine.h"

namespace m3 {

namespace {

const Camera* MainCamera(const Engine& engine) {
  if (GameObject* tagged = engine.world().FindWithTag("MainCamera"))
    if (auto* c = tagged->GetComponent<Camera>(); c && c->enabled) return c;
  return engine.world().FindObjectOfType<Camera>();
}

// Walks active objects only, parents before children.
template <class Visit>
void VisitActive(GameObject& object, const Visit& visit) {
  if (!object.activeSelf() || object.isDestroying()) return;
  visit(object);
  for (size_t i = 0; i < object.children().size(); ++i) VisitActive(*object.children()[i], visit);
}

// Where a ray from the centre of a box at `angle` leaves it.
Vec2 BoxEdge(float hw, float hh, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float k = 1.0f / std::max(std::fabs(c) / hw, std::fabs(s) / hh);
  return {c * k, s * k};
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

void DrawList::Quad(const std::string* texture, float x, float y, float w, float h, const Color& color, float u0,
                    float v0, float u1, float v1) {
  if (w <= 0 || h <= 0 || color.a <= 0) return;
  const auto first = static_cast<uint32_t>(vertices.size());
  const DrawVertex tl{x, y, color, u0, v0}, tr{x + w, y, color, u1, v0}, bl{x, y + h, color, u0, v1},
      br{x + w, y + h, color, u1, v1};
  vertices.insert(vertices.end(), {tl, tr, br, tl, br, bl});
  DrawCommand cmd;
  if (texture) cmd.texture = *texture;
  cmd.first = first;
  cmd.count = 6;
  commands.push_back(std::move(cmd));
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
  DrawCommand cmd;
  if (texture) cmd.texture = *texture;
  cmd.first = first;
  cmd.count = static_cast<uint32_t>(vertices.size()) - first;
  commands.push_back(std::move(cmd));
}

void DrawList::Particles(const ParticleEmitter& emitter, float cx, float cy, float originX, float originY,
                         float scale) {
  const std::string* texture = emitter.material ? &emitter.material->path : nullptr;
  const float side = emitter.size * scale;
  for (const auto& p : emitter.particles()) {
    Color c = emitter.color;
    if (emitter.duration > 0) c.a *= 1.0f - Clamp01(p.age / emitter.duration);
    const float px = cx + (p.position.x - originX) * scale, py = cy - (p.position.y - originY) * scale;
    Quad(texture, px - side * 0.5f, py - side * 0.5f, side, side, c);
  }
}

void DrawList::Build(const Engine& engine) {
  commands.clear();
  vertices.clear();
  screenHeight_ = static_cast<float>(engine.screenHeight());
  const Camera* camera = MainCamera(engine);
  background = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  pixelsPerUnit_ = camera ? screenHeight_ * 0.5f / std::max(1e-6f, camera->orthographicSize) : 1.0f;
  if (camera) BuildWorld(engine);

  std::vector<std::pair<const Canvas*, size_t>> canvases;
  sliderFills_.clear();
  for (GameObject* root : engine.world().roots())
    VisitActive(*root, [&](GameObject& o) {
      if (auto* c = o.GetComponent<Canvas>(); c && c->enabled) canvases.emplace_back(c, canvases.size());
      if (auto* s = o.GetComponent<Slider>(); s && s->enabled && s->fillRect)
        sliderFills_.emplace_back(s->fillRect.get(), s->NormalizedValue());
    });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
  for (auto& [canvas, index] : canvases) BuildCanvas(*canvas);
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
  inCanvas = inCanvas || object.GetComponent<Canvas>() != nullptr;
  for (auto& c : object.components()) {
    if (!c->enabled) continue;
    if (auto* s = ComponentCast<const SpriteRenderer>(c.get()); s && s->sprite)
      world_.push_back({object.position().z, s->sortingOrder, 0, world_.size(), s});
    else if (auto* p = ComponentCast<const ParticleEmitter>(c.get()); p && !inCanvas && !p->particles().empty())
      world_.push_back({object.position().z, 0, 1, world_.size(), p});
  }
  for (size_t i = 0; i < object.children().size(); ++i) CollectWorld(*object.children()[i], inCanvas);
}

void DrawList::BuildWorld(const Engine& engine) {
  world_.clear();
  for (GameObject* root : engine.world().roots()) CollectWorld(*root, false);
  std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.z != b.z) return a.z > b.z;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
  const Camera* camera = MainCamera(engine);
  for (const WorldItem& item : world_) {
    if (item.layer == 0) {
      auto* s = static_cast<const SpriteRenderer*>(item.item);
      const Vec2 at = camera->WorldToScreen(s->gameObject().position());
      const float side = pixelsPerUnit_ * s->size;
      Quad(&s->sprite->path, at.x - side * 0.5f, at.y - side * 0.5f, side, side, s->color);
    } else {
      auto* p = static_cast<const ParticleEmitter*>(item.item);
      const Vec2 origin = camera->WorldToScreen({0, 0, 0});
      Particles(*p, origin.x, origin.y, 0, 0, pixelsPerUnit_);
    }
  }
}

void DrawList::BuildCanvas(const Canvas& canvas) { BuildUiObject(canvas.gameObject(), canvas, true); }

void DrawList::BuildUiObject(const GameObject& object, const Canvas& canvas, bool isRoot) {
  if (!object.activeSelf() || object.isDestroying()) return;
  // A nested canvas draws in its own turn.
  if (!isRoot && object.GetComponent<Canvas>()) return;
  const float s = canvas.Scale();
  const RectTransform* rt = object.GetComponent<RectTransform>();
  Rect r = rt ? rt->WorldRect() : canvas.CanvasRect();
  for (auto& [fill, value] : sliderFills_)
    if (fill == rt) r.w *= value;
  const float x = r.x * s, y = screenHeight_ - (r.y + r.h) * s, w = r.w * s, h = r.h * s;

  for (auto& c : object.components()) {
    if (!c->enabled) continue;
    if (auto* text = ComponentCast<const Text>(c.get())) {
      const Color color = text->DrawnColor();
      if (text->text.empty() || color.a <= 0) continue;
      DrawCommand cmd;
      cmd.kind = DrawCommand::Kind::Text;
      cmd.text = text->text;
      cmd.x = x, cmd.y = y, cmd.w = w, cmd.h = h;
      cmd.fontPixels = static_cast<float>(text->fontSize) * s;
      cmd.align = text->alignment;
      cmd.color = color;
      commands.push_back(std::move(cmd));
    } else if (auto* image = ComponentCast<const Image>(c.get())) {
      const std::string* tex = image->sprite ? &image->sprite->path : nullptr;
      const Color color = image->DrawnColor();
      if (image->type == ImageType::Simple) {
        Quad(tex, x, y, w, h, color);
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
      Particles(*p, x + w * 0.5f, y + h * 0.5f, o.x, o.y, pixelsPerUnit_);
    }
  }
  for (size_t i = 0; i < object.children().size(); ++i) BuildUiObject(*object.children()[i], canvas, false);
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
    const float margin = cmd.fontPixels + 2;
    b.Add(0, cmd.y - margin, screenWidth, cmd.y + cmd.h + margin);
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
      ca.color != cb.color)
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

Bounds Joined(const Bounds& a, const Bounds& b) {
  Bounds j = a;
  j.Add(b.x0, b.y0, b.x1, b.y1);
  return j;
}

// Joins areas that touch (or nearly: two areas a few pixels apart cost less
// drawn as one), then the pairs that grow least until at most `most` are left.
void Join(std::vector<Bounds>& areas, size_t most) {
  constexpr float kNear = 8;
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < areas.size() && !joined; ++i)
      for (size_t j = i + 1; j < areas.size() && !joined; ++j)
        if (Touch(areas[i], areas[j], kNear)) {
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
                                               size_t most) const {
  if (!(background == other.background)) return {{0, 0, screenWidth, screenHeight}};
  std::vector<Bounds> areas;
  const size_t n = std::max(commands.size(), other.commands.size());
  for (size_t i = 0; i < n; ++i) {
    const DrawCommand* mine = i < commands.size() ? &commands[i] : nullptr;
    const DrawCommand* theirs = i < other.commands.size() ? &other.commands[i] : nullptr;
    if (mine && theirs && SameCommand(*this, *mine, other, *theirs)) continue;
    for (const auto& [list, cmd] : {std::pair{this, mine}, std::pair{&other, theirs}}) {
      if (!cmd) continue;
      Bounds b;
      AddCommand(*list, *cmd, screenWidth, b);
      if (b.any) areas.push_back(b);
    }
  }
  if (areas.empty()) return {};
  // Past a few dozen changes (a cascade), one area for all of them.
  if (areas.size() > 8 * std::max<size_t>(1, most)) Join(areas, 1);
  // A scaled picture cut by the edge of an area would be sampled from
  // another starting point than when drawn whole, and could differ from its
  // other part by a shade: each area grows until it holds every picture it
  // touches. Plain colour and text cut cleanly.
  std::vector<Bounds> pictures;
  for (const DrawCommand& cmd : commands) {
    if (cmd.kind != DrawCommand::Kind::Triangles || cmd.texture.empty() || cmd.count == 0) continue;
    Bounds c;
    AddCommand(*this, cmd, screenWidth, c);
    pictures.push_back(c);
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

}  // namespace m3
