/*
 * Reads WAV bytes into mono float samples at a wanted rate, and writes such samples back as 16-bit
 * mono PCM. Decoding first walks the chunks to find the format and where the sample data lies,
 * then averages the channels of each frame, and last resamples by linear interpolation if the
 * rates differ. Errors are phrases that begin with "its" or "it", for a caller to put after a
 * file's name.
 */
#include "platform/core/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace m3 {

namespace {
uint32_t Le32(std::string_view b, size_t at) {
  // Through unsigned char, since a plain char may be signed and 0x80 would then fill the upper
  // bits with ones.
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}
uint16_t Le16(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(b[at + i])); };
  return static_cast<uint16_t>(u(0) | (u(1) << 8));
}
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

Result<WavFormat> ParseWav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return Error{"it has no RIFF/WAVE header"};
  WavFormat f;
  bool haveFormat = false, haveData = false;
  // Chunks are an id, a little-endian size and the body, padded to even size.
  for (uint64_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(static_cast<size_t>(at), 4);
    const uint64_t size = Le32(bytes, static_cast<size_t>(at + 4));
    const uint64_t body = at + 8;
    // The sum is 64-bit, so a size close to 4 GiB cannot wrap round and pass this check.
    if (body + size > bytes.size()) return Error{"its \"" + std::string(id) + "\" chunk runs past the end of the file"};
    if (id == "fmt ") {
      if (size < 16) return Error{"its format chunk is too short"};
      const auto b = static_cast<size_t>(body);
      f.encoding = Le16(bytes, b);
      f.channels = Le16(bytes, b + 2);
      f.sampleRate = Le32(bytes, b + 4);
      f.byteRate = Le32(bytes, b + 8);
      f.bitsPerSample = Le16(bytes, b + 14);
      // The extensible format keeps the real encoding in its sub-format.
      if (f.encoding == 0xFFFE && size >= 26) f.encoding = Le16(bytes, b + 24);
      if (f.channels == 0 || f.sampleRate == 0 || f.byteRate == 0)
        return Error{"its format chunk gives no channels, sample rate or byte rate"};
      haveFormat = true;
    } else if (id == "data") {
      f.dataAt = static_cast<size_t>(body);
      f.dataSize = static_cast<size_t>(size);
      haveData = true;
    }
    // An odd body has one padding byte: a chunk at 12 with size 5 has its body at 20, and the next
    // starts at 26. If the file ends without that byte, the loop just stops.
    at = body + size + (size & 1);
  }
  if (!haveFormat) return Error{"it has no format chunk"};
  if (!haveData) return Error{"it has no data chunk"};
  return f;
}

Result<std::vector<float>> DecodeWav(std::string_view bytes, int rate, bool loop) {
  Result<WavFormat> parsed = ParseWav(bytes);
  if (!parsed) return Error{parsed.error()};
  const WavFormat& f = *parsed;
  const int width = f.bitsPerSample / 8;
  // A width of at least 1, with the parser's refusal of zero channels, keeps frameBytes above zero
  // for the division below.
  const bool isPcm = f.encoding == 1 && f.bitsPerSample % 8 == 0 && width >= 1 && width <= 4;
  const bool isFloat = f.encoding == 3 && f.bitsPerSample == 32;
  if (!isPcm && !isFloat)
    return Error{"its samples are encoded as " + std::to_string(f.encoding) + " with " +
                 std::to_string(f.bitsPerSample) + " bits, not PCM or 32-bit floats"};
  const size_t frameBytes = static_cast<size_t>(width) * f.channels;
  // Rounds down, so a partial last frame is dropped: 10 bytes of 4-byte frames give 2.
  const size_t frames = f.dataSize / frameBytes;
  std::vector<float> mono(frames);
  const char* data = bytes.data() + f.dataAt;
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < f.channels; ++c) {
      const char* at = data + i * frameBytes + static_cast<size_t>(c * width);
      if (isFloat) {
        float v;
        std::memcpy(&v, at, 4);
        sum += v;
      } else if (width == 1) {
        // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 about 0.992.
        sum += (static_cast<float>(static_cast<unsigned char>(*at)) - 128.0f) / 128.0f;
      } else {
        // Little-endian signed: the top byte carries the sign.
        int32_t v = static_cast<signed char>(at[width - 1]);
        // For 16 bits, the bytes 00 80 start at -128 and give -32768, which divided by 2^15 is -1.
        for (int k = width - 2; k >= 0; --k) v = v * 256 + static_cast<unsigned char>(at[k]);
        sum += static_cast<float>(static_cast<double>(v) / std::ldexp(1.0, 8 * width - 1));
      }
    }
    mono[i] = sum / f.channels;
  }
  // Empty audio must leave here, as frames - 1 below would wrap.
  if (static_cast<int>(f.sampleRate) == rate || mono.empty()) return mono;
  // Source frames per output sample. From 22050 to 44100 it is 0.5: 4 frames make 8 samples as a
  // loop, 7 as a one-shot.
  const double step = static_cast<double>(f.sampleRate) / rate;
  // A ring keeps its length in time; a one-shot ends on its last sample.
  const auto count = loop ? static_cast<size_t>(std::llround(static_cast<double>(frames) / step))
                          : static_cast<size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double at = static_cast<double>(i) * step;
    const auto k = std::min(static_cast<size_t>(at), frames - 1);
    const float t = static_cast<float>(at - static_cast<double>(k));
    // Past the last frame a loop blends into its first, so the seam is smooth; a one-shot holds
    // its last value.
    const float next = k + 1 < frames ? mono[k + 1] : loop ? mono[0] : mono[k];
    out[i] = mono[k] + (next - mono[k]) * t;
  }
  return out;
}

std::string EncodeWav(const std::vector<float>& samples, int rate) {
  const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36, so 3 samples
  // give 42.
  PutLe(out, 36 + dataSize, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, static_cast<uint32_t>(rate), 4);
  PutLe(out, static_cast<uint32_t>(rate) * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, dataSize, 4);
  for (float s : samples) {
    // Clamped first, so 2.0 becomes 32767 rather than overflowing; -1 becomes -32767.
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    PutLe(out, static_cast<uint16_t>(v), 2);
  }
  return out;
}

}  // namespace m3
