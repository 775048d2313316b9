#include "platform/core/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace m3;

namespace {

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A file of any encoding, for what the game's own writer does not make.
std::string WavFile(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
  std::string out = "RIFF";
  PutLe(out, static_cast<uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, encoding, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * channels * bits / 8, 4);
  PutLe(out, static_cast<uint32_t>(channels * bits / 8), 2);
  PutLe(out, bits, 2);
  out += "data";
  PutLe(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Wav, DecodesEachEncodingToMonoAndRefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<float> samples;
  };
  std::string s16, stereo, s24, u8, f32;
  for (int16_t v : {0, 16384, -32768}) PutLe(s16, static_cast<uint16_t>(v), 2);
  for (int16_t v : {16384, -16384, 8192, 8192}) PutLe(stereo, static_cast<uint16_t>(v), 2);
  PutLe(s24, 0x400000, 3);
  PutLe(s24, 0xC00000, 3);
  u8 = std::string{static_cast<char>(128), static_cast<char>(192)};
  for (float v : {0.25f, -1.5f}) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLe(f32, bits, 4);
  }
  const Case cases[] = {
      {"16-bit", WavFile(1, 1, 8000, 16, s16), {0, 0.5f, -1}},
      {"stereo, averaged", WavFile(1, 2, 8000, 16, stereo), {0, 0.25f}},
      {"24-bit", WavFile(1, 1, 8000, 24, s24), {0.5f, -0.5f}},
      {"8-bit, unsigned", WavFile(1, 1, 8000, 8, u8), {0, 0.5f}},
      {"floats, as they are", WavFile(3, 1, 8000, 32, f32), {0.25f, -1.5f}},
      {"the writer's own", EncodeWav({0.5f, -0.25f, 2.0f}, 8000), {16384 / 32768.0f, -8192 / 32768.0f, 32767 / 32768.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodeWav(c.file, 8000);
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ(decoded->size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR((*decoded)[i], c.samples[i], 1e-4f) << i;
  }
  EXPECT_EQ(DecodeWav(WavFile(0x11, 1, 22050, 4, std::string(256, '\0')), 22050).error(),
            "its samples are encoded as 17 with 4 bits, not PCM or 32-bit floats");
  EXPECT_EQ(DecodeWav("RIFF", 22050).error(), "it has no RIFF/WAVE header");
}

// Resampled once, a one-shot ends on its last sample; a ring keeps its
// length in time, and its last sample leans towards its first.
TEST(Wav, ALoopIsResampledAsARing) {
  const std::string ramp = EncodeWav({0, 0.25f, 0.5f, 0.75f}, 1000);
  const auto once = DecodeWav(ramp, 2000);
  const auto ring = DecodeWav(ramp, 2000, true);
  ASSERT_TRUE(once && ring);
  const float q = 1.0f / 32767;  // The 16-bit steps of the file.
  const std::vector<float> expectedOnce = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f};
  const std::vector<float> expectedRing = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.375f};
  ASSERT_EQ(once->size(), expectedOnce.size());
  ASSERT_EQ(ring->size(), expectedRing.size());
  for (size_t i = 0; i < expectedRing.size(); ++i) EXPECT_NEAR((*ring)[i], expectedRing[i], 2 * q) << i;
  for (size_t i = 0; i < expectedOnce.size(); ++i) EXPECT_NEAR((*once)[i], expectedOnce[i], 2 * q) << i;
}

// The campaign's tracks loop sample for sample, so each must run on from
// its last sample into its first as from any sample into the next: no step
// at the seam larger than the steps of the music around it, and no fade.
TEST(Wav, TheCampaignsTracksAreMadeToLoop) {
  const std::filesystem::path sounds = std::filesystem::path(MATCH3_SOURCE_DIR) / "levels/assets/sounds";
  int tracks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("music_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++tracks;
    const std::string bytes = ReadFile(entry.path());
    const auto format = ParseWav(bytes);
    ASSERT_TRUE(format) << format.error();
    const auto s = DecodeWav(bytes, static_cast<int>(format->sampleRate));
    ASSERT_TRUE(s) << s.error();
    const size_t n = s->size();
    float around = 0;  // The largest step within 10 ms of the seam, on either side.
    const size_t near = format->sampleRate / 100;
    for (size_t i = 1; i < near; ++i)
      around = std::max({around, std::fabs((*s)[i] - (*s)[i - 1]), std::fabs((*s)[n - i] - (*s)[n - i - 1])});
    EXPECT_LE(std::fabs(s->front() - s->back()), around);
    auto rms = [&](size_t from, size_t count) {
      double sum = 0;
      for (size_t i = from; i < from + count; ++i) sum += (*s)[i] * (*s)[i];
      return std::sqrt(sum / static_cast<double>(count));
    };
    EXPECT_GT(rms(n - near, near), 0.2 * rms(0, n)) << "the end does not fade out";
    EXPECT_GT(rms(0, near), 0.2 * rms(0, n)) << "nor the beginning in";
  }
  EXPECT_EQ(tracks, 5);
}
