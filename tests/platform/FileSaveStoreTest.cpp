// The save file under faults: a writer killed at any point of a save leaves
// on disk the last save it finished or the one it was writing, whole.
#include "platform/files/FileSaveStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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
  int last = 0;
  for (int round = 0; round < 60; ++round) {
    // The writer tells of every save it finished, one byte each, so the kill
    // can wait for it to get going however loaded the machine is, and the
    // file can be held to exactly the last save finished or the next.
    int finished[2];
    ASSERT_EQ(pipe(finished), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Saves one after another until killed, as a game saving after every
      // level would, only without pause.
      close(finished[0]);
      FileSaveStore own(path);
      for (int n = last + 1;; ++n) {
        (void)own.Write(SaveNumber(n));
        (void)!write(finished[1], "s", 1);
      }
    }
    close(finished[1]);
    char byte = 0;
    ASSERT_EQ(read(finished[0], &byte, 1), 1) << "round " << round << ": the writer ended before its first save";
    usleep(static_cast<useconds_t>(random() % 15000));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    int saves = 1;
    for (char bytes[4096]; const ssize_t n = read(finished[0], bytes, sizeof bytes);) {
      ASSERT_GT(n, 0);
      saves += static_cast<int>(n);
    }
    close(finished[0]);

    const auto kept = store.Read();
    ASSERT_TRUE(kept && *kept) << "round " << round << ": " << kept.error();
    const std::string& text = **kept;
    Progress progress;
    std::string problem;
    ASSERT_EQ(progress.FromText(text, problem), Progress::ReadResult::Ok) << "round " << round << ": " << problem;
    const LevelRecord* first = progress.Find("campaign/level0.json");
    ASSERT_NE(first, nullptr);
    const int n = first->score / 100;
    // The one it was writing may have been renamed into place before its
    // byte was sent.
    EXPECT_TRUE(n == last + saves || n == last + saves + 1)
        << "round " << round << ": save " << n << " is on disk after saves " << last + 1 << " to " << last + saves
        << " finished";
    EXPECT_EQ(text, SaveNumber(n)) << "round " << round;
    last = n;
  }
  fs::remove_all(dir);
}

// Four copies of the game saving into one file at once, as four windows
// would, each after every one of its games. Each save reads, merges and
// writes under the lock, so at the end the file holds every copy's records,
// each at its best, and no save failed. Without the lock, saves that read
// the same file each wrote back only their own records, and copies writing
// through one temporary file renamed each other's away.
TEST(FileSaveStore, FourCopiesSavingAtOnceLoseNoRecord) {
  const fs::path dir = fs::temp_directory_path() / ("match3-savers-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "progress.json").string();
  constexpr int kCopies = 4, kGames = 40;
  std::vector<pid_t> copies;
  for (int copy = 0; copy < kCopies; ++copy) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FileSaveStore store(path);
      Progress progress;
      int failed = 0;
      for (int game = 1; game <= kGames; ++game) {
        // A level of its own, and one that every copy plays.
        progress.Record("own" + std::to_string(copy) + ".json", game % 2 == 0, game % 4, game);
        progress.Record("shared.json", false, 0, copy * 1000 + game);
        std::string problem;
        const auto saved = progress.SaveTo(store, problem);
        failed += !saved || *saved != Progress::SaveResult::Saved;
      }
      _exit(failed);
    }
    copies.push_back(pid);
  }
  for (const pid_t pid : copies) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves failed in a copy: " << WEXITSTATUS(status);
  }
  const auto kept = FileSaveStore(path).Read();
  ASSERT_TRUE(kept && *kept) << kept.error();
  Progress progress;
  std::string problem;
  ASSERT_EQ(progress.FromText(**kept, problem), Progress::ReadResult::Ok) << problem;
  for (int copy = 0; copy < kCopies; ++copy) {
    const LevelRecord* own = progress.Find("own" + std::to_string(copy) + ".json");
    ASSERT_NE(own, nullptr) << "copy " << copy << "'s level was lost";
    // The stars of the won (even) games only: game % 4 is 0 or 2 for them.
    EXPECT_EQ(*own, (LevelRecord{true, 2, kGames})) << "copy " << copy;
  }
  EXPECT_EQ(progress.Find("shared.json")->score, (kCopies - 1) * 1000 + kGames);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"progress.json", "progress.json.lock"})) << "no temporary file is left";
  fs::remove_all(dir);
}
