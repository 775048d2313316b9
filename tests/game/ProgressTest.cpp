// Saved progress: what a save holds, and what happens to a save that is
// damaged, from a newer game, or caught by a failed write. The saves are
// fixture files in tests/game/saves/.
#include "game/Progress.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "game/Campaign.h"
#include "platform/core/Engine.h"
#include "platform/files/FileSaveStore.h"

using namespace m3;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& name) {
  return Slurp(fs::path(MATCH3_SOURCE_DIR) / "tests/game/saves" / name);
}

CampaignList TwoLevels() {
  return {"Test", "campaign/map.json", {{"campaign/level01.json", ""}, {"campaign/level02.json", ""}}};
}

// A folder of the test's own holding progress.json, and a campaign that
// keeps its progress there.
class SaveFolder : public ::testing::Test {
 protected:
  SaveFolder() {
    dir = fs::temp_directory_path() / ("match3-save-" + std::string(::testing::UnitTest::GetInstance()
                                                                         ->current_test_info()
                                                                         ->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = dir / "progress.json";
  }
  ~SaveFolder() override { fs::remove_all(dir); }

  void Put(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static void TempFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // Starts the campaign on the save: answers its warnings.
  std::vector<std::string> Open() {
    campaign = std::make_unique<Campaign>(engine, TwoLevels(), 1);
    store = std::make_unique<FileSaveStore>(path.string());
    campaign->UseStore(store.get());
    std::vector<std::string> warnings;
    for (const LogLine& line : engine.log().Lines())
      if (line.level == LogLevel::Warning) warnings.push_back(line.text);
    return warnings;
  }

  // A game's result, saved as the closing stage saves it.
  void Finish(const std::string& level, bool won, int stars, int score) {
    campaign->progress().Record(level, won, stars, score);
    campaign->Save();
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir, path;
  Engine engine;
  std::unique_ptr<FileSaveStore> store;
  std::unique_ptr<Campaign> campaign;
};

TEST_F(SaveFolder, AGoodSaveLoadsItsRecordsAndSettingsAndWritesBackTheSameText) {
  Put(Fixture("good.json"));
  EXPECT_TRUE(Open().empty());
  const LevelRecord* first = campaign->progress().Find("campaign/level01.json");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, (LevelRecord{true, 2, 1450}));
  EXPECT_EQ(*campaign->progress().Find("campaign/level02.json"), (LevelRecord{false, 0, 800}));
  EXPECT_EQ(campaign->progress().settings(), nlohmann::json({{"music", false}})) << "kept for the settings' owner";
  EXPECT_EQ(campaign->progress().ToText(), Fixture("good.json"));
  EXPECT_TRUE(campaign->IsUnlocked(1));

  Finish("campaign/level02.json", true, 3, 2000);
  EXPECT_EQ(Files(), (std::vector<std::string>{"progress.json", "progress.json.lock"})) << "no temporary file is left";
  Progress reread;
  std::string problem;
  ASSERT_EQ(reread.FromText(Slurp(path), problem), Progress::ReadResult::Ok) << problem;
  EXPECT_EQ(*reread.Find("campaign/level02.json"), (LevelRecord{true, 3, 2000}));
  EXPECT_EQ(reread.settings(), nlohmann::json({{"music", false}}));
}

// The settings live in the same save: applied at once from it, and a change
// is written at once, next to the progress.
TEST_F(SaveFolder, TheSettingsAreKeptInTheSaveWithTheProgress) {
  Put(Fixture("good.json"));
  ASSERT_TRUE(Open().empty());
  campaign->KeepSettings();
  EXPECT_FALSE(engine.services().settings().music);
  EXPECT_TRUE(engine.services().settings().sound);
  Settings quiet = engine.services().settings();
  quiet.sound = false;
  engine.services().SetSettings(quiet);
  Progress reread;
  std::string problem;
  ASSERT_EQ(reread.FromText(Slurp(path), problem), Progress::ReadResult::Ok) << problem;
  EXPECT_EQ(SettingsFromJson(reread.settings()), quiet);
  EXPECT_EQ(*reread.Find("campaign/level01.json"), (LevelRecord{true, 2, 1450})) << "the progress stays";
}

TEST_F(SaveFolder, NoSaveStartsFromTheBeginningQuietly) {
  EXPECT_TRUE(Open().empty());
  EXPECT_TRUE(campaign->progress().levels().empty());
  EXPECT_TRUE(campaign->IsUnlocked(0));
  EXPECT_FALSE(campaign->IsUnlocked(1));
  EXPECT_TRUE(Files().empty()) << "nothing is written before a game ends";
}

// Each damaged save is moved aside byte for byte, one warning names where it
// went, the game starts afresh, and the next save is a new file.
TEST_F(SaveFolder, ADamagedSaveIsSetAsideWithOneWarningAndNeverOverwritten) {
  const std::pair<const char*, const char*> damaged[] = {
      {"truncated.json", "it is not readable JSON"},
      {"tampered.json", "its check sum does not match"},
      {"bad-record.json", "the record of \"campaign/level01.json\" is not valid"},
      {"empty.json", "it is empty"},
      {"binary.json", "it is not readable JSON"},
      {"other-game.json", "it is not a save of this game"},
  };
  for (const auto& [name, why] : damaged) {
    SCOPED_TRACE(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine.log().Clear();
    const std::string bytes = Fixture(name);
    Put(bytes);
    const std::vector<std::string> warnings = Open();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(why), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("progress.json.bad"), std::string::npos) << warnings[0];
    EXPECT_TRUE(campaign->progress().levels().empty());
    EXPECT_FALSE(campaign->IsUnlocked(1));
    EXPECT_EQ(Files(), (std::vector<std::string>{"progress.json.bad", "progress.json.lock"}));
    EXPECT_EQ(Slurp(dir / "progress.json.bad"), bytes);

    Finish("campaign/level01.json", true, 1, 700);
    EXPECT_EQ(Slurp(dir / "progress.json.bad"), bytes) << "the set-aside save stays as it was";
    Progress fresh;
    std::string problem;
    EXPECT_EQ(fresh.FromText(Slurp(path), problem), Progress::ReadResult::Ok) << problem;
  }
}

// A launch that finds the save damaged, while another copy of the game saves
// over it before the launch sets it aside: the copy's fresh save stays the
// save (once it was set aside as "damaged", and the copy's records were lost
// to both), and the launch takes it in.
TEST_F(SaveFolder, ADamagedSaveThatAnotherCopySavedOverIsNotSetAside) {
  // The other copy saves just after the launch's first look.
  struct SavedOverAfterTheFirstLook : FileSaveStore {
    using FileSaveStore::FileSaveStore;
    Kept Read() override {
      Kept kept = FileSaveStore::Read();
      if (std::exchange(first, false)) {
        FileSaveStore other(Name());
        Progress theirs;
        theirs.Record("campaign/level01.json", true, 3, 4060);
        std::string problem;
        EXPECT_EQ(*theirs.SaveTo(other, problem), Progress::SaveResult::Saved) << problem;
      }
      return kept;
    }
    bool first = true;
  };
  Put(Fixture("truncated.json"));
  campaign = std::make_unique<Campaign>(engine, TwoLevels(), 1);
  store = std::make_unique<SavedOverAfterTheFirstLook>(path.string());
  campaign->UseStore(store.get());
  for (const LogLine& line : engine.log().Lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
  EXPECT_EQ(Files(), (std::vector<std::string>{"progress.json", "progress.json.lock"}));
  const LevelRecord* theirs = campaign->progress().Find("campaign/level01.json");
  ASSERT_NE(theirs, nullptr) << "the other copy's records were set aside";
  EXPECT_EQ(*theirs, (LevelRecord{true, 3, 4060}));
  Finish("campaign/level02.json", true, 1, 700);
  Progress reread;
  std::string problem;
  ASSERT_EQ(reread.FromText(Slurp(path), problem), Progress::ReadResult::Ok) << problem;
  EXPECT_EQ(reread.Find("campaign/level01.json")->score, 4060);
}

TEST_F(SaveFolder, ASecondDamagedSaveTakesTheNextFreeName) {
  std::ofstream(dir / "progress.json.bad") << "the first";
  Put(Fixture("truncated.json"));
  ASSERT_EQ(Open().size(), 1u);
  EXPECT_EQ(Slurp(dir / "progress.json.bad"), "the first");
  EXPECT_EQ(Slurp(dir / "progress.json.bad2"), Fixture("truncated.json"));
}

TEST_F(SaveFolder, ASaveFromANewerGameIsKeptAndNeverWritten) {
  const std::string bytes = Fixture("newer.json");
  Put(bytes);
  const std::vector<std::string> warnings = Open();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("newer version"), std::string::npos) << warnings[0];
  EXPECT_TRUE(campaign->progress().levels().empty());
  Finish("campaign/level01.json", true, 3, 5000);
  Finish("campaign/level02.json", true, 3, 5000);
  EXPECT_EQ(Slurp(path), bytes);
  EXPECT_EQ(Files(), (std::vector<std::string>{"progress.json"})) << "a newer game's save is not even locked";
  EXPECT_TRUE(campaign->IsUnlocked(1)) << "this launch still plays on";
}

// A write that cannot finish (here its lock cannot be taken) leaves the old
// save whole, and says so.
TEST_F(SaveFolder, AFailedWriteLeavesTheOldSave) {
  Put(Fixture("good.json"));
  ASSERT_TRUE(Open().empty());
  fs::create_directories(dir / "progress.json.lock");
  Finish("campaign/level02.json", true, 3, 9000);
  EXPECT_EQ(Slurp(path), Fixture("good.json"));
  int warnings = 0;
  for (const LogLine& line : engine.log().Lines())
    if (line.level == LogLevel::Warning && line.text.find("cannot be saved") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  // A temporary file left behind by a writer that died is cleared away.
  fs::remove_all(dir / "progress.json.lock");
  std::ofstream(dir / "progress.json.tmp-99999-0") << "{\"half\": ";
  Finish("campaign/level02.json", true, 3, 9500);
  EXPECT_EQ(Files(), (std::vector<std::string>{"progress.json", "progress.json.lock"}));
  Progress reread;
  std::string problem;
  ASSERT_EQ(reread.FromText(Slurp(path), problem), Progress::ReadResult::Ok) << problem;
  EXPECT_EQ(reread.Find("campaign/level02.json")->score, 9500);
}

// A folder, a FIFO (whose reader would block) or a device at the save's path
// is never read, moved aside or written over: `--save Documents` once moved
// the player's folder to Documents.bad.
TEST_F(SaveFolder, OnlyARegularFileIsEverReadMovedOrReplacedAtTheSavePath) {
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"it is a folder, not a file", [&] { TempFile(path / "letter.txt", "mine"); }},
      {"it is a FIFO, not a regular file", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"it is a device, not a regular file", [&] { fs::create_symlink("/dev/null", path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine.log().Clear();
    c.make();
    const std::vector<std::string> before = Files();
    EXPECT_EQ(FileSaveStore(path.string()).Check().error(), c.what);
    const std::vector<std::string> warnings = Open();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("will not save"), std::string::npos) << warnings[0];
    Finish("campaign/level01.json", true, 1, 700);
    EXPECT_EQ(Files(), before) << "nothing was renamed, made or replaced";
  }
  EXPECT_TRUE(fs::is_symlink(path));
}

// A link to the save stands for the file it leads to, and stays a link.
TEST_F(SaveFolder, ALinkToTheSaveIsFollowedAndKept) {
  const fs::path real = dir / "elsewhere.json";
  TempFile(real, Fixture("good.json"));
  fs::create_symlink(real, path);
  EXPECT_TRUE(Open().empty());
  EXPECT_EQ(campaign->progress().Find("campaign/level01.json")->score, 1450);
  Finish("campaign/level02.json", true, 3, 2000);
  EXPECT_TRUE(fs::is_symlink(path));
  Progress reread;
  std::string problem;
  ASSERT_EQ(reread.FromText(Slurp(real), problem), Progress::ReadResult::Ok) << problem;
  EXPECT_EQ(reread.Find("campaign/level02.json")->score, 2000);
}

TEST(ProgressRecord, KeepsTheBestOfEveryGameAndStarsOfWonGamesOnly) {
  Progress p;
  EXPECT_TRUE(p.Record("a", false, 1, 300)) << "a first game is news";
  EXPECT_EQ(*p.Find("a"), (LevelRecord{false, 0, 300})) << "a lost game earns no stars";
  EXPECT_FALSE(p.Record("a", false, 3, 100)) << "nor does a worse one";
  EXPECT_TRUE(p.Record("a", true, 1, 250));
  EXPECT_EQ(*p.Find("a"), (LevelRecord{true, 1, 300}));
  EXPECT_TRUE(p.Record("a", false, 3, 900));
  EXPECT_EQ(*p.Find("a"), (LevelRecord{true, 1, 900})) << "a win stays won; a later loss adds its score only";
  p.Record("b", true, 7, -5);
  EXPECT_EQ(*p.Find("b"), (LevelRecord{true, 3, 0})) << "out-of-range results are clamped";
  EXPECT_EQ(p.Find("c"), nullptr);
}

// Earlier games kept the stars of lost games: such a record reads as none,
// the rest of the save as it was.
TEST_F(SaveFolder, AnOldSavesStarsOfALevelNeverWonReadAsNone) {
  Put(Fixture("stars-without-win.json"));
  EXPECT_TRUE(Open().empty()) << "the save is good, only read by the new rule";
  EXPECT_EQ(*campaign->progress().Find("campaign/level01.json"), (LevelRecord{true, 2, 1450}));
  EXPECT_EQ(*campaign->progress().Find("campaign/level02.json"), (LevelRecord{false, 0, 800}));
  EXPECT_EQ(campaign->progress().ToText(), Fixture("good.json"));
}

}  // namespace

// Any whole format above ours is a newer game's save, kept as it is, however
// large: 2^64 - 1 once read as -1, a damaged save to be set aside.
TEST(ProgressText, EveryFormatAboveOursIsANewerGamesSave) {
  const std::pair<const char*, Progress::ReadResult> cases[] = {
      {"2", Progress::ReadResult::Newer},
      {"9223372036854775808", Progress::ReadResult::Newer},
      {"18446744073709551615", Progress::ReadResult::Newer},
      {"0", Progress::ReadResult::Damaged},
      {"-1", Progress::ReadResult::Damaged},
      {"1.5", Progress::ReadResult::Damaged},
  };
  for (const auto& [format, result] : cases) {
    Progress progress;
    std::string problem;
    EXPECT_EQ(progress.FromText(std::string(R"({"game": "match3", "format": )") + format + "}", problem), result) << format;
    if (result == Progress::ReadResult::Newer) {
      EXPECT_NE(problem.find(std::string("(format ") + format + ")"), std::string::npos) << problem;
    }
  }
}

TEST(ProgressText, AProblemIsOneLineWhateverTheFileHolds) {
  // Found by fuzzing: a key with a line break in it, named by the parser's
  // path, broke the warning in two.
  Progress progress;
  std::string problem;
  EXPECT_EQ(progress.FromText("{\"levels\": {\"a\\nb\": {\"x\": 1, \"x\": 2}}}", problem), Progress::ReadResult::Damaged);
  EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  EXPECT_NE(problem.find("a\\nb"), std::string::npos) << problem;
}
