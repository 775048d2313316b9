// Sounds decoded ahead of their first play, through SDL's silent driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/platform/SceneTestSupport.h"

using namespace m3;

namespace {

// Files in memory that count their reads.
class CountingSource : public FileSource {
 public:
  MemorySource files;
  mutable int reads = 0;
  Result<std::string> Resolve(std::string_view relative) const override { return files.Resolve(relative); }
  Result<std::string> Read(const std::string& normal, FileKind kind, size_t prefix) const override {
    ++reads;
    return files.Read(normal, kind, prefix);
  }
  std::string Describe() const override { return "counted"; }
};

int Warnings(const Logger& log) {
  int n = 0;
  for (const LogLine& line : log.Lines()) n += line.level == LogLevel::Warning;
  return n;
}

}  // namespace

TEST(SdlAudio, APreloadedSoundPlaysWithoutReadingItsFileAgainAndAFailureWarnsOnce) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto source = std::make_shared<CountingSource>();
  source->files.Add("sounds/a.wav", test::WavBytes(22050, 1, 16, 4410));
  source->files.Add("sounds/bad.wav", "not a sound");
  Logger log;
  {
    SdlAudio audio(source, log);
    // Before the device opens, as the page does it while waiting for the tap.
    audio.Preload("sounds/a.wav");
    audio.Preload("sounds/bad.wav");
    audio.Preload("sounds/missing.wav");
    EXPECT_EQ(source->reads, 2);
    EXPECT_EQ(Warnings(log), 2) << "the bad file and the missing one";
    ASSERT_TRUE(audio.Open()) << SDL_GetError();
    for (const char* path : {"sounds/a.wav", "sounds/bad.wav", "sounds/missing.wav"}) {
      const AudioClip clip{"", path, 0.2f};
      audio.PlayMusic(&clip, 1, false, 0);
      audio.PlayMusic(&clip, 1, false, 0);
    }
    EXPECT_EQ(source->reads, 2);
    EXPECT_EQ(Warnings(log), 2) << "each failure once";
    // A sound not preloaded is read at its first play, as before.
    source->files.Add("sounds/b.wav", test::WavBytes(22050, 1, 16, 4410));
    const AudioClip late{"", "sounds/b.wav", 0.2f};
    audio.PlayMusic(&late, 1, false, 0);
    EXPECT_EQ(source->reads, 3);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
