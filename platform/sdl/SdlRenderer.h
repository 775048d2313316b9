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
  size_t textureCount() const { return pictures_.size(); }
  // Loads a picture before anything draws it.
  void Preload(const std::string& path) { Find(path); }

 private:
  // A picture on the GPU: a texture of its own, or its place on a shared
  // sheet (texture coordinates 0 to 1 of the picture land at u0 + u * du).
  struct Picture {
    SDL_Texture* texture = nullptr;  // Null: failed once, not retried.
    float u0 = 0, v0 = 0, du = 1, dv = 1;
  };
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  const Picture& Find(const std::string& path);
  // Places a small picture on a sheet; false when it takes a texture of its own.
  bool PlaceOnSheet(SDL_Surface* surface, Picture& picture);
  // The font at a size; with `outline` pixels, the font that draws the rim
  // of its letters.
  TTF_Font* Font(int pixels, int outline = 0);
  const TextEntry* Line(const std::string& line, int pixels, int outline = 0);
  void DrawText(const DrawCommand& cmd);
  void Flush();
  // The list's commands, those within the clip only when there is one.
  void DrawCommands(const DrawList& list, const SDL_Rect* clip);
  void EvictText();

  SDL_Renderer* renderer_;
  std::shared_ptr<const FileSource> files_;
  std::shared_ptr<const FileSource> fontFiles_;
  std::string fontFile_;
  std::string fontBytes_;
  Logger& log_;
  std::unordered_map<std::string, Picture> pictures_;
  // Small pictures share sheets where the GPU draws: a draw call costs far
  // more than the triangles in it, and a board of six colours, its tiles and
  // the effects over them would change texture at nearly every piece. The
  // software renderer keeps a texture per picture (it draws by the pixel).
  bool usesSheets_ = false;
  std::vector<SDL_Texture*> sheets_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // Where the next picture goes on the last sheet.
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
