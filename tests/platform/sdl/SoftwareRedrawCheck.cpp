// The software window's redraws against SDL's own drawing: pictures kept
// stretched, and changed areas redrawn over an older picture, must give the
// very pixels SDL gives drawing the whole list itself.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/core/DrawList.h"
#include "platform/core/Log.h"
#include "platform/files/FolderSource.h"
#include "platform/sdl/SdlRenderer.h"

using namespace m3;

namespace {

constexpr int kW = 540, kH = 960;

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
    SDL_RenderFlush(renderer);
  }
  // Pixels that differ from another target's.
  int Differ(const Target& o) const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto at = [&](const SDL_Surface* s) {
          return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] & 0xffffff;
        };
        n += at(surface) != at(o.surface);
      }
    return n;
  }
};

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
  std::uniform_real_distribution<float> u(0, 1);
  DrawList list;
  Quad(list, "assets/art/bg_chapter1.png", 0, 0, kW, kH, {1, 1, 1, 1}, 0.1f, 0, 0.9f, 1);
  Quad(list, "assets/art/tray.png", 10.5f, 250.2f, 30, 30, {1, 1, 1, 1}, 0, 0, 0.25f, 0.25f);
  Quad(list, "assets/art/tray.png", 40.5f, 250.2f, 460, 30, {1, 1, 1, 1}, 0.25f, 0, 0.75f, 0.25f);
  Quad(list, "assets/art/tray.png", 10.5f, 280.2f, 490, 560, {1, 1, 1, 1}, 0.25f, 0.25f, 0.75f, 0.75f);
  for (int i = 0; i < 40; ++i) {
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
    after.commands.erase(after.commands.begin() + 10);   // One goes,
    after.vertices[after.commands[20].first].x += 0.5f;  // one is no longer upright.

    Target sdl(false), kept(true);
    sdl.Draw(before);
    kept.Draw(before);
    EXPECT_EQ(kept.Differ(sdl), 0) << "seed " << seed << ": the whole list";

    const std::vector<ScreenArea> areas = after.ChangedAreas(before, kW, kH, 16, kept.drawer.Rules());
    ASSERT_FALSE(areas.empty());
    float drawn = 0;
    for (const ScreenArea& a : areas) drawn += a.w * a.h;
    EXPECT_LT(drawn, 0.8f * kW * kH) << "seed " << seed << ": a redraw in parts";
    kept.Draw(after, &areas);
    sdl.Draw(after);
    EXPECT_EQ(kept.Differ(sdl), 0) << "seed " << seed << ": the changed areas over the older picture";
  }
  IMG_Quit();
}
