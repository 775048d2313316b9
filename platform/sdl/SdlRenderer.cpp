#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace m3 {

namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Text that has not been drawn for this many frames gives its texture back.
constexpr uint64_t kTextKeepFrames = 120;

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<const FileSource> files,
                         std::shared_ptr<const FileSource> fontFiles, std::string fontFile, Logger& log)
    : renderer_(renderer),
      files_(std::move(files)),
      fontFiles_(std::move(fontFiles)),
      fontFile_(std::move(fontFile)),
      log_(log) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  for (auto& [path, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [key, e] : text_) SDL_DestroyTexture(e.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

SDL_Texture* SdlRenderer::Texture(const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  SDL_Texture* t = nullptr;
  const Result<std::string> normal = files_->Resolve(path);
  const Result<std::string> bytes = normal ? files_->Read(*normal, FileKind::Picture) : Error{normal.error()};
  if (!bytes) {
    log_.Warning("cannot load picture: " + bytes.error());
  } else if (!(t = IMG_LoadTexture_RW(renderer_, SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1))) {
    log_.Warning("cannot load picture " + *normal + ": " + IMG_GetError());
  } else {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  textures_.emplace(path, t);
  return t;
}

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

const SdlRenderer::TextEntry* SdlRenderer::Line(const std::string& line, int pixels, int outline) {
  std::string key = std::to_string(pixels);
  key += ' ';
  key += std::to_string(outline);
  key += '\n';
  key += line;
  auto it = text_.find(key);
  if (it == text_.end()) {
    TTF_Font* font = Font(pixels, outline);
    if (!font) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    TextEntry e;
    e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    e.w = surface->w;
    e.h = surface->h;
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
    lines.push_back(cmd.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const float skip = static_cast<float>(TTF_FontLineSkip(font));
  const int outline = cmd.outlinePixels > 0 ? std::max(1, static_cast<int>(cmd.outlinePixels + 0.5f)) : 0;
  // Stretched about the middle of the box; unstretched text keeps whole
  // pixels, as crisp as its glyphs were rendered.
  const float midX = cmd.x + cmd.w * 0.5f, midY = cmd.y + cmd.h * 0.5f;
  const bool stretched = cmd.scaleX != 1 || cmd.scaleY != 1;
  auto place = [&](const TextEntry& e, float x, float y, const Color& color) {
    SDL_SetTextureColorMod(e.texture, Byte(color.r), Byte(color.g), Byte(color.b));
    SDL_SetTextureAlphaMod(e.texture, Byte(color.a));
    if (!stretched) {
      const SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e.w, e.h};
      SDL_RenderCopy(renderer_, e.texture, nullptr, &dst);
      return;
    }
    const SDL_FRect dst{midX + (x - midX) * cmd.scaleX, midY + (y - midY) * cmd.scaleY,
                        static_cast<float>(e.w) * cmd.scaleX, static_cast<float>(e.h) * cmd.scaleY};
    SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
  };
  float y = cmd.y + (cmd.h - skip * static_cast<float>(lines.size())) * 0.5f;
  for (const std::string& line : lines) {
    if (!line.empty())
      if (const TextEntry* e = Line(line, pixels)) {
        const float w = static_cast<float>(e->w);
        float x = cmd.x;
        if (cmd.align == TextAlign::Center) x += (cmd.w - w) * 0.5f;
        if (cmd.align == TextAlign::Right) x += cmd.w - w;
        // The rim's letters are larger by the rim on every side.
        if (outline > 0)
          if (const TextEntry* rim = Line(line, pixels, outline)) {
            Color c = cmd.outlineColor;
            c.a *= cmd.color.a;
            place(*rim, x - static_cast<float>(outline), y - static_cast<float>(outline), c);
          }
        place(*e, x, y, cmd.color);
      }
    y += skip;
  }
}

void SdlRenderer::Flush() {
  if (!batch_.empty() &&
      SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0) != 0 &&
      !isGeometryWarned_) {
    isGeometryWarned_ = true;
    log_.Warning(std::string("some pictures were not drawn: ") + SDL_GetError());
  }
  batch_.clear();
}

void SdlRenderer::EvictText() {
  for (auto it = text_.begin(); it != text_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = text_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderer::Draw(const DrawList& list, const std::vector<ScreenArea>* areas) {
  ++frame_;
  const Color& bg = list.background;
  SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  if (!areas) {
    SDL_RenderClear(renderer_);
    DrawCommands(list, nullptr);
  } else {
    for (const ScreenArea& area : *areas) {
      const SDL_Rect clip{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(std::ceil(area.w)),
                          static_cast<int>(std::ceil(area.h))};
      SDL_RenderSetClipRect(renderer_, &clip);
      // A clear would ignore the clip.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, &clip);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      DrawCommands(list, &clip);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  if (frame_ % 60 == 0) EvictText();
}

void SdlRenderer::DrawCommands(const DrawList& list, const SDL_Rect* clip) {
  batch_.clear();
  batchTexture_ = nullptr;
  for (const DrawCommand& cmd : list.commands) {
    if (cmd.kind == DrawCommand::Kind::Text) {
      // Glyphs may reach a little past their box.
      const float margin = cmd.fontPixels;
      if (clip && (cmd.y + cmd.h + margin < static_cast<float>(clip->y) ||
                   cmd.y - margin > static_cast<float>(clip->y + clip->h)))
        continue;
      Flush();
      DrawText(cmd);
      continue;
    }
    if (clip && cmd.count > 0) {
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
        const DrawVertex& v = list.vertices[i];
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
      }
      if (x1 < static_cast<float>(clip->x) || x0 > static_cast<float>(clip->x + clip->w) ||
          y1 < static_cast<float>(clip->y) || y0 > static_cast<float>(clip->y + clip->h))
        continue;
    }
    SDL_Texture* t = nullptr;
    if (!cmd.texture.empty()) {
      t = Texture(cmd.texture);
      if (!t) continue;
    }
    if (t != batchTexture_) {
      Flush();
      batchTexture_ = t;
    }
    for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
      const DrawVertex& v = list.vertices[i];
      batch_.push_back(SDL_Vertex{{v.x, v.y},
                                  {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)},
                                  {v.u, v.v}});
    }
  }
  Flush();
}

}  // namespace m3
