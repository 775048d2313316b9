#include "game/Campaign.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/Types.h"
#include "game/LevelMap.h"
#include "game/LevelTip.h"
#include "hud/MessageWindow.h"
#include "hud/PauseMenu.h"
#include "shared/GameEvents.h"
#include "platform/core/Input.h"
#include "platform/files/FolderSource.h"
#include "platform/core/SaveStore.h"
#include "platform/core/Widgets.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"
#include "play/Script.h"
#include "play/ScriptPlayer.h"
#include "tools/sim/Session.h"

using namespace m3;
using namespace m3::sim;
using namespace m3::play;

namespace {

// The shipped campaign's list and map, with its first two levels.
constexpr const char* kTwoLevels = R"({"title": "Test Campaign", "map": "campaign/map.json", "levels": [
  {"file": "campaign/level01.json", "goal": "first"}, {"file": "campaign/level02.json"}]})";

// A store that can be told to refuse writes (a full storage) or to refuse
// moving a save aside (no room for the copy).
struct FlakyStore : MemorySaveStore {
  bool refusesWrites = false, refusesAside = false;
  Result<> Write(const std::string& t) override {
    if (refusesWrites) return Error{"the storage is full"};
    return MemorySaveStore::Write(t);
  }
  Result<std::string> SetAside() override {
    if (refusesAside) return Error{"no room for a copy"};
    return MemorySaveStore::SetAside();
  }
};

ScriptCommand Command(ScriptKind kind, int number = 0) {
  ScriptCommand c{kind, 1};
  c.x1 = number;
  return c;
}

class CampaignFlow : public ::testing::Test {
 protected:
  void Start(uint64_t seed = 1, const char* listText = kTwoLevels) {
    const Result<CampaignList> list = ParseCampaignList(listText, "test.json");
    ASSERT_TRUE(list) << list.error();
    std::string error;
    auto found = files.Find(std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/campaign.json", std::nullopt);
    ASSERT_TRUE(found) << found.error();
    file = found.value_or(sim::LevelFile{});
    SessionOptions options;
    options.seed = seed;
    options.campaign = *list;
    options.save = &store;
    session = std::make_unique<Session>(file, options);
    ASSERT_EQ(session->Start().error(), "");
  }

  void Press(ScriptKind kind, int number = 0) {
    ASSERT_EQ(session->Play(Command(kind, number)).error(), "");
    // The closing stage takes a second before it acts on its controls.
    session->Wait(kind == ScriptKind::Begin ? 0.1 : 1.5);
  }

  // Plays the best-scoring swap each time until the closing message shows.
  void PlayToTheEnd() {
    std::string error;
    while (!session->closingShown() && session->engine().clock().time < 900) {
      if (session->AcceptsSwap()) {
        const std::vector<SwapChoice> swaps = FindSwaps(*session->board());
        ASSERT_FALSE(swaps.empty());
        SwapChoice best = swaps.front();
        for (const SwapChoice& s : swaps)
          if (s.firstClearScore > best.firstClearScore) best = s;
        session->PointerOnCell(PointerType::Down, best.x1, best.y1);
        session->Frame();
        session->PointerOnCell(PointerType::Move, best.x2, best.y2);
        session->Frame();
        session->ReleasePointer();
      }
      session->Frame();
    }
    ASSERT_TRUE(session->closingShown());
  }

  // Wins the level on the screen, retrying after a loss.
  void WinTheLevel() {
    for (int attempt = 0; attempt < 6; ++attempt) {
      Press(ScriptKind::Begin);
      PlayToTheEnd();
      if (session->result().winner) return;
      Press(ScriptKind::Retry);
    }
    FAIL() << "the best-scoring swaps never won " << session->engine().activeSceneName();
  }

  std::string Scene() const { return session->engine().activeSceneName(); }

  std::vector<LevelButton*> Buttons() const {
    std::vector<LevelButton*> found;
    session->engine().world().VisitScene([&](GameObject& o) {
      if (auto* b = o.GetComponent<LevelButton>()) found.push_back(b);
      return true;
    });
    return found;
  }

  // What the map says about keeping progress; empty when it says nothing.
  std::string Notice() const {
    const LevelMap* map = session->engine().world().FindObjectOfType<LevelMap>();
    if (!map || !map->noticeText || !map->noticeText->gameObject().activeInHierarchy()) return "";
    return map->noticeText->text;
  }

  LevelFiles files{GameTypes()};
  LevelFile file;
  FlakyStore store;
  std::unique_ptr<Session> session;
};

TEST(CampaignList, ReadsTheListAndRefusesBadOnes) {
  const Result<CampaignList> parsed = ParseCampaignList(kTwoLevels, "c.json");
  ASSERT_TRUE(parsed) << parsed.error();
  const CampaignList& list = *parsed;
  EXPECT_EQ(list.title, "Test Campaign");
  EXPECT_EQ(list.map, "campaign/map.json");
  ASSERT_EQ(list.levels.size(), 2u);
  EXPECT_EQ(list.levels[0].goal, "first");
  EXPECT_EQ(list.levels[1].goal, "");
  EXPECT_LT(list.levels[0].target, 0) << "no target unless the list sets one";
  EXPECT_TRUE(list.chapters.empty());

  // Chapters cover the levels in order; a level may carry its designed win rate.
  const Result<CampaignList> chaptered = ParseCampaignList(
      R"({"map": "m.json", "chapters": [{"title": "One", "levels": 2}, {"title": "Two", "levels": 1}],
          "levels": [{"file": "a", "target": 0.9}, {"file": "b"}, {"file": "c", "target": 0.4}]})",
      "c.json");
  ASSERT_TRUE(chaptered) << chaptered.error();
  EXPECT_DOUBLE_EQ(chaptered->levels[0].target, 0.9);
  EXPECT_EQ(chaptered->chapters[1].title, "Two");
  EXPECT_EQ(chaptered->ChapterOf(1), 0);
  EXPECT_EQ(chaptered->ChapterOf(2), 1);
  EXPECT_EQ(chaptered->ChapterOf(3), -1);

  const std::pair<const char*, const char*> bad[] = {
      {R"({"map": "m.json", "levels": []})", "c.json: levels: expected a list of at least one level, found a list"},
      {R"({"levels": [{"file": "a.json"}]})", "c.json: map: expected the map's scene file"},
      {R"({"map": "m.json", "levels": [{"file": 3}]})", "c.json: levels[0].file: expected a string, found the number 3"},
      {R"({"map": "m.json", "levels": [{"goal": "x"}]})", "c.json: levels[0].file: expected the level's file"},
      {R"({"map": "m.json", "levels": [{"file": "a", "stars": 3}]})", "c.json: levels[0].stars: unknown key"},
      {R"({"map": "m.json", "levels": [], "extra": 1})", "c.json: "},
      {R"({"map": "m.json", "levels": [{"file": "a", "target": 1.5}]})",
       "c.json: levels[0].target: expected a win rate from 0 to 1"},
      {R"({"map": "m.json", "chapters": [{"title": "A", "levels": 2}], "levels": [{"file": "a"}]})",
       "c.json: chapters: expected chapters that hold the 1 levels, found chapters of 2"},
      {R"({"map": "m.json", "chapters": [{"levels": 1}], "levels": [{"file": "a"}]})",
       "c.json: chapters[0].title: expected the chapter's title"},
      {R"({"map": "m.json", "chapters": [{"title": "A", "levels": 0}], "levels": [{"file": "a"}]})",
       "c.json: chapters[0].levels: expected how many levels"},
      {R"({"map": "m.json", "chapters": [{"title": "A", "levels": 1, "music": ""}], "levels": [{"file": "a"}]})",
       "c.json: chapters[0].music: expected the path of a WAV sound"},
      {R"({"map": "m.json", "levels": [)", "c.json: line 1"},
  };
  for (const auto& [text, message] : bad) {
    const std::string error = ParseCampaignList(text, "c.json").error();
    EXPECT_EQ(error.rfind(message, 0), 0u) << text << "\n  gave: " << error;
  }
}

TEST(CampaignSeeds, TheFirstGameTakesTheSessionSeedAndTheOthersDiffer) {
  EXPECT_EQ(GameSeed(42, 0), 42u);
  EXPECT_NE(GameSeed(42, 1), GameSeed(42, 2));
  EXPECT_NE(GameSeed(42, 1), GameSeed(43, 1));
  for (uint64_t g = 1; g < 50; ++g) EXPECT_LT(GameSeed(~0ull, g), 1ull << 63) << "--seed must take every logged seed";
}

// The whole loop a player goes through: the map with only level 1 open, a
// win that opens level 2 and is saved, "next", then "map" after a loss, and
// a restart that finds it all again.
TEST_F(CampaignFlow, MapLevelWinNextAndARestartKeepsTheProgress) {
  Start();
  EXPECT_EQ(Scene(), "Map");
  std::vector<LevelButton*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[0]->isUnlocked());
  EXPECT_FALSE(buttons[1]->isUnlocked());

  Press(ScriptKind::Level, 2);
  EXPECT_EQ(Scene(), "Map") << "a locked level does not open";
  Press(ScriptKind::Level, 1);
  EXPECT_EQ(Scene(), "Level 1");
  WinTheLevel();
  if (HasFatalFailure()) return;
  const LevelRecord* record = session->campaign()->Record(0);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->won);
  EXPECT_EQ(record->stars, session->result().stars);
  EXPECT_EQ(record->score, session->result().score);
  EXPECT_TRUE(store.has) << "saved after the game";
  EXPECT_TRUE(session->campaign()->IsUnlocked(1));

  std::string error;
  EXPECT_FALSE(FindControl(session->engine(), "GameManager.RetryLevel")) << "a win offers next, not retry";
  EXPECT_TRUE(FindControl(session->engine(), "GameManager.OpenMap"));
  Press(ScriptKind::Next);
  EXPECT_EQ(Scene(), "Level 2");

  // Whatever the result of level 2, its closing message leads to the map.
  Press(ScriptKind::Begin);
  PlayToTheEnd();
  EXPECT_TRUE(FindControl(session->engine(), session->result().winner ? "GameManager.NextLevel"
                                                                       : "GameManager.RetryLevel"));
  Press(ScriptKind::Map);
  EXPECT_EQ(Scene(), "Map");
  buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[1]->isUnlocked());

  // A restart with the same store.
  const LevelRecord kept = *record;
  session.reset();
  Start(7);
  EXPECT_EQ(Scene(), "Map");
  ASSERT_NE(session->campaign()->Record(0), nullptr);
  EXPECT_EQ(*session->campaign()->Record(0), kept);
  EXPECT_TRUE(Buttons()[1]->isUnlocked());
  Press(ScriptKind::Level, 2);
  EXPECT_EQ(Scene(), "Level 2");
  for (const LogLine& line : session->engine().log().Lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
}

// A chapter's track plays in its levels instead of the level's own, and the
// map keeps its own; the level deals the same board as with its own music.
TEST_F(CampaignFlow, AChaptersLevelsPlayItsMusic) {
  constexpr const char* kChapters = R"({"map": "campaign/map.json", "chapters": [
    {"title": "One", "levels": 1, "music": "assets/sounds/music_chapter3.wav"}, {"title": "Two", "levels": 1}],
    "levels": [{"file": "campaign/level01.json"}, {"file": "campaign/level02.json"}]})";
  std::vector<std::string> boards;
  for (const char* list : {kTwoLevels, kChapters}) {
    Start(5, list);
    ASSERT_NE(session->engine().music(), nullptr);
    EXPECT_EQ(session->engine().music()->name, "music_map");
    Press(ScriptKind::Level, 1);
    Press(ScriptKind::Begin);
    session->Wait(2);
    ASSERT_NE(session->engine().music(), nullptr);
    EXPECT_EQ(session->engine().music()->name, list == kChapters ? "music_chapter3" : "music_chapter1");
    boards.push_back(FormatBoardText(session->CurrentBoard()));
  }
  EXPECT_EQ(boards[0], boards[1]);

  const Result<CampaignList> missing = ParseCampaignList(
      R"({"map": "campaign/map.json", "chapters": [{"title": "One", "levels": 1, "music": "assets/sounds/none.wav"}],
          "levels": [{"file": "campaign/level01.json"}]})",
      "c.json");
  ASSERT_TRUE(missing) << missing.error();
  Campaign campaign(session->engine(), *missing, 1);
  LevelLibrary library(FolderSource::Open(std::filesystem::path(MATCH3_SOURCE_DIR) / "levels"), GameTypes());
  EXPECT_EQ(campaign.Register(library).error().rfind("the music of chapter \"One\": ", 0), 0u)
      << campaign.Register(library).error();
}

// Each game gets a seed of its own, logged, so a retry deals a new board and
// any one game can be played again alone.
// A level wears its chapter's background, whichever layout it takes in.
TEST_F(CampaignFlow, EachChapterHasItsOwnBackground) {
  Start(1, R"({"title": "T", "map": "campaign/map.json", "levels": [
    {"file": "campaign/level01.json"}, {"file": "campaign/level02.json"}],
    "chapters": [{"title": "A", "levels": 1}, {"title": "B", "levels": 1}]})");
  auto background = [&] {
    const Camera* camera = Camera::Main(session->engine());
    return camera && camera->backgroundSprite ? camera->backgroundSprite->name : "";
  };
  Press(ScriptKind::Level, 1);
  EXPECT_EQ(background(), "bg_chapter1");
  session->campaign()->RecordResult("Level 1", true, 1000, 1);
  session->campaign()->Play(1);
  session->Wait(0.1);
  EXPECT_EQ(Scene(), "Level 2");
  EXPECT_EQ(background(), "bg_chapter2");
}

// The map marks the next level to play, opens scrolled to it, counts the
// stars gathered and gives each chapter its stretch of the path.
TEST_F(CampaignFlow, TheMapOpensAtTheNextLevelWithTheStarsGathered) {
  std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/campaign.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Start(1, text.c_str());
  for (int level = 1; level <= 12; ++level)
    session->campaign()->RecordResult("Level " + std::to_string(level), true, 1000, level % 3 + 1);
  session->campaign()->OpenMap();
  session->Wait(0.1);
  LevelMap* map = session->engine().world().FindObjectOfType<LevelMap>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->NextLevel(), 12);
  EXPECT_GT(map->scroll(), 0) << "level 13 lies below the first screen";
  // Three stars a level: the campaign's whole count, however many levels it holds.
  EXPECT_EQ(map->starsText->text, "24/" + std::to_string(3 * session->campaign()->size()));
  // Level 13's button stands in the view, and the marker on it.
  Button* next = FindLevelControl(session->engine(), 13);
  ASSERT_NE(next, nullptr);
  const Rect shown = next->GetComponent<RectTransform>()->WorldRect();
  const Rect view = map->content->ParentRect();
  EXPECT_GT(shown.y, view.y);
  EXPECT_LT(shown.y + shown.h, view.y + view.h);
  int banners = 0;
  session->engine().world().VisitScene([&](GameObject& o) {
    banners += o.name == "BannerText";
    return true;
  });
  EXPECT_EQ(banners, static_cast<int>(session->campaign()->list().chapters.size())) << "one title a chapter";
}

TEST_F(CampaignFlow, EveryGameLogsItsOwnSeed) {
  Start(99);
  Press(ScriptKind::Level, 1);
  Press(ScriptKind::Begin);
  PlayToTheEnd();
  const uint64_t first = session->campaign()->lastSeed();
  EXPECT_EQ(first, 99u);
  Press(session->result().winner ? ScriptKind::Map : ScriptKind::Retry);
  if (Scene() == "Map") Press(ScriptKind::Level, 1);
  EXPECT_EQ(Scene(), "Level 1");
  EXPECT_NE(session->campaign()->lastSeed(), first);
  int seeds = 0;
  for (const LogLine& line : session->engine().log().Lines())
    if (line.text.rfind("Level 1: seed ", 0) == 0) ++seeds;
  EXPECT_EQ(seeds, 2);
}

// The opening says what wins the level, as the map's goal line does: the
// first score goal (the stars for more are on the meter), and the line itself;
// the closing message has no room for it.
TEST_F(CampaignFlow, TheOpeningNamesTheScoreToWinAndTheGoalLine) {
  Start();
  Press(ScriptKind::Level, 1);
  auto text = [&](const char* name) -> const Text* {
    GameObject* o = session->engine().world().FindByName(name);
    return o && o->activeInHierarchy() ? o->GetComponent<Text>() : nullptr;
  };
  ASSERT_NE(text("MessageText"), nullptr);
  EXPECT_EQ(text("MessageText")->text, "score goal \n600");
  ASSERT_NE(text("GoalLine"), nullptr);
  EXPECT_EQ(text("GoalLine")->text, "first");
  Press(ScriptKind::Begin);
  PlayToTheEnd();
  EXPECT_EQ(text("GoalLine"), nullptr);

  // A collection level leads with what must be collected, the score second;
  // its goal row goes back to its place for the close.
  session->campaign()->progress().Record("campaign/level01.json", true, 1, 700);
  session->campaign()->OpenMap();
  session->Wait(0.2);
  Press(ScriptKind::Level, 2);
  auto* window = session->engine().world().FindObjectOfType<MessageWindow>();
  ASSERT_NE(window, nullptr);
  auto* row = window->collectionGoalLayout->GetComponent<RectTransform>();
  ASSERT_NE(text("MessageText"), nullptr);
  EXPECT_EQ(text("MessageText")->text, "collect");
  EXPECT_EQ(window->messageImage->sprite, window->collectIcon);
  EXPECT_EQ(window->goalImage->sprite, window->movesIcon);
  EXPECT_EQ(row->anchoredPosition, window->openingGoalRowPosition);
  EXPECT_TRUE(window->collectionGoalLayout->activeInHierarchy());
  ASSERT_NE(text("ScoreToWin"), nullptr);
  EXPECT_EQ(text("ScoreToWin")->text, "and score 500");
  Press(ScriptKind::Begin);
  PlayToTheEnd();
  EXPECT_EQ(text("ScoreToWin"), nullptr);
  EXPECT_NE(row->anchoredPosition, window->openingGoalRowPosition);
}

// Two copies of the game on one save (a browser tab and the home-screen
// app): a game won in one survives the other's next save, and a newer game's
// save that came in meanwhile is not written over.
TEST_F(CampaignFlow, ASaveKeepsWhatAnotherCopyOfTheGameSavedMeanwhile) {
  Start();
  Progress other;
  other.Record("campaign/level02.json", true, 2, 900);
  store.text = other.ToText();
  store.has = true;
  session->campaign()->RecordResult("Level 1", true, 700, 1);
  Progress saved;
  std::string problem;
  ASSERT_EQ(saved.FromText(store.text, problem), Progress::ReadResult::Ok) << problem;
  ASSERT_NE(saved.Find("campaign/level02.json"), nullptr) << "the other copy's level was lost";
  EXPECT_EQ(*saved.Find("campaign/level02.json"), (LevelRecord{true, 2, 900}));
  EXPECT_EQ(*saved.Find("campaign/level01.json"), (LevelRecord{true, 1, 700}));

  std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/tests/game/saves/newer.json", std::ios::binary);
  const std::string newer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(newer.empty());
  store.text = newer;
  const int writes = store.writes;
  session->campaign()->RecordResult("Level 1", true, 1500, 3);
  session->campaign()->RecordResult("Level 1", true, 1800, 3);
  EXPECT_EQ(store.text, newer);
  EXPECT_EQ(store.writes, writes);
  int warnings = 0;
  for (const LogLine& line : session->engine().log().Lines()) warnings += line.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
}

// When progress cannot be kept the player hears it on the map, once: a store
// that refuses a save, a newer game's save, no store at all. A damaged save
// too large to move aside no longer keeps every later save out: the first
// save replaces it.
TEST_F(CampaignFlow, TheMapSaysOnceWhenProgressCannotBeKeptAndADamagedSaveIsReplaced) {
  store.refusesWrites = true;
  Start();
  session->Frame();
  EXPECT_EQ(Notice(), "") << "nothing has failed yet";
  session->campaign()->RecordResult("Level 1", true, 700, 1);
  session->campaign()->OpenMap();
  session->Wait(0.2);
  EXPECT_EQ(Notice(), "Progress could not be saved:\nthe storage is full or turned off");
  session->campaign()->RecordResult("Level 1", true, 900, 2);
  session->campaign()->OpenMap();
  session->Wait(0.2);
  EXPECT_EQ(Notice(), "") << "said once";
  EXPECT_TRUE(session->campaign()->IsUnlocked(1)) << "the game goes on with what it holds";

  std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/tests/game/saves/newer.json", std::ios::binary);
  store = FlakyStore();
  store.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  store.has = true;
  Start();
  session->Frame();
  EXPECT_EQ(Notice(), "Progress is not saved:\na newer version of the game saved here");

  store = FlakyStore();
  store.text = "a damaged save too large to copy";
  store.has = true;
  store.refusesAside = true;
  Start();
  session->Frame();
  EXPECT_EQ(Notice(), "");
  session->campaign()->RecordResult("Level 1", true, 700, 1);
  Progress saved;
  std::string problem;
  EXPECT_EQ(saved.FromText(store.text, problem), Progress::ReadResult::Ok) << problem << " in " << store.text;

  session->campaign()->KeepNothing("storage is off");
  session->campaign()->OpenMap();
  session->Wait(0.2);
  EXPECT_EQ(Notice(), "Progress is not saved:\nstorage is turned off here");
}

// Back during a level opens the pause menu, and from the menu goes to the
// map; on the map nothing takes it, so the program leaves as usual.
TEST_F(CampaignFlow, BackOpensThePauseMenuThenTheMapAndLeavesFromTheMap) {
  Start();
  Press(ScriptKind::Level, 1);
  Press(ScriptKind::Begin);
  EXPECT_TRUE(session->engine().Back());
  session->Frame();
  EXPECT_TRUE(session->engine().paused());
  EXPECT_EQ(Scene(), "Level 1");
  EXPECT_TRUE(session->engine().Back());
  session->Wait(0.5);
  EXPECT_EQ(Scene(), "Map");
  EXPECT_FALSE(session->engine().paused());
  EXPECT_FALSE(session->engine().Back());
}

// A player who gives a level up from the pause menu lands on the map, running.
// The browser's page has the level editor beside it and listens for the
// control in the map's settings; the window and the simulator do not, and do
// not show it (the settings' closing control then stands alone in the middle).
TEST_F(CampaignFlow, TheMapShowsTheEditorsControlOnlyToAProgramThatListens) {
  Start();
  session->Frame();
  std::string error;
  ASSERT_TRUE(session->PressControl("SettingsPanel.Open", error)) << error;
  session->Frame();
  EXPECT_FALSE(FindControl(session->engine(), "LevelMap.OpenEditor"));
  const Button* close = FindControl(session->engine(), "SettingsPanel.Close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->gameObject().GetComponent<RectTransform>()->anchoredPosition.x, 0);
  int asked = 0;
  Subscription heard = session->engine().events().Subscribe<EditorAsked>([&](const EditorAsked&) { ++asked; });
  ASSERT_EQ(session->engine().LoadSceneNow("Map").error(), "");
  session->Frame();
  ASSERT_TRUE(session->PressControl("SettingsPanel.Open", error)) << error;
  session->Frame();
  close = FindControl(session->engine(), "SettingsPanel.Close");
  ASSERT_NE(close, nullptr);
  EXPECT_GT(close->gameObject().GetComponent<RectTransform>()->anchoredPosition.x, 0) << "beside the editor's";
  ASSERT_TRUE(session->PressControl("LevelMap.OpenEditor", error)) << error;
  session->Wait(0.2);
  EXPECT_EQ(asked, 1);
}

TEST_F(CampaignFlow, ThePauseMenuLeadsBackToTheMap) {
  Start();
  Press(ScriptKind::Level, 1);
  Press(ScriptKind::Begin);
  session->engine().SetPaused(true);
  session->Frame();
  std::string error;
  ASSERT_TRUE(session->PressControl("PauseMenu.OpenMap", error)) << error;
  session->Wait(0.5);
  EXPECT_EQ(Scene(), "Map");
  EXPECT_FALSE(session->engine().paused());
  EXPECT_EQ(session->campaign()->Record(0), nullptr) << "a level given up records no game";
}

}  // namespace

namespace {

// A map taller than the screen scrolls with a drag, stops at its ends, and a
// press that became a drag plays nothing; a tap still does.
TEST(LevelMapScroll, ADragScrollsThePathAndIsNoTap) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "match3-map-scroll" / "levels";
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir / "assets");
  fs::copy(fs::path(MATCH3_SOURCE_DIR) / "levels/assets", dir / "assets", fs::copy_options::recursive);
  std::ifstream in(fs::path(MATCH3_SOURCE_DIR) / "levels/campaign/map.json");
  std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "\"spacingY\": 230", to = "\"spacingY\": 350";
  ASSERT_NE(map.find(from), std::string::npos);
  map.replace(map.find(from), from.size(), to);
  std::ofstream(dir / "map.json") << map;
  CampaignList list{"Tall", "map.json", {}};
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "l" + std::to_string(i) + ".json";
    std::ofstream(dir / name) << R"({"name": "L)" << i << R"(", "standalone": false, "objects": []})";
    list.levels.push_back({name, ""});
  }
  LevelFiles files(GameTypes());
  LevelFile file;
  std::string error;
  auto found = files.Find((dir / "map.json").string(), std::nullopt);
  ASSERT_TRUE(found) << found.error();
  file = found.value_or(sim::LevelFile{});
  SessionOptions options;
  options.campaign = list;
  Session session(file, options);
  ASSERT_EQ(session.Start().error(), "");
  session.Frame();
  LevelMap* map2 = session.engine().world().FindObjectOfType<LevelMap>();
  ASSERT_NE(map2, nullptr);
  ASSERT_GT(map2->MaxScroll(), 0) << "twelve steps of 350 do not fit";

  Button* first = FindLevelControl(session.engine(), 1);
  Result<Vec2> at = ControlPoint(session.engine(), first, "level 1");
  ASSERT_TRUE(at) << at.error();
  Input& input = session.engine().input();
  input.Push({PointerType::Down, at->x, at->y});
  session.Frame();
  for (int step = 1; step <= 10; ++step) {
    input.Push({PointerType::Move, at->x, at->y - 20.0f * static_cast<float>(step)});
    session.Frame();
  }
  EXPECT_GT(map2->scroll(), 0) << "the path follows the finger up";
  at = ControlPoint(session.engine(), first, "level 1");
  ASSERT_TRUE(at) << at.error();
  input.Push({PointerType::Up, at->x, at->y});
  session.Frames(3);
  EXPECT_EQ(session.engine().activeSceneName(), "Map") << "a drag that ends on a level plays nothing";

  input.Push({PointerType::Down, at->x, at->y + 10});
  session.Frame();
  input.Push({PointerType::Move, at->x, at->y + 10 - 5000});
  session.Frame();
  EXPECT_FLOAT_EQ(map2->scroll(), map2->MaxScroll()) << "and stops at the end";
  input.Push({PointerType::Up, at->x, at->y});
  session.Frame();
  EXPECT_EQ(session.engine().activeSceneName(), "Map");
  // Level 1 is now under the title bar, which takes the press: back to the top.
  input.Push({PointerType::Down, at->x, 600});
  session.Frame();
  input.Push({PointerType::Move, at->x, 5600});
  session.Frame();
  input.Push({PointerType::Up, at->x, 5600});
  session.Frame();
  EXPECT_FLOAT_EQ(map2->scroll(), 0) << "and at the top";

  ASSERT_EQ(session.Play(Command(ScriptKind::Level, 1)).error(), "");
  session.Frames(3);
  EXPECT_EQ(session.engine().activeSceneName(), "L1");
  fs::remove_all(dir.parent_path());
}

}  // namespace

namespace {

// Level 1 teaches the swap. Its tip shows when the board first takes a swap,
// the hint waits while it shows, the first touch hides it, and the save
// remembers it until the player asks for the tips again.
TEST_F(CampaignFlow, ATipShowsOncePerSaveUntilThePlayerAsksForThemAgain) {
  std::vector<std::string> shown;
  int hints = 0;
  Subscription heard, hinted;
  auto start = [&](uint64_t seed) {
    heard = {};
    hinted = {};
    Start(seed);
    heard = session->engine().events().Subscribe<TipShown>([&](const TipShown& e) {
      shown.push_back(e.tip + " " + std::to_string(e.x1) + "," + std::to_string(e.y1) + ">" + std::to_string(e.x2) +
                      "," + std::to_string(e.y2));
    });
    hinted = session->engine().events().Subscribe<HintShown>([&](const HintShown&) { ++hints; });
  };
  auto begin = [&] {
    Press(ScriptKind::Begin);
    session->Wait(3);
  };
  auto tip = [&] { return session->engine().world().FindObjectOfType<LevelTip>(); };

  start(1);
  Press(ScriptKind::Level, 1);
  begin();
  ASSERT_EQ(shown, (std::vector<std::string>{"swap 3,0>2,0"}));
  ASSERT_NE(tip(), nullptr);
  EXPECT_TRUE(tip()->isShowing());
  EXPECT_TRUE(tip()->card->activeSelf());
  session->Wait(6);
  EXPECT_EQ(hints, 0) << "no hint over the tip, however long it shows";
  session->PointerOnCell(PointerType::Down, 0, 6);
  session->Frame();
  session->ReleasePointer();
  session->Frames(2);
  EXPECT_FALSE(tip()->isShowing()) << "the first touch hides it";
  EXPECT_FALSE(tip()->card->activeSelf());
  session->Wait(6);
  EXPECT_EQ(hints, 1) << "the hint comes back once the tip has gone";
  ASSERT_TRUE(store.has);
  EXPECT_NE(store.text.find("\"tipsSeen\""), std::string::npos) << "saved at once";

  heard = {};
  hinted = {};
  session.reset();
  start(7);
  Press(ScriptKind::Level, 1);
  begin();
  EXPECT_EQ(shown.size(), 1u) << "not again on the same save";

  session->engine().world().FindObjectOfType<PauseMenu>()->ShowTipsAgain();
  session->engine().LoadScene(Scene());
  session->Frame();
  begin();
  EXPECT_EQ(shown.size(), 2u) << "shown again once asked for";
}

// The card says what the hand shows: it stays on screen and off the two cells
// of the swap (level 1's is on the bottom row, where the card starts) on a
// tall phone, a wide one, a tablet, and after a turn while it shows.
TEST_F(CampaignFlow, ATipsCardStaysOnScreenAndOffItsSwap) {
  Start(1);
  Press(ScriptKind::Level, 1);
  Press(ScriptKind::Begin);
  session->Wait(3);
  Engine& engine = session->engine();
  const LevelTip* tip = engine.world().FindObjectOfType<LevelTip>();
  ASSERT_TRUE(tip && tip->isShowing());
  for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{780, 1688}, std::pair{1688, 780}, std::pair{1536, 2048},
                             std::pair{780, 1688}}) {
    engine.SetScreenSize(w, h);
    session->Frames(2);
    ASSERT_TRUE(tip->isShowing());
    const Camera* camera = Camera::Main(engine);
    ASSERT_NE(camera, nullptr);
    const Rect card = tip->card->GetComponent<RectTransform>()->ScreenRect();
    const std::string at = std::to_string(w) + " x " + std::to_string(h);
    EXPECT_GE(card.x, 0) << at;
    EXPECT_GE(card.y, 0) << at;
    EXPECT_LE(card.x + card.w, static_cast<float>(w) + 0.5f) << at;
    EXPECT_LE(card.y + card.h, static_cast<float>(h) + 0.5f) << at;
    const float half = camera->WorldToScreen({0.5f, 0, 0}).x - camera->WorldToScreen({0, 0, 0}).x;
    for (const auto& [x, y] : {std::pair{tip->fromX, tip->fromY}, std::pair{tip->toX, tip->toY}}) {
      const Vec2 c = camera->WorldToScreen({static_cast<float>(x), static_cast<float>(y), 0});
      const bool apart = c.x + half <= card.x || c.x - half >= card.x + card.w || c.y + half <= card.y ||
                         c.y - half >= card.y + card.h;
      EXPECT_TRUE(apart) << "the card covers cell " << x << "," << y << " at " << at;
    }
  }
}

}  // namespace

namespace {

// Two chapters of one level each, and the celebration scene.
constexpr const char* kTwoChapters = R"({"title": "Test Campaign", "map": "campaign/map.json",
  "celebration": "campaign/celebration.json",
  "chapters": [{"title": "The Meadow", "levels": 1}, {"title": "The River", "levels": 1}],
  "levels": [{"file": "campaign/level01.json"}, {"file": "campaign/level02.json"}]})";

// A chapter finished for the first time is celebrated on the way to the next
// level; the last level ends in the campaign's own screen, not the map.
TEST_F(CampaignFlow, AFinishedChapterIsCelebratedOnceAndTheLastLevelEndsTheCampaign) {
  std::vector<std::string> shown;
  Start(1, kTwoChapters);
  Subscription heard = session->engine().events().Subscribe<CelebrationShown>([&](const CelebrationShown& e) {
    shown.push_back(std::string(e.campaignComplete ? "campaign" : "chapter") + " " + std::to_string(e.chapter) + " " +
                    std::to_string(e.stars) + "/" + std::to_string(e.maxStars));
  });
  auto text = [&](const char* id) {
    std::string found = "?";
    session->engine().world().VisitScene([&](GameObject& o) {
      if (auto* t = o.GetComponent<Text>(); t && o.name == id) found = t->text;
      return true;
    });
    return found;
  };
  Press(ScriptKind::Level, 1);
  WinTheLevel();
  if (HasFatalFailure()) return;
  const int stars = session->campaign()->Record(0)->stars;
  Press(ScriptKind::Next);
  EXPECT_EQ(Scene(), "Celebration");
  ASSERT_EQ(shown, (std::vector<std::string>{"chapter 0 " + std::to_string(stars) + "/3"}));
  EXPECT_EQ(text("Title"), "chapter 1\ncomplete!");
  EXPECT_EQ(text("Detail"), "The Meadow");
  Press(ScriptKind::Next);
  EXPECT_EQ(Scene(), "Level 2") << "continue goes on to the next chapter's first level";

  WinTheLevel();
  if (HasFatalFailure()) return;
  Press(ScriptKind::Next);
  EXPECT_EQ(Scene(), "Celebration");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].rfind("campaign 1 ", 0), 0u) << shown[1] << ": the last chapter, the whole campaign's stars";
  EXPECT_EQ(text("Title"), "campaign\ncomplete!");
  Press(ScriptKind::Map);
  EXPECT_EQ(Scene(), "Map");

  // Won again, a chapter's end goes straight on: it was celebrated already.
  Press(ScriptKind::Level, 1);
  WinTheLevel();
  if (HasFatalFailure()) return;
  Press(ScriptKind::Next);
  EXPECT_EQ(Scene(), "Level 2");
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
