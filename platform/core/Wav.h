#pragma once
// RIFF/WAVE sound files, read and written without a sound library: the
// clips' lengths for the scene loader, the samples themselves for the
// headless mixer, and recordings of its output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace m3 {

struct WavFormat {
  uint16_t encoding = 0;  // 1: integer PCM, 3: floating point.
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t bitsPerSample = 0;
  size_t dataAt = 0;  // Offset of the samples in the file.
  size_t dataSize = 0;
};

// The format and where the samples lie. Fails with what is wrong ("it has no
// data chunk").
Result<WavFormat> ParseWav(std::string_view bytes);
// The samples as mono floats at `rate` (channels averaged, resampled
// linearly). Takes 8, 16, 24 and 32-bit PCM and 32-bit floats. A sound made
// to loop is resampled as a ring, its end running on into its beginning, so
// that it goes round without a seam at the new rate too.
Result<std::vector<float>> DecodeWav(std::string_view bytes, int rate, bool loop = false);
// 16-bit PCM mono; samples beyond ±1 are cut.
std::string EncodeWav(const std::vector<float>& samples, int rate);

}  // namespace m3
