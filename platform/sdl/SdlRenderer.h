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
  // Loads a picture before anything draws it.
  void Preload(const std::string& path) { Texture(path); }

 private:
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  SDL_Texture* Texture(const std::string& path);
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
  std::unordered_map<std::string, SDL_Texture*> textures_;  // Null: failed once, not retried.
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
