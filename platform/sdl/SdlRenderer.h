#pragma once
// Draws the engine's draw list with an SDL renderer: pictures loaded once per
// path, text rendered with the font of the levels folder and kept while it stays on screen.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/DrawList.h"
#include "platform/core/FileSource.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace m3 {

class Logger;

class SdlRenderer {
 public:
  // Pictures are read through `files`, the font (`fontFile`) through `fontFiles`.
  SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<const FileSource> files,
              std::shared_ptr<const FileSource> fontFiles, std::string fontFile, Logger& log);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Draws the whole list, or with `areas` only those parts of the screen
  // (the rest keeps what the target already shows).
  void Draw(const DrawList& list, const std::vector<ScreenArea>* areas = nullptr);
  size_t textureCount() const { return textures_.size(); }
  // With SDL's software renderer: each upright picture drawn at another size
  // than its own is stretched once to that size and kept, then copied
  // unscaled, which is both faster and the same whether an area cuts it or
  // not (see DrawList::ChangedAreas). Other renderers scale as they draw.
  void KeepScaledPictures(bool keep);
  // How this renderer redraws, for the list's changed areas: with the kept
  // stretches, upright pictures cut cleanly and their opaque pixels are known.
  RedrawRules Rules();
  // Loads a picture before anything draws it.
  void Preload(const std::string& path) { Load(path); }

 private:
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    SDL_Rect fill{0, 0, 0, 0};  // The letters' part of the texture.
    SDL_Rect rim{0, 0, 0, 0};   // Their rim's, empty without one.
    uint64_t lastUsed = 0;
  };
  struct Picture {
    SDL_Texture* texture = nullptr;  // Null: failed once, not retried.
    SDL_Surface* pixels = nullptr;   // Kept only to stretch from.
  };
  // A part of a picture stretched to a size, as last drawn.
  struct ScaledKey {
    SDL_Texture* from;
    int x, y, w, h, toW, toH;
    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
  };
  struct ScaledHash {
    size_t operator()(const ScaledKey& k) const;
  };
  struct Scaled {
    SDL_Texture* texture = nullptr;  // Null for a part drawn at its own size, from the picture.
    SDL_Rect core{0, 0, 0, 0};       // Of its own pixels, a part all opaque.
    uint64_t lastUsed = 0;
  };
  const Picture& Load(const std::string& path);
  // Draws an upright quad as SDL's software renderer would, from the kept
  // stretch; false when it cannot (then the quad goes as triangles).
  bool CopyUpright(const Picture& picture, const UprightQuad& q);
  // The picture's part an upright quad shows and its size on the screen, as
  // SDL's software renderer rounds them; false when that is nothing.
  static bool UprightRects(const Picture& picture, const UprightQuad& q, SDL_Rect& from, int& w, int& h);
  // The part at that size (stretched once and kept); null when it cannot be made.
  const Scaled* Part(const Picture& picture, const SDL_Rect& from, int w, int h);
  ScreenArea OpaqueCover(const std::string& texture, const UprightQuad& q);
  void DropScaled();
  // The font at a size; with `outline` pixels, the font that draws the rim
  // of its letters.
  TTF_Font* Font(int pixels, int outline = 0);
  const TextEntry* Line(const std::string& line, int pixels, int outline = 0);
  void DrawText(const DrawCommand& cmd);
  void Flush();
  // The list's commands, those within the clip only when there is one.
  void DrawCommands(const DrawList& list, const SDL_Rect* clip);
  void Evict();
  void Add(const DrawVertex& v);

  SDL_Renderer* renderer_;
  std::shared_ptr<const FileSource> files_;
  std::shared_ptr<const FileSource> fontFiles_;
  std::string fontFile_;
  std::string fontBytes_;
  Logger& log_;
  std::unordered_map<std::string, Picture> textures_;
  bool keepScaled_ = false;
  std::unordered_map<ScaledKey, Scaled, ScaledHash> scaled_;
  int outputW_ = 0, outputH_ = 0;  // The screen the kept stretches were made for.
  OpaqueCovers covers_;            // Of the list being drawn.
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  bool fontFailed_ = false;
  std::unordered_map<std::string, TextEntry> text_;
  uint64_t frame_ = 0;

  // Consecutive triangles of one picture go to the renderer in one call.
  SDL_Texture* batchTexture_ = nullptr;
  bool isGeometryWarned_ = false;
  std::vector<SDL_Vertex> batch_;
};

}  // namespace m3
