/*
 * Turns a draw list into SDL calls. Triangles that share a texture gather in a batch and go out in
 * one call; text, and upright quads of pictures whose pixels were kept, are copied directly after
 * a flush, so the painting order holds. Draw covers the whole screen or a set of areas, leaving
 * out commands that lie outside or that later opaque pictures hide. Pictures, fonts, text lines
 * and stretched parts are made at first use and cached; the last two age by the frame counter Draw
 * advances. The renderer is borrowed and must outlive this object, whose destructor still destroys
 * textures made with it.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace m3 {

namespace {

// Maps a colour channel from 0..1 to 0..255, rounding to the nearest step: 0.5 gives 127.5 + 0.5 =
// 128. Clamping first keeps the cast in range for colours brighter than 1.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Text and stretched pictures not drawn for this many frames give their
// textures back (a piece's bounce stretches it to a new size every frame).
constexpr uint64_t kKeepFrames = 120;

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<const FileSource> files,
                         std::shared_ptr<const FileSource> fontFiles, std::string fontFile, Logger& log)
    : renderer_(renderer),
      files_(std::move(files)),
      fontFiles_(std::move(fontFiles)),
      fontFile_(std::move(fontFile)),
      log_(log) {
  // Untextured triangles blend by this renderer-wide mode, while textures carry their own. Draw
  // switches it off for its background fill and has to put it back.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  DropScaled();
  for (auto& [path, p] : textures_) {
    // A picture that failed to load stays in the cache with a null texture, and the pixels are
    // there only for those kept for stretching, so both need the check.
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.pixels) SDL_FreeSurface(p.pixels);
  }
  for (auto& [key, e] : text_) SDL_DestroyTexture(e.texture);
  // SDL_ttf reads glyphs from fontBytes_ as long as a font is open. The fonts close here in the
  // destructor's body, before the members are destroyed.
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

// Load looks at this flag when it first reads a picture, so turn it on before the first picture
// loads: one cached earlier has no pixels and goes on being drawn as triangles. Turning it off
// frees the stretched copies but not the pixels already kept.
void SdlRenderer::KeepScaledPictures(bool keep) {
  keepScaled_ = keep;
  if (!keep) DropScaled();
}

void SdlRenderer::DropScaled() {
  for (auto& [key, e] : scaled_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  // Entries for parts drawn at their own size have no texture, just their opaque core. They go as
  // well and are worked out again at the next use.
  scaled_.clear();
}

size_t SdlRenderer::ScaledHash::operator()(const ScaledKey& k) const {
  size_t h = std::hash<const void*>{}(k.from);
  // Multiplying before mixing in the next number makes the order count, so a part of 10 by 20 and
  // one of 20 by 10 usually land in different buckets.
  for (int v : {k.x, k.y, k.w, k.h, k.toW, k.toH}) h = h * 1000003u ^ static_cast<size_t>(v);
  return h;
}

// Returns the cached picture, loading it at the first call. A failure is cached too, as an entry
// with a null texture: it is logged once, the file is not read again, and callers must test the
// texture before drawing.
const SdlRenderer::Picture& SdlRenderer::Load(const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  Picture p;
  const Result<std::string> normal = files_->Resolve(path);
  const Result<std::string> bytes = normal ? files_->Read(*normal, FileKind::Picture) : Error{normal.error()};
  SDL_Surface* surface = nullptr;
  if (!bytes) {
    log_.Warning("cannot load picture: " + bytes.error());
  } else if (!(surface = IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1)) ||
             !(p.texture = SDL_CreateTextureFromSurface(renderer_, surface))) {
    log_.Warning("cannot load picture " + *normal + ": " + (surface ? SDL_GetError() : IMG_GetError()));
  } else {
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
    // Stretched from the very pixels the renderer holds: only when it took
    // the picture's own format, which it then copied unchanged.
    Uint32 format = 0;
    // Parts stretched on the processor must match what the renderer would draw, and IsOpaque reads
    // a pixel as one 32-bit value, hence the four-byte condition. The swap hands the surface to
    // the cache entry and leaves null behind, so the free below passes it by.
    if (keepScaled_ && SDL_QueryTexture(p.texture, &format, nullptr, nullptr, nullptr) == 0 &&
        format == surface->format->format && surface->format->BytesPerPixel == 4)
      std::swap(p.pixels, surface);
  }
  if (surface) SDL_FreeSurface(surface);
  return textures_.emplace(path, p).first->second;
}

namespace {

// Expects four bytes a pixel. The row is found in bytes through the pitch, which may be wider than
// the row's pixels, and x then counts whole pixels.
bool IsOpaque(const SDL_Surface* s, int x, int y) {
  const Uint32 mask = s->format->Amask;
  return (reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] & mask) == mask;
}

// The largest part of `r` found by trimming its edges, the one with the most
// see-through pixels first, until every pixel left is opaque; relative to
// r's corner, empty when nothing is left.
SDL_Rect OpaqueCore(const SDL_Surface* s, SDL_Rect r) {
  // A format without an alpha channel has no see-through pixels, so the whole rectangle counts as
  // opaque without a scan.
  if (!s->format->Amask) return {0, 0, r.w, r.h};
  const SDL_Rect whole = r;
  auto clearIn = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += !IsOpaque(s, x, y);
    return n;
  };
  // The number of see-through pixels still inside r. An edge is cut together with its own
  // see-through pixels, so subtracting their count keeps this right without scanning the rectangle
  // again.
  int left = clearIn(r.x, r.y, r.w, r.h);
  while (left > 0 && r.w > 0 && r.h > 0) {
    const int top = clearIn(r.x, r.y, r.w, 1), bottom = clearIn(r.x, r.y + r.h - 1, r.w, 1);
    const int leftEdge = clearIn(r.x, r.y, 1, r.h), rightEdge = clearIn(r.x + r.w - 1, r.y, 1, r.h);
    const int most = std::max({top, bottom, leftEdge, rightEdge});
    // Ties go to the top edge. With a hole inside and four opaque edges, most is 0 and the top row
    // is cut although it is opaque, until the hole reaches an edge. Each pass takes off one row or
    // column, so the loop ends.
    if (most == top) {
      ++r.y, --r.h;
    } else if (most == bottom) {
      --r.h;
    } else if (most == leftEdge) {
      ++r.x, --r.w;
    } else {
      --r.w;
    }
    left -= most;
  }
  if (r.w <= 0 || r.h <= 0) return {0, 0, 0, 0};
  return {r.x - whole.x, r.y - whole.y, r.w, r.h};
}

}  // namespace

// Finds or makes the entry for one part of a picture at one size. The picture must have its
// pixels. Null means the stretched texture could not be made; that is not remembered, so the next
// call tries again.
const SdlRenderer::Scaled* SdlRenderer::Part(const Picture& picture, const SDL_Rect& from, int w, int h) {
  const ScaledKey key{picture.texture, from.x, from.y, from.w, from.h, w, h};
  auto it = scaled_.find(key);
  if (it == scaled_.end()) {
    Scaled part;
    // At its own size the picture's texture serves as it is, and the entry holds just the opaque
    // core with a null texture.
    if (from.w == w && from.h == h) {
      part.core = OpaqueCore(picture.pixels, from);
    } else {
      const Uint32 format = picture.pixels->format->format;
      SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
      void* pixels = nullptr;
      int pitch = 0;
      bool ok = t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0;
      if (ok) {
        // The surface is a view of the locked texture's memory, so the stretch writes straight
        // into the texture. The core has to be read before the unlock, after which that memory may
        // no longer be used.
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
        // The stretch SDL's software renderer makes for every scaled copy.
        ok = to && SDL_SoftStretchLinear(picture.pixels, &from, to, nullptr) == 0;
        if (ok) part.core = OpaqueCore(to, SDL_Rect{0, 0, w, h});
        if (to) SDL_FreeSurface(to);
        SDL_UnlockTexture(t);
      }
      if (!ok) {
        if (t) SDL_DestroyTexture(t);
        return nullptr;
      }
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      part.texture = t;
    }
    it = scaled_.emplace(key, part).first;
  }
  // Asking for a part's opaque core counts as use too, so a part that is merely tested as a cover
  // stays cached.
  it->second.lastUsed = frame_;
  return &it->second;
}

// SDL's software renderer draws an upright quad of one colour as a copy of
// a rectangle of the picture (so its result is the reference here): the
// picture's part from its texture coordinates, rounded down; the screen's
// rectangle rounded down, corner and size each; scaled through a stretch of
// the whole part to that size, which is what is kept.
bool SdlRenderer::UprightRects(const Picture& picture, const UprightQuad& q, SDL_Rect& from, int& w, int& h) {
  if (!picture.pixels) return false;
  const float texW = static_cast<float>(picture.pixels->w), texH = static_cast<float>(picture.pixels->h);
  // For a picture 64 wide with u from 0.1 to 0.9, the left edge is 6.4, cut to 6, and the width
  // 57.6 - 6 = 51.6, cut to 51. A quad from x 10.6 to 58.2 is 47 wide on the screen.
  from = {static_cast<int>(q.u0 * texW), static_cast<int>(q.v0 * texH), 0, 0};
  from.w = static_cast<int>(q.u1 * texW - static_cast<float>(from.x));
  from.h = static_cast<int>(q.v1 * texH - static_cast<float>(from.y));
  w = static_cast<int>(q.x1 - q.x0), h = static_cast<int>(q.y1 - q.y0);
  const SDL_Rect whole{0, 0, picture.pixels->w, picture.pixels->h};
  // Mirrored quads give a negative size and very thin ones zero; both are refused here and end up
  // as triangles. The intersection trims a part that reaches past the picture but leaves w and h
  // as they are.
  return from.w > 0 && from.h > 0 && w > 0 && h > 0 && SDL_IntersectRect(&from, &whole, &from);
}

// Draws the quad as a rectangle copy. False means nothing was drawn and the caller must send the
// triangles instead. The caller flushes the batch first, as this draws at once.
bool SdlRenderer::CopyUpright(const Picture& picture, const UprightQuad& q) {
  SDL_Rect from;
  int w = 0, h = 0;
  if (!UprightRects(picture, q, from, w, h)) return false;
  const Scaled* part = Part(picture, from, w, h);
  if (!part) return false;
  SDL_Texture* t = part->texture ? part->texture : picture.texture;
  // The tint is stored in the texture, not in the call. A stretched copy is tinted anew at each
  // use, but the picture's own texture is shared with the triangles and must go back to white
  // below.
  SDL_SetTextureColorMod(t, Byte(q.color.r), Byte(q.color.g), Byte(q.color.b));
  SDL_SetTextureAlphaMod(t, Byte(q.color.a));
  const SDL_FRect to{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
  SDL_RenderCopyF(renderer_, t, part->texture ? nullptr : &from, &to);
  // The picture's triangles take their colour from their corners alone.
  if (!part->texture) {
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
  }
  return true;
}

// The screen rectangle this quad is sure to paint over completely, or an empty one when it
// promises nothing. The colour's alpha must round to 255, so 0.99 (252) already hides nothing. The
// part made here is the one CopyUpright draws later, so the stretch is done once.
ScreenArea SdlRenderer::OpaqueCover(const std::string& texture, const UprightQuad& q) {
  if (!keepScaled_ || Byte(q.color.a) != 255) return {};
  const Picture& picture = Load(texture);
  SDL_Rect from;
  int w = 0, h = 0;
  if (!UprightRects(picture, q, from, w, h)) return {};
  const Scaled* part = Part(picture, from, w, h);
  if (!part || part->core.w <= 0 || part->core.h <= 0) return {};
  // The corner is cut to whole pixels before the core's offset is added, as the software renderer
  // places the copy: x0 of 10.7 with a core starting at 3 covers from 13.
  return {static_cast<float>(static_cast<int>(q.x0) + part->core.x), static_cast<float>(static_cast<int>(q.y0) + part->core.y),
          static_cast<float>(part->core.w), static_cast<float>(part->core.h)};
}

RedrawRules SdlRenderer::Rules() {
  RedrawRules rules;
  if (!keepScaled_) return rules;
  rules.uprightCutsCleanly = true;
  // The rules hold a pointer to this renderer and must not be used after it is gone. Calling them
  // may load pictures and stretch parts.
  rules.opaqueCover = [this](const std::string& texture, const UprightQuad& q) { return OpaqueCover(texture, q); };
  return rules;
}

// Fonts are kept by size and rim, because the rim is a setting of the opened font: a rimmed and a
// plain font of one size are two objects. After one failure no further size is opened, though
// those already open are still found by the lookup above the check.
TTF_Font* SdlRenderer::Font(int pixels, int outline) {
  auto it = fonts_.find({pixels, outline});
  if (it != fonts_.end()) return it->second;
  if (fontFailed_) return nullptr;
  // Every size reads from the same bytes, which must outlive the fonts.
  if (fontBytes_.empty()) {
    const Result<std::string> normal = fontFiles_->Resolve(fontFile_);
    Result<std::string> bytes = normal ? fontFiles_->Read(*normal, FileKind::Font) : Error{normal.error()};
    if (!bytes) {
      log_.Warning("cannot open font: " + bytes.error() + "; labels are not drawn");
      fontFailed_ = true;
      return nullptr;
    }
    fontBytes_ = *std::move(bytes);
  }
  TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size())), 1, pixels);
  if (!f) {
    log_.Warning("cannot open font " + fontFile_ + ": " + TTF_GetError() + "; labels are not drawn");
    fontFailed_ = true;
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fonts_.emplace(std::make_pair(pixels, outline), f);
  return f;
}

// A line with a rim keeps both in one texture, the rim's letters above the
// plain ones: in the browser each new texture and each upload costs far
// more than its pixels, and a counting score makes a new line every frame.
// The two parts are apart by rows as clear as the lines' own background,
// so a stretched part blends at its edge as it would at a texture's.
const SdlRenderer::TextEntry* SdlRenderer::Line(const std::string& line, int pixels, int outline) {
  // The numbers end at the line break, so digits at the start of the text cannot run into them:
  // size 24 with rim 2 and the text "7" gives "24 2", a break, then "7".
  std::string key = std::to_string(pixels);
  key += ' ';
  key += std::to_string(outline);
  key += '\n';
  key += line;
  auto it = text_.find(key);
  if (it == text_.end()) {
    TTF_Font* font = Font(pixels);
    TTF_Font* rimFont = outline > 0 ? Font(pixels, outline) : nullptr;
    if (!font || (outline > 0 && !rimFont)) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), white);
    if (!surface) return nullptr;
    TextEntry e;
    e.fill = {0, 0, surface->w, surface->h};
    if (rimFont) {
      SDL_Surface* rim = TTF_RenderUTF8_Blended(rimFont, line.c_str(), white);
      constexpr int kApart = 2;
      // With a rim of 104 by 34 and plain letters of 100 by 30, the shared surface is 104 by 34 +
      // 2 + 30 = 66, and the plain part starts at row 36.
      SDL_Surface* both = rim ? SDL_CreateRGBSurfaceWithFormat(0, std::max(rim->w, surface->w), rim->h + kApart + surface->h,
                                                                 32, surface->format->format)
                              : nullptr;
      if (both) {
        e.rim = {0, 0, rim->w, rim->h};
        e.fill.y = rim->h + kApart;
        // What a blended line holds where it has no letter: its colour, clear.
        SDL_FillRect(both, nullptr, SDL_MapRGBA(both->format, 255, 255, 255, 0));
        // Copies the pixels with their alpha as rendered instead of blending them onto the clear
        // background.
        SDL_SetSurfaceBlendMode(rim, SDL_BLENDMODE_NONE);
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        // SDL_BlitSurface writes the clipped rectangle back into its argument, so it gets a copy
        // and the stored rectangles stay as they are.
        SDL_Rect to = e.rim;
        SDL_BlitSurface(rim, nullptr, both, &to);
        to = e.fill;
        SDL_BlitSurface(surface, nullptr, both, &to);
      }
      if (rim) SDL_FreeSurface(rim);
      SDL_FreeSurface(surface);
      surface = both;
      if (!surface) return nullptr;
    }
    e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!e.texture) return nullptr;
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    it = text_.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = frame_;
  return &it->second;
}

void SdlRenderer::DrawText(const DrawCommand& cmd) {
  const int pixels = std::max(1, static_cast<int>(cmd.fontPixels + 0.5f));
  TTF_Font* font = Font(pixels);
  if (!font) return;
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = cmd.text.find('\n', start);
    // An empty line keeps its place: "a", two breaks and "b" make three lines, the middle one
    // taking up height without being drawn.
    lines.push_back(cmd.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const float skip = static_cast<float>(TTF_FontLineSkip(font));
  // A rim thinner than half a pixel still gets one whole pixel: 0.3 would round to 0 and vanish.
  const int outline = cmd.outlinePixels > 0 ? std::max(1, static_cast<int>(cmd.outlinePixels + 0.5f)) : 0;
  // Stretched about the middle of the box; unstretched text keeps whole
  // pixels, as crisp as its glyphs were rendered.
  const float midX = cmd.x + cmd.w * 0.5f, midY = cmd.y + cmd.h * 0.5f;
  const bool stretched = cmd.scaleX != 1 || cmd.scaleY != 1;
  auto place = [&](SDL_Texture* texture, const SDL_Rect& part, float x, float y, const Color& color) {
    SDL_SetTextureColorMod(texture, Byte(color.r), Byte(color.g), Byte(color.b));
    SDL_SetTextureAlphaMod(texture, Byte(color.a));
    if (!stretched) {
      const SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), part.w, part.h};
      SDL_RenderCopy(renderer_, texture, &part, &dst);
      return;
    }
    // Position and size scale about the same middle. With the middle at 100, a line from 80 to 120
    // at scale 1.5 starts at 70 and is 60 wide, so it stays centred.
    const SDL_FRect dst{midX + (x - midX) * cmd.scaleX, midY + (y - midY) * cmd.scaleY,
                        static_cast<float>(part.w) * cmd.scaleX, static_cast<float>(part.h) * cmd.scaleY};
    SDL_RenderCopyF(renderer_, texture, &part, &dst);
  };
  // Centres the block of lines in the box: two lines of 30 in a box 100 high start 20 below its
  // top. Text taller than the box reaches out equally above and below.
  float y = cmd.y + (cmd.h - skip * static_cast<float>(lines.size())) * 0.5f;
  for (const std::string& line : lines) {
    if (!line.empty())
      if (const TextEntry* e = Line(line, pixels, outline)) {
        const float w = static_cast<float>(e->fill.w);
        float x = cmd.x;
        if (cmd.align == TextAlign::Center) x += (cmd.w - w) * 0.5f;
        if (cmd.align == TextAlign::Right) x += cmd.w - w;
        // The rim's letters are larger by the rim on every side.
        if (e->rim.w > 0) {
          Color c = cmd.outlineColor;
          // The rim fades together with its text. It is placed first, so that the letters lie over
          // it.
          c.a *= cmd.color.a;
          place(e->texture, e->rim, x - static_cast<float>(outline), y - static_cast<float>(outline), c);
        }
        place(e->texture, e->fill, x, y, cmd.color);
      }
    y += skip;
  }
}

void SdlRenderer::Add(const DrawVertex& v) {
  batch_.push_back(
      SDL_Vertex{{v.x, v.y}, {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)}, {v.u, v.v}});
}

// Sends the gathered triangles and empties the batch, even when SDL refuses them. It must run
// before the texture changes and before anything is drawn outside the batch, or later pictures
// would end up beneath earlier ones. The warning is given once, as a failure could repeat at each
// flush.
void SdlRenderer::Flush() {
  if (!batch_.empty() &&
      SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0) != 0 &&
      !isGeometryWarned_) {
    isGeometryWarned_ = true;
    log_.Warning(std::string("some pictures were not drawn: ") + SDL_GetError());
  }
  batch_.clear();
}

void SdlRenderer::Evict() {
  auto drop = [this](auto& kept) {
    for (auto it = kept.begin(); it != kept.end();) {
      // The age counts calls of Draw, not time. As this runs at each 60th of them, an unused entry
      // goes when it is between 121 and 180 draws old. An entry made again later costs a new
      // texture but looks the same.
      if (frame_ - it->second.lastUsed > kKeepFrames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
  };
  drop(text_);
  drop(scaled_);
}

void SdlRenderer::Draw(const DrawList& list, const std::vector<ScreenArea>* areas) {
  // Advanced before anything is drawn, so that what this frame uses is stamped with its own
  // number.
  ++frame_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Another screen lays out pictures at other sizes.
  if (w != outputW_ || h != outputH_) DropScaled();
  outputW_ = w, outputH_ = h;
  const Color& bg = list.background;
  SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  // Worked out once for the whole list and shared by the areas below. This comes after the size
  // check, since finding the covers fills the cache that DropScaled would empty.
  covers_ = keepScaled_ ? list.Covers(Rules()) : OpaqueCovers{};
  if (!areas) {
    SDL_RenderClear(renderer_);
    DrawCommands(list, nullptr);
  } else {
    for (const ScreenArea& area : *areas) {
      const SDL_Rect clip{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(std::ceil(area.w)),
                          static_cast<int>(std::ceil(area.h))};
      // Pictures are drawn whole even when they cross the area's border; the clip keeps them from
      // painting a second time over what is outside it.
      SDL_RenderSetClipRect(renderer_, &clip);
      // A clear would ignore the clip.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, &clip);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      DrawCommands(list, &clip);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  if (frame_ % 60 == 0) Evict();
}

void SdlRenderer::DrawCommands(const DrawList& list, const SDL_Rect* clip) {
  batch_.clear();
  batchTexture_ = nullptr;
  int screenW = 0, screenH = 0;
  SDL_GetRendererOutputSize(renderer_, &screenW, &screenH);
  // Without a clip the area is the whole output, so the tests below also drop commands that lie
  // off the screen.
  const SDL_Rect& area = clip ? *clip : SDL_Rect{0, 0, screenW, screenH};
  const float ax0 = static_cast<float>(area.x), ay0 = static_cast<float>(area.y);
  const float ax1 = static_cast<float>(area.x + area.w), ay1 = static_cast<float>(area.y + area.h);
  for (size_t c = 0; c < list.commands.size(); ++c) {
    const DrawCommand& cmd = list.commands[c];
    // Glyphs may reach a little past their box.
    const ScreenArea b = cmd.kind == DrawCommand::Kind::Text
                             ? ScreenArea{0, cmd.y - cmd.fontPixels, static_cast<float>(screenW), cmd.h + 2 * cmd.fontPixels}
                             : list.CommandBounds(c, static_cast<float>(screenW));
    // Boxes that just touch the area are still drawn, so rounding at the border cannot lose a row
    // or column.
    if (b.x + b.w < ax0 || b.x > ax1 || b.y + b.h < ay0 || b.y > ay1) continue;
    // What later pictures paint over here costs a draw for nothing.
    if (!covers_.covers.empty()) {
      const ScreenArea all = cmd.kind == DrawCommand::Kind::Text ? list.CommandBounds(c, static_cast<float>(screenW)) : b;
      // One pixel is added on each side for edges that round outward, then the box is cut to the
      // area: a command needs to be hidden just where it would show here.
      const float x0 = std::max(all.x - 1, ax0), y0 = std::max(all.y - 1, ay0);
      const float x1 = std::min(all.x + all.w + 1, ax1), y1 = std::min(all.y + all.h + 1, ay1);
      if (x1 > x0 && y1 > y0 && covers_.HideAfter(c, {x0, y0, x1 - x0, y1 - y0})) continue;
    }
    if (cmd.kind == DrawCommand::Kind::Text) {
      // Text is copied directly, so the triangles gathered so far must reach the screen before it.
      Flush();
      DrawText(cmd);
      continue;
    }
    const Picture* picture = nullptr;
    if (!cmd.texture.empty()) {
      picture = &Load(cmd.texture);
      // The picture failed to load, which has been logged; its command is left out rather than
      // drawn as plain coloured triangles.
      if (!picture->texture) continue;
    }
    SDL_Texture* t = picture ? picture->texture : nullptr;
    if (t != batchTexture_) {
      Flush();
      batchTexture_ = t;
    }
    // Two triangles of three corners make a quad, so copying is tried when the corners come in
    // sixes. Otherwise the loop takes them singly.
    const bool copies = picture && picture->pixels && cmd.count % 6 == 0;
    for (uint32_t i = cmd.first; i < cmd.first + cmd.count; i += copies ? 6 : 1) {
      UprightQuad q;
      if (copies) {
        if (AsUprightQuad(&list.vertices[i], q)) {
          // Quads before this one may still be waiting in the batch, and the copy must land on top
          // of them. If it then fails, its six corners simply start the next batch.
          Flush();
          if (CopyUpright(*picture, q)) continue;
        }
        for (uint32_t k = i; k < i + 6; ++k) Add(list.vertices[k]);
      } else {
        Add(list.vertices[i]);
      }
    }
  }
  // The last batch has no change of texture to push it out, and it must be drawn while this area's
  // clip is still set.
  Flush();
}

}  // namespace m3
