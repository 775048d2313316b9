// The save file under faults: a writer killed at any point of a save leaves
// on disk the last save it finished or the one it was writing, whole.
#include "platform/files/FileSaveStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "game/Progress.h"

using namespace m3;
namespace fs = std::filesystem;

namespace {

// Save number n: forty levels, each with a score that names the save.
std::string SaveNumber(int n) {
  Progress p;
  for (int i = 0; i < 40; ++i) p.Record("campaign/level" + std::to_string(i) + ".json", i % 2 == 0, i % 4, n * 100 + i);
  return p.ToText();
}

}  // namespace

TEST(FileSaveStore, AWriterKilledAtRandomPointsLeavesTheOldSaveOrTheNew) {
  const fs::path dir = fs::temp_directory_path() / ("match3-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "progress.json").string();
  FileSaveStore store(path);
  ASSERT_EQ(store.Write(SaveNumber(0)).error(), "");

  std::mt19937 random(18);
  int last = 0, advanced = 0;
  for (int round = 0; round < 60; ++round) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Saves one after another until killed, as a game saving after every
      // level would, only without pause.
      FileSaveStore own(path);
      for (int n = last + 1;; ++n) (void)own.Write(SaveNumber(n));
    }
    usleep(static_cast<useconds_t>(random() % 15000));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);

    const auto kept = store.Read();
    ASSERT_TRUE(kept && *kept) << "round " << round << ": " << kept.error();
    const std::string& text = **kept;
    Progress progress;
    std::string problem;
    ASSERT_EQ(progress.FromText(text, problem), Progress::ReadResult::Ok) << "round " << round << ": " << problem;
    const LevelRecord* first = progress.Find("campaign/level0.json");
    ASSERT_NE(first, nullptr);
    const int n = first->score / 100;
    EXPECT_GE(n, last) << "round " << round << ": an older save came back";
    EXPECT_EQ(text, SaveNumber(n)) << "round " << round;
    advanced += n > last;
    last = n;
  }
  EXPECT_GT(advanced, 10) << "the writer was killed before most saves even began";
  fs::remove_all(dir);
}
