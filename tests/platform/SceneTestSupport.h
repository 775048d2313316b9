#pragma once
// A throw-away levels folder for scene tests, and small asset files.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace m3::test {

class TempLevels {
 public:
  TempLevels() {
    static int count = 0;
    const std::string name = "m3-levels-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    base = std::filesystem::temp_directory_path() / name;
    root = base / "levels";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(root);
  }
  ~TempLevels() {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  TempLevels(const TempLevels&) = delete;
  TempLevels& operator=(const TempLevels&) = delete;

  // Writes a file at a path relative to the levels folder.
  void Write(const std::string& relative, const std::string& bytes) const { WriteAt(root / relative, bytes); }
  static void WriteAt(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path base;  // Holds the levels folder and files outside it.
  std::filesystem::path root;
};

// The signature and the start of the header chunk: the picture's size.
inline std::string PngBytes(uint32_t width = 3, uint32_t height = 2) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
  return bytes;
}

inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string Le16(uint16_t v) { return Le32(v).substr(0, 2); }

// A PCM sound of `dataBytes` bytes of silence.
inline std::string WavBytes(uint32_t sampleRate, uint16_t channels, uint16_t bits, uint32_t dataBytes) {
  const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
  std::string fmt = Le16(1) + Le16(channels) + Le32(sampleRate) + Le32(sampleRate * blockAlign) + Le16(blockAlign) + Le16(bits);
  std::string body = "WAVE" + std::string("fmt ") + Le32(16) + fmt + "data" + Le32(dataBytes) + std::string(dataBytes, '\0');
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace m3::test
