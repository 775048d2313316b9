#pragma once
// The campaign: the levels in the order they are played, the map they are
// chosen on, and the progress that unlocks them. The program makes one per
// engine and keeps it for as long as the engine runs; game code reaches it
// through Campaign::Of, and finds none when a single level is played.
//
// Each game of a campaign level gets its own seed, logged when the level
// loads: the first is the program's seed, the later ones follow from it. So
// a fixed --seed replays a whole session, and any one game can be replayed
// alone with `match3 --level FILE --seed N`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Progress.h"
#include "platform/core/Assets.h"
#include "platform/core/Result.h"
#include "platform/core/Events.h"
#include "platform/core/Settings.h"

namespace m3 {

class Engine;
class LevelLibrary;
class SaveStore;

struct CampaignEntry {
  std::string file;  // Relative to the levels folder.
  std::string goal;  // A short line; may be empty.
  // The designed share of games that the simulator's search bot wins, from 0
  // to 1; below 0 when the list sets none. The game itself ignores it.
  double target = -1;
};

// A run of levels that belong together: the campaign's levels in order, the
// first `levels` of them the first chapter, the next ones the second, and so
// on. Pictures and music per chapter hang on here.
struct CampaignChapter {
  std::string title;
  int levels = 0;
  // A track for its levels, played instead of the level's own music (a WAV
  // path relative to the levels folder); empty: each level's own.
  std::string music;
};

struct CampaignList {
  std::string title;
  std::string map;  // The map's scene file.
  std::vector<CampaignEntry> levels;
  std::vector<CampaignChapter> chapters;  // Empty: no chapters; else they cover every level.
  // The scene that celebrates a finished chapter and the finished campaign;
  // empty: the game goes on to the next level or the map.
  std::string celebration;
  // The chapter of a level (by index from 0), or -1 without chapters.
  int ChapterOf(int level) const;
};

// Reads the text of a campaign list; a bad one answers one line:
// "<shownAs>: <json.path>: <what was expected>".
Result<CampaignList> ParseCampaignList(const std::string& text, const std::string& shownAs);

// The campaign also keeps the player's settings, in the same save (see
// KeepSettings).
class Campaign : public SettingsStore {
 public:
  Campaign(Engine& engine, CampaignList list, uint64_t seed);
  ~Campaign() override;
  Campaign(const Campaign&) = delete;
  Campaign& operator=(const Campaign&) = delete;

  // The campaign of this engine, or none.
  static Campaign* Of(const Engine& engine);

  // Registers the map and every level with the engine; each must read, and
  // no two levels may share a scene name. `whenOpened`: the levels and the
  // celebration are compiled as they are first opened (see
  // LevelLibrary::RegisterLater), not all before the map.
  Result<> Register(LevelLibrary& library, bool whenOpened = false);
  // Keeps the progress in this store from now on, reading what it holds. A
  // damaged save is set aside and a save from a newer game is left alone
  // (and never written); either way one warning says so and play starts
  // from the beginning. A damaged save that cannot be set aside (too large
  // to copy in a full storage) is replaced by the next save instead of
  // keeping every later one out. No store at all keeps nothing, and says so
  // (`why`: the reason, for the warning).
  void UseStore(SaveStore* store);
  void KeepNothing(const std::string& why);
  // Makes this the engine's settings store, applying the saved settings now,
  // until the campaign goes.
  void KeepSettings();

  const CampaignList& list() const { return list_; }
  int size() const { return static_cast<int>(list_.levels.size()); }
  const std::string& mapScene() const { return mapScene_; }
  const std::string& SceneOf(int index) const { return scenes_.at(static_cast<size_t>(index)); }
  // The level with this scene name, or -1.
  int IndexOfScene(const std::string& scene) const;
  // Null when the level was never finished.
  const LevelRecord* Record(int index) const;
  // Level 1 always; a later one once the level before it is won.
  bool IsUnlocked(int index) const;

  // Scene changes, taking effect at the end of the frame. Play ignores a
  // level that is locked or out of range.
  void OpenMap();
  void Play(int index);
  // After a game of the active level: its successor (the map after the last
  // level), or the same level again.
  void Next();
  void Retry();
  // From the celebration: the level after the one that finished the
  // chapter, or the map once the campaign is complete.
  void ContinueAfterCelebration();
  // What the celebration scene shows.
  struct CelebrationText {
    std::string title, detail;
    int stars = 0, maxStars = 0;
  };
  CelebrationText Celebrated() const;
  bool celebratesCampaign() const { return celebration_.campaignComplete; }
  int celebratedChapter() const { return celebration_.chapter; }

  // The result of a game of a campaign level (by scene name); anything else
  // is ignored. Saved at once.
  void RecordResult(const std::string& scene, bool won, int score, int stars);

  // First-time tips: whether this save has shown the tip, and keeping that
  // it has (saved at once). The player's "show tips again" forgets them all.
  bool TipSeen(const std::string& tip) const;
  void MarkTipSeen(const std::string& tip);
  void ForgetTips();

  const Progress& progress() const { return progress_; }
  Progress& progress() { return progress_; }
  // Writes the progress to the store, unless there is none or it holds a
  // newer game's save, keeping the levels another copy of the game saved
  // there meanwhile. A failed write is a warning; play goes on.
  bool Save();
  uint64_t lastSeed() const { return lastSeed_; }
  // A short line for the player when progress cannot be kept (no storage, a
  // full one, a newer game's save): the map shows it, once a launch, and
  // takes it so that it does not show again.
  std::string TakeNotice();

  // SettingsStore: what the save holds (nothing kept: the defaults), and a
  // change saved at once with the progress.
  bool Load(Settings& out) override;
  void Save(const Settings& settings) override;

 private:
  void OnSceneLoaded();
  // Save, or with `onlyIfItAdds` only when the store lacks a record of
  // this copy's at its best.
  bool SaveNow(bool onlyIfItAdds);
  // Progress will not be kept: the player is told once.
  void CannotKeep(const std::string& line);

  Engine& engine_;
  CampaignList list_;
  std::vector<std::string> scenes_;
  std::string mapScene_;
  uint64_t seed_;
  uint64_t games_ = 0;
  uint64_t lastSeed_ = 0;
  Progress progress_;
  SaveStore* store_ = nullptr;
  bool isStoreWritable_ = false;
  std::vector<AudioClipRef> chapterMusic_;  // By chapter; null: the levels' own.
  Subscription sceneLoaded_;
  Subscription mapAsked_;
  Subscription tipsReset_;
  std::string celebrationScene_;
  // A chapter finished by the last game, waiting for the player's "next".
  int pendingChapter_ = -1;
  struct Celebration {
    bool campaignComplete = false;
    int chapter = -1;
    int nextLevel = 0;  // The level the game goes on with.
  };
  Celebration celebration_;
  void PlayAfter(int index);
  // Loads the celebration when the game just played at `index` finished a
  // chapter for the first time, or is the campaign's last level.
  bool Celebrate(int index, bool next);
  bool lastGameWon_ = false;
  int StarsOf(int first, int count) const;
  bool keepsSettings_ = false;
  std::shared_ptr<Campaign*> self_ = std::make_shared<Campaign*>(this);  // Gone with the campaign.
  std::string notice_;
  bool isNoticeGiven_ = false;
};

// The seed of game `game` (0 the first) of a session started with `seed`,
// below 2^63 so that --seed takes it back.
uint64_t GameSeed(uint64_t seed, uint64_t game);

}  // namespace m3
