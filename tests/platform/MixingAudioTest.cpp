// What a player hears, recorded through the game's mixer by `match3-sim play
// --sound`: the board-clearing swap of two colour bombs plays one chime per
// piece in the same frame, the largest pile-up the game makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Wav.h"
#include "tests/tools/sim/SimFiles.h"

using namespace m3;

namespace {

// A board of the given size with no line, two colour bombs side by side in
// the middle.
std::string BombsSideBySide(int width, int height, const std::string& colours) {
  std::string text;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const bool bomb = y == height / 2 && (x == width / 2 - 1 || x == width / 2);
      text += bomb ? '*' : colours[static_cast<size_t>(x + 2 * y) % colours.size()];
      text += x + 1 < width ? ' ' : '\n';
    }
  }
  return text;
}

struct Heard {
  std::vector<float> samples;
  int rate = 0;
  size_t clearsAtOnce = 0;  // The most clear sounds played in one frame.
};

Heard Record(const std::string& level, int width, int height, const std::string& colours) {
  test::SimFiles f;
  const std::string board = f.Write("board.txt", BombsSideBySide(width, height, colours));
  const int x = width / 2 - 1, y = height / 2;
  const std::string script = f.Write("swap.txt", "begin\nwait 1\nsettle\nswap " + std::to_string(x) + " " +
                                                     std::to_string(y) + " " + std::to_string(x + 1) + " " +
                                                     std::to_string(y) + "\nsettle\nwait 1\n");
  const std::string wav = (f.dir / "heard.wav").string();
  const test::SimResult r = test::Sim({"play", std::string(MATCH3_SOURCE_DIR) + "/levels/" + level, "--board", board,
                                       "--script", script, "--sound", wav});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Heard heard;
  std::map<long, size_t> clearsByFrame;
  for (const auto& e : r.Events("sound"))
    if (e["clip"].get<std::string>().rfind("clear", 0) == 0) ++clearsByFrame[e["frame"].get<long>()];
  for (const auto& [frame, count] : clearsByFrame) heard.clearsAtOnce = std::max(heard.clearsAtOnce, count);
  const std::string bytes = test::ReadAll(wav);
  const auto format = ParseWav(bytes);
  EXPECT_TRUE(format) << format.error();
  heard.rate = format ? static_cast<int>(format->sampleRate) : 0;
  auto samples = DecodeWav(bytes, heard.rate);
  if (samples) heard.samples = *std::move(samples);
  return heard;
}

}  // namespace

TEST(MixingAudio, ABoardFullOfClearsNeverReachesFullScale) {
  struct Case {
    const char* level;
    int width, height;
    const char* colours;
  };
  // The fixture keeps every voice; the campaign caps the copies of a clip.
  for (const Case& c : {Case{"test/scored.json", 8, 9, "BGOPRY"}, Case{"campaign/level01.json", 7, 7, "BGRYP"}}) {
    SCOPED_TRACE(c.level);
    const Heard heard = Record(c.level, c.width, c.height, c.colours);
    EXPECT_GE(heard.clearsAtOnce, static_cast<size_t>(c.width * c.height - 2));
    ASSERT_GT(heard.samples.size(), static_cast<size_t>(heard.rate * 3));
    float peak = 0;
    size_t full = 0;
    for (float s : heard.samples) {
      peak = std::max(peak, std::fabs(s));
      full += std::fabs(s) >= 32767.0f / 32768.0f;
    }
    EXPECT_EQ(full, 0u) << "samples at full scale";
    EXPECT_GT(peak, 0.5f) << "the clears are heard";
  }
}
