// The software window's redraws against SDL's own drawing: pictures kept
// stretched, and changed areas redrawn over an older picture, must give the
// very pixels SDL gives drawing the whole list itself.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/core/DrawList.h"
#include "platform/core/Log.h"
#include "platform/files/FolderSource.h"
#include "platform/sdl/SdlRenderer.h"

using namespace m3;

namespace {

constexpr int kW = 540, kH = 960;

// Adding 0.5 before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Members are built in the order they are declared: the renderer needs the surface, and the drawer
// takes the renderer and the log, so neither may move below its user.
struct Target {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  Logger log;
  SdlRenderer drawer;
  explicit Target(bool keep)
      : drawer(renderer, FolderSource::Open(MATCH3_SOURCE_DIR "/levels"), FolderSource::Open(MATCH3_SOURCE_DIR "/levels"),
               "assets/fonts/DejaVuSans-Bold.ttf", log) {
    drawer.KeepScaledPictures(keep);
  }
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Draw(const DrawList& list, const std::vector<ScreenArea>* areas = nullptr) {
    drawer.Draw(list, areas);
    // SDL may queue drawing calls; the flush brings the surface up to date for Differ, which reads
    // its pixels directly.
    SDL_RenderFlush(renderer);
  }
  // Pixels that differ from another target's.
  int Differ(const Target& o) const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto at = [&](const SDL_Surface* s) {
          // The pitch counts bytes, so the row is found on a Uint8 pointer before the cast to
          // 32-bit pixels. The mask drops the top byte, which holds no colour in RGB888.
          return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] & 0xffffff;
        };
        n += at(surface) != at(o.surface);
      }
    return n;
  }
};

// Appends two triangles and one command for them, so the order of calls is the order of commands.
// The u and v ranges pick a part of the picture, by default all of it.
void Quad(DrawList& list, const std::string& texture, float x, float y, float w, float h, Color c, float u0 = 0,
          float v0 = 0, float u1 = 1, float v1 = 1) {
  const auto first = static_cast<uint32_t>(list.vertices.size());
  const DrawVertex tl{x, y, c, u0, v0}, tr{x + w, y, c, u1, v0}, bl{x, y + h, c, u0, v1}, br{x + w, y + h, c, u1, v1};
  list.vertices.insert(list.vertices.end(), {tl, tr, br, tl, br, bl});
  DrawCommand cmd;
  cmd.texture = texture;
  cmd.first = first;
  cmd.count = 6;
  list.commands.push_back(cmd);
}

// A board's worth of pictures: an opaque background, a tray cut in parts,
// tiles, pieces, soft glows, some half off the screen, one turned.
DrawList Board(std::mt19937& random, float glowAlpha) {
  // Equal seeds give equal layouts whatever glowAlpha is: it only scales a number already drawn,
  // so the two lists match command by command.
  std::uniform_real_distribution<float> u(0, 1);
  DrawList list;
  Quad(list, "assets/art/bg_chapter1.png", 0, 0, kW, kH, {1, 1, 1, 1}, 0.1f, 0, 0.9f, 1);
  // The tray's parts share fractional edges, 10.5 + 30 = 40.5 across and 250.2 + 30 = 280.2 down,
  // so a seam rounded otherwise than SDL rounds it shows up.
  Quad(list, "assets/art/tray.png", 10.5f, 250.2f, 30, 30, {1, 1, 1, 1}, 0, 0, 0.25f, 0.25f);
  Quad(list, "assets/art/tray.png", 40.5f, 250.2f, 460, 30, {1, 1, 1, 1}, 0.25f, 0, 0.75f, 0.25f);
  Quad(list, "assets/art/tray.png", 10.5f, 280.2f, 490, 560, {1, 1, 1, 1}, 0.25f, 0.25f, 0.75f, 0.75f);
  for (int i = 0; i < 40; ++i) {
    // x runs from -40 to 520 and y from 200 to 900, with sides of 40 to 130, so pictures can cross
    // the left, right and bottom edges.
    const float x = -40 + u(random) * 560, y = 200 + u(random) * 700, side = 40 + u(random) * 90;
    const char* pictures[] = {"assets/art/cell_dark.png", "assets/sprites/glow.png", "assets/art/piece_red.png",
                              "assets/sprites/ring.png"};
    const int kind = i % 4;
    Color c{1, 1, 1, 1};
    if (kind == 1 || kind == 3) c = {1, 0.8f, 0.3f, glowAlpha * u(random)};
    Quad(list, pictures[kind], x, y, side, side * (kind == 0 ? 1.0f : 0.9f), c);
  }
  // Turned: the renderer's triangles.
  const auto first = static_cast<uint32_t>(list.vertices.size());
  const Color c{1, 1, 1, 1};
  list.vertices.insert(list.vertices.end(), {DrawVertex{200, 400, c, 0, 0}, DrawVertex{260, 380, c, 1, 0},
                                             DrawVertex{280, 440, c, 1, 1}, DrawVertex{200, 400, c, 0, 0},
                                             DrawVertex{280, 440, c, 1, 1}, DrawVertex{220, 460, c, 0, 1}});
  DrawCommand turned;
  turned.texture = "assets/sprites/hand.png";
  turned.first = first;
  turned.count = 6;
  list.commands.push_back(turned);
  return list;
}

}  // namespace

TEST(SoftwareRedraw, KeptStretchesAndChangedAreasDrawWhatSdlDraws) {
  ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    const DrawList before = Board(random, 1);
    std::mt19937 again(seed);
    DrawList after = Board(again, 0.5f);  // The same pictures, their glows fainter.
    // Only the command goes; its vertices stay, so the first index of each later command still
    // holds.
    after.commands.erase(after.commands.begin() + 10);   // One goes,
    // Just one of the quad's six vertices moves, not its twin in the second triangle, so the two
    // no longer make a rectangle.
    after.vertices[after.commands[20].first].x += 0.5f;  // one is no longer upright.

    Target sdl(false), kept(true);
    sdl.Draw(before);
    kept.Draw(before);
    EXPECT_EQ(kept.Differ(sdl), 0) << "seed " << seed << ": the whole list";

    const std::vector<ScreenArea> areas = after.ChangedAreas(before, kW, kH, 16, kept.drawer.Rules());
    ASSERT_FALSE(areas.empty());
    // Overlaps would count twice, so the sum is an upper bound. It must stay below 0.8 * 540 * 960
    // = 414720 pixels, or the last check would be close to another full redraw.
    float drawn = 0;
    for (const ScreenArea& a : areas) drawn += a.w * a.h;
    EXPECT_LT(drawn, 0.8f * kW * kH) << "seed " << seed << ": a redraw in parts";
    // This surface still holds the first picture and only the areas are redrawn, so a change that
    // ChangedAreas missed would leave old pixels to be counted.
    kept.Draw(after, &areas);
    sdl.Draw(after);
    EXPECT_EQ(kept.Differ(sdl), 0) << "seed " << seed << ": the changed areas over the older picture";
  }
  IMG_Quit();
}

// A line with a rim shares one texture with it; drawn plain and stretched,
// it gives the pixels of its letters and their rim rendered and drawn as
// lines of their own.
TEST(TextLines, ARimmedLineDrawsWhatItsTwoLinesDrawFromTexturesOfTheirOwn) {
  ASSERT_EQ(TTF_Init(), 0);
  {
    constexpr int kPixels = 60, kRim = 4;
    const std::string font = MATCH3_SOURCE_DIR "/levels/assets/fonts/DejaVuSans-Bold.ttf";
    TTF_Font* plain = TTF_OpenFont(font.c_str(), kPixels);
    TTF_Font* rimmed = TTF_OpenFont(font.c_str(), kPixels);
    ASSERT_TRUE(plain && rimmed);
    // The outline is a setting of the font itself, so the rim needs a handle apart from the
    // letters'.
    TTF_SetFontOutline(rimmed, kRim);
    const float skip = static_cast<float>(TTF_FontLineSkip(plain));
    const Color letters{1, 0.9f, 0.6f, 0.9f}, rim{0.1f, 0.05f, 0.2f, 0.8f};
    DrawList list;
    list.background = {0.2f, 0.3f, 0.5f, 1};
    const float scales[] = {1, 0.6f, 1.3f};
    for (int i = 0; i < 3; ++i) {
      DrawCommand cmd;
      cmd.kind = DrawCommand::Kind::Text;
      cmd.text = i == 0 ? "1240" : "+60";
      // The box is 20 taller than the line, so a line centred in it starts 10 below the top: the
      // cmd.y + 10 used further down.
      cmd.x = 30, cmd.y = 40 + 250.0f * static_cast<float>(i), cmd.w = 400, cmd.h = skip + 20;
      cmd.align = TextAlign::Left;
      cmd.fontPixels = kPixels;
      cmd.color = letters;
      cmd.outlinePixels = kRim;
      cmd.outlineColor = rim;
      cmd.scaleX = cmd.scaleY = scales[i];
      list.commands.push_back(cmd);
    }
    Target shared(false), own(false);
    shared.Draw(list);
    // The same, each line a texture of its own, placed as the renderer places text.
    SDL_SetRenderDrawColor(own.renderer, Byte(0.2f), Byte(0.3f), Byte(0.5f), 255);
    SDL_RenderClear(own.renderer);
    for (const DrawCommand& cmd : list.commands) {
      const float x = cmd.x, y = cmd.y + 10, midX = cmd.x + cmd.w * 0.5f, midY = cmd.y + cmd.h * 0.5f;
      auto draw = [&](TTF_Font* f, float at, Color c) {
        SDL_Surface* line = TTF_RenderUTF8_Blended(f, cmd.text.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(own.renderer, line);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
        SDL_SetTextureAlphaMod(t, Byte(c.a));
        // The outline widens the line by kRim on each side, so the rim's corner moves up and left
        // by that much to surround the plain letters.
        const float lx = x - at, ly = y - at, w = static_cast<float>(line->w), h = static_cast<float>(line->h);
        if (cmd.scaleX == 1) {
          const SDL_Rect to{static_cast<int>(std::lround(lx)), static_cast<int>(std::lround(ly)), line->w, line->h};
          SDL_RenderCopy(own.renderer, t, nullptr, &to);
        } else {
          // Stretches about the centre of the box: at scale 0.6 the left edge at 30 goes to 230 +
          // (30 - 230) * 0.6 = 110. Only an unscaled line is snapped to whole pixels.
          const SDL_FRect to{midX + (lx - midX) * cmd.scaleX, midY + (ly - midY) * cmd.scaleY, w * cmd.scaleX, h * cmd.scaleY};
          SDL_RenderCopyF(own.renderer, t, nullptr, &to);
        }
        SDL_RenderFlush(own.renderer);
        SDL_DestroyTexture(t);
        SDL_FreeSurface(line);
      };
      Color c = rim;
      // The letters' opacity applies to the rim too: 0.8 * 0.9 = 0.72. The rim is drawn first, so
      // the letters lie over it.
      c.a *= letters.a;
      draw(rimmed, kRim, c);
      draw(plain, 0, letters);
    }
    SDL_RenderFlush(own.renderer);
    EXPECT_EQ(shared.Differ(own), 0);
    // Two empty pictures would also be equal, so the text must differ from the bare background.
    Target blank(false);
    DrawList nothing;
    nothing.background = list.background;
    blank.Draw(nothing);
    EXPECT_GT(shared.Differ(blank), 3000) << "the text is drawn";
    TTF_CloseFont(plain);
    TTF_CloseFont(rimmed);
  }
  // The block above has closed both fonts and destroyed the targets by now; a font must not be
  // closed after TTF_Quit.
  TTF_Quit();
}
