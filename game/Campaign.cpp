#include "game/Campaign.h"

#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <utility>

#include "fx/SoundManager.h"
#include "platform/core/AssetCache.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/core/SaveStore.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/ShownText.h"
#include "shared/GameEvents.h"

namespace m3 {

using Json = nlohmann::json;

namespace {

// One campaign per engine; engines may run on several threads.
std::mutex registryMutex;
std::map<const Engine*, Campaign*>& Registry() {
  static std::map<const Engine*, Campaign*> campaigns;
  return campaigns;
}

std::string Found(const Json& j) {
  switch (j.type()) {
    case Json::value_t::string: return "the string " + QuotedName(j.get_ref<const std::string&>());
    case Json::value_t::null: return "nothing";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    default: return "the number " + j.dump();
  }
}

}  // namespace

uint64_t GameSeed(uint64_t seed, uint64_t game) {
  if (game == 0) return seed;
  // splitmix64 of the pair: neighbouring games get unrelated boards.
  uint64_t z = seed + game * 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return (z ^ (z >> 31)) & 0x7fffffffffffffffull;
}

Result<CampaignList> ParseCampaignList(const std::string& text, const std::string& shownAs) {
  Json doc;
  JsonError jsonError;
  if (!ParseJsonText(text, doc, jsonError)) return Error{OneLine(ShownName(shownAs) + ": " + jsonError.Text())};
  auto fail = [&](const std::string& path, const std::string& message) {
    return Error{OneLine(ShownName(shownAs) + ": " + path + ": " + message)};
  };
  if (!doc.is_object()) return fail("(top)", "expected an object, found " + Found(doc));
  CampaignList list;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    if (key == "title" || key == "map" || key == "celebration") {
      if (!it->is_string() || it->get<std::string>().empty())
        return fail(key, "expected a non-empty string, found " + Found(*it));
      (key == "title" ? list.title : key == "map" ? list.map : list.celebration) = it->get<std::string>();
    } else if (key == "levels") {
      if (!it->is_array() || it->empty()) return fail(key, "expected a list of at least one level, found " + Found(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& level = (*it)[i];
        const std::string at = "levels[" + std::to_string(i) + "]";
        if (!level.is_object()) return fail(at, "expected an object with a \"file\", found " + Found(level));
        CampaignEntry entry;
        for (auto f = level.begin(); f != level.end(); ++f) {
          if (f.key() == "target") {
            if (!f->is_number() || f->get<double>() < 0 || f->get<double>() > 1)
              return fail(at + ".target", "expected a win rate from 0 to 1, found " + Found(*f));
            entry.target = f->get<double>();
            continue;
          }
          if (f.key() != "file" && f.key() != "goal")
            return fail(at + "." + f.key(), "unknown key (a level holds \"file\", \"goal\" and \"target\")");
          if (!f->is_string()) return fail(at + "." + f.key(), "expected a string, found " + Found(*f));
          (f.key() == "file" ? entry.file : entry.goal) = f->get<std::string>();
        }
        if (entry.file.empty()) return fail(at + ".file", "expected the level's file");
        list.levels.push_back(std::move(entry));
      }
    } else if (key == "chapters") {
      if (!it->is_array() || it->empty()) return fail(key, "expected a list of at least one chapter, found " + Found(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& chapter = (*it)[i];
        const std::string at = "chapters[" + std::to_string(i) + "]";
        if (!chapter.is_object()) return fail(at, "expected an object with a \"title\" and \"levels\", found " + Found(chapter));
        CampaignChapter c;
        for (auto f = chapter.begin(); f != chapter.end(); ++f) {
          if (f.key() == "title") {
            if (!f->is_string() || f->get<std::string>().empty())
              return fail(at + ".title", "expected a non-empty string, found " + Found(*f));
            c.title = f->get<std::string>();
          } else if (f.key() == "levels") {
            if (!f->is_number_integer() || f->get<long long>() < 1 || f->get<long long>() > 100000)
              return fail(at + ".levels", "expected how many levels the chapter holds, 1 or more, found " + Found(*f));
            c.levels = f->get<int>();
          } else if (f.key() == "music") {
            if (!f->is_string() || f->get<std::string>().empty())
              return fail(at + ".music", "expected the path of a WAV sound, found " + Found(*f));
            c.music = f->get<std::string>();
          } else {
            return fail(at + "." + f.key(), "unknown key (a chapter holds \"title\", \"levels\" and \"music\")");
          }
        }
        if (c.title.empty()) return fail(at + ".title", "expected the chapter's title");
        if (c.levels == 0) return fail(at + ".levels", "expected how many levels the chapter holds");
        list.chapters.push_back(std::move(c));
      }
    } else if (key != "$schema") {
      return fail(key,
                  "unknown key (a campaign holds \"title\", \"map\", \"celebration\", \"chapters\" and \"levels\")");
    }
  }
  if (list.map.empty()) return fail("map", "expected the map's scene file");
  if (list.levels.empty()) return fail("levels", "expected a list of at least one level");
  if (!list.chapters.empty()) {
    long covered = 0;
    for (const CampaignChapter& c : list.chapters) covered += c.levels;
    if (covered != static_cast<long>(list.levels.size()))
      return fail("chapters", "expected chapters that hold the " + std::to_string(list.levels.size()) +
                                  " levels, found chapters of " + std::to_string(covered));
  }
  return list;
}

int CampaignList::ChapterOf(int level) const {
  int first = 0;
  for (size_t c = 0; c < chapters.size(); ++c) {
    if (level >= first && level < first + chapters[c].levels) return static_cast<int>(c);
    first += chapters[c].levels;
  }
  return -1;
}

Campaign::Campaign(Engine& engine, CampaignList list, uint64_t seed)
    : engine_(engine), list_(std::move(list)), seed_(seed) {
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    Registry()[&engine_] = this;
  }
  // The subscription ends with the campaign; the engine may outlive it.
  sceneLoaded_ = engine_.events().Subscribe<SceneLoaded>([this](const SceneLoaded&) { OnSceneLoaded(); });
  mapAsked_ = engine_.events().Subscribe<MapAsked>([this](const MapAsked&) { OpenMap(); });
  tipsReset_ = engine_.events().Subscribe<TipsReset>([this](const TipsReset&) { ForgetTips(); });
}

Campaign::~Campaign() {
  if (keepsSettings_) engine_.services().SetSettingsStore(nullptr);
  std::lock_guard<std::mutex> lock(registryMutex);
  if (auto it = Registry().find(&engine_); it != Registry().end() && it->second == this) Registry().erase(it);
}

Campaign* Campaign::Of(const Engine& engine) {
  std::lock_guard<std::mutex> lock(registryMutex);
  const auto it = Registry().find(&engine);
  return it == Registry().end() ? nullptr : it->second;
}

Result<> Campaign::Register(LevelLibrary& library, bool whenOpened) {
  const auto scene = [&](const std::string& file) {
    return whenOpened ? library.RegisterLater(engine_, file) : library.Register(engine_, file);
  };
  const Result<std::string> map = library.Register(engine_, list_.map);
  if (!map) return Error{map.error()};
  mapScene_ = *map;
  std::set<std::string> seen{mapScene_};
  if (!list_.celebration.empty()) {
    const Result<std::string> celebration = scene(list_.celebration);
    if (!celebration) return Error{celebration.error()};
    celebrationScene_ = *celebration;
    if (!seen.insert(celebrationScene_).second)
      return Error{list_.celebration + ": the scene name \"" + celebrationScene_ + "\" is already the name of the map"};
  }
  scenes_.clear();
  for (const CampaignEntry& level : list_.levels) {
    const Result<std::string> name = scene(level.file);
    if (!name) return Error{name.error()};
    if (!seen.insert(*name).second)
      return Error{ShownName(level.file) + ": the scene name " + QuotedName(*name) +
                   " is already the name of another campaign scene"};
    scenes_.push_back(*name);
  }
  chapterMusic_.clear();
  for (const CampaignChapter& chapter : list_.chapters) {
    if (chapter.music.empty()) {
      chapterMusic_.emplace_back();
      continue;
    }
    Result<AudioClipRef> clip = library.assets().LoadAudioClip(chapter.music);
    if (!clip) return Error{"the music of chapter \"" + chapter.title + "\": " + clip.error()};
    chapterMusic_.push_back(*std::move(clip));
  }
  return {};
}

void Campaign::UseStore(SaveStore* store) {
  store_ = store;
  isStoreWritable_ = store != nullptr;
  if (!store) return;
  // Two copies that read the store at once and each wrote their own records
  // would leave only the later; the earlier one answers the later's save
  // with the records it lacks.
  // The store may outlive the campaign: the call finds out first.
  store->WhenChangedElsewhere([alive = std::weak_ptr<Campaign*>(self_)] {
    if (const std::shared_ptr<Campaign*> campaign = alive.lock()) (*campaign)->SaveNow(true);
  });
  const std::string name = store->Name();
  std::string error;
  bool isRead = false;  // Something is there, and it could be read.
  // Takes in what the store keeps; true when that is damaged or unreadable.
  const auto damaged = [&](const SaveStore::Kept& kept) {
    error.clear();
    isRead = false;
    if (!kept) {
      error = kept.error();
      return true;
    }
    if (!*kept) return false;  // Nothing saved yet.
    isRead = true;
    Progress read;
    const Progress::ReadResult result = read.FromText(**kept, error);
    if (result == Progress::ReadResult::Ok) {
      progress_ = std::move(read);
      return false;
    }
    if (result == Progress::ReadResult::Newer) {
      isStoreWritable_ = false;
      engine_.log().Warning(OneLine("The saved progress in " + name + " cannot be used: " + error +
                                    ". It is kept as it is, and this game's progress will not be saved."));
      CannotKeep("Progress is not saved:\na newer version of the game saved here");
      return false;
    }
    return true;
  };
  if (!damaged(store->Read())) return;
  // Damaged or unreadable: kept for whoever wants to look at it, out of the
  // way of the fresh progress. Looked at again and set aside as one step
  // among the copies: a copy that saved over it since holds records that
  // setting aside would take from every copy.
  std::optional<Result<std::string>> keptAs;
  const Result<> looked = store->Update([&](const SaveStore::Kept& kept) -> std::optional<std::string> {
    if (damaged(kept)) keptAs = store->SetAside();
    return std::nullopt;
  });
  if (!looked) keptAs = store->SetAside();  // No lock to be had: the first look stands.
  if (!keptAs) return;
  if (*keptAs) {
    engine_.log().Warning(OneLine("The saved progress in " + name + " cannot be used: " + error + ". It was kept as " +
                                  **keptAs + ", and the game starts from the beginning."));
  } else if (isRead) {
    // A damaged save that cannot be copied (too large for a full storage):
    // left in place it would keep every later save out, for good, and what
    // it held is lost either way, so the fresh progress takes its place.
    engine_.log().Warning(OneLine("The saved progress in " + name + " cannot be used: " + error +
                                  ", and it cannot be moved aside (" + keptAs->error() +
                                  "). The game starts from the beginning, and its first save replaces it."));
  } else {
    // Not even readable (a folder or a device at the save's place): it is
    // left alone, whatever it is.
    isStoreWritable_ = false;
    engine_.log().Warning(OneLine("The saved progress in " + name + " cannot be used: " + error +
                                  ", and it cannot be moved aside (" + keptAs->error() +
                                  "). The game starts from the beginning and will not save."));
    CannotKeep("Progress is not saved:\nthe save cannot be read");
  }
}

void Campaign::KeepNothing(const std::string& why) {
  store_ = nullptr;
  isStoreWritable_ = false;
  engine_.log().Warning(OneLine("Nothing can be kept here (" + why + "); progress will not be saved."));
  CannotKeep("Progress is not saved:\nstorage is turned off here");
}

void Campaign::CannotKeep(const std::string& line) {
  if (isNoticeGiven_ || !notice_.empty()) return;
  notice_ = line;
}

std::string Campaign::TakeNotice() {
  if (notice_.empty()) return {};
  isNoticeGiven_ = true;
  return std::exchange(notice_, std::string());
}

int Campaign::IndexOfScene(const std::string& scene) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == scene) return static_cast<int>(i);
  return -1;
}

const LevelRecord* Campaign::Record(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return progress_.Find(list_.levels[static_cast<size_t>(index)].file);
}

bool Campaign::IsUnlocked(int index) const {
  if (index < 0 || index >= size()) return false;
  if (index == 0) return true;
  const LevelRecord* before = Record(index - 1);
  return before && before->won;
}

void Campaign::OpenMap() {
  // A chapter finished by the game just played is celebrated on the way.
  if (pendingChapter_ >= 0 && Celebrate(IndexOfScene(engine_.scenes().active()), false)) return;
  engine_.scenes().Load(mapScene_);
}

bool Campaign::Celebrate(int index, bool next) {
  // Every win of the last level ends in the campaign's own screen on the way
  // to the next level; on the way to the map, only the first.
  const bool last = index >= 0 && index + 1 == size() && lastGameWon_ && (next || pendingChapter_ >= 0);
  if (celebrationScene_.empty() || index < 0 || (!last && pendingChapter_ < 0)) {
    pendingChapter_ = -1;
    return false;
  }
  celebration_ = {last, pendingChapter_ >= 0 ? pendingChapter_ : list_.ChapterOf(index), index + 1};
  pendingChapter_ = -1;
  engine_.scenes().Load(celebrationScene_);
  return true;
}

void Campaign::Play(int index) {
  if (!IsUnlocked(index) || index >= static_cast<int>(scenes_.size())) return;
  engine_.scenes().Load(SceneOf(index));
}

void Campaign::Next() {
  const int index = IndexOfScene(engine_.scenes().active());
  // The end of the campaign, and a chapter just finished for the first time,
  // are celebrated before the game goes on.
  if (!Celebrate(index, true)) PlayAfter(index);
}

void Campaign::PlayAfter(int index) {
  if (index < 0 || index + 1 >= size() || !IsUnlocked(index + 1))
    OpenMap();
  else
    Play(index + 1);
}

void Campaign::ContinueAfterCelebration() {
  if (!celebration_.campaignComplete && celebration_.nextLevel < size())
    PlayAfter(celebration_.nextLevel - 1);
  else
    engine_.scenes().Load(mapScene_);
}

int Campaign::StarsOf(int first, int count) const {
  int stars = 0;
  for (int i = first; i < first + count && i < size(); ++i)
    if (const LevelRecord* r = Record(i)) stars += r->stars;
  return stars;
}

Campaign::CelebrationText Campaign::Celebrated() const {
  CelebrationText text;
  if (celebration_.campaignComplete) {
    text.title = "campaign\ncomplete!";
    text.detail = "You have finished\nevery level" + (list_.title.empty() ? std::string() : " of " + list_.title) + "!";
    text.stars = StarsOf(0, size());
    text.maxStars = size() * Progress::kMaxStars;
    return text;
  }
  const int chapter = celebration_.chapter;
  if (chapter < 0 || chapter >= static_cast<int>(list_.chapters.size())) return text;
  int first = 0;
  for (int c = 0; c < chapter; ++c) first += list_.chapters[static_cast<size_t>(c)].levels;
  const CampaignChapter& done = list_.chapters[static_cast<size_t>(chapter)];
  text.title = "chapter " + std::to_string(chapter + 1) + "\ncomplete!";
  text.detail = done.title;
  text.stars = StarsOf(first, done.levels);
  text.maxStars = done.levels * Progress::kMaxStars;
  return text;
}

void Campaign::Retry() {
  const int index = IndexOfScene(engine_.scenes().active());
  if (index < 0)
    OpenMap();
  else
    Play(index);
}

void Campaign::RecordResult(const std::string& scene, bool won, int score, int stars) {
  const int index = IndexOfScene(scene);
  if (index < 0) return;
  // The first win of a chapter's last level finishes the chapter (the levels
  // open one by one, so every level before it is won).
  const LevelRecord* before = Record(index);
  const int chapter = list_.ChapterOf(index);
  lastGameWon_ = won;
  pendingChapter_ = -1;
  if (won && !(before && before->won) && (index + 1 == size() || (chapter >= 0 && list_.ChapterOf(index + 1) != chapter)))
    pendingChapter_ = chapter >= 0 ? chapter : 0;
  if (progress_.Record(list_.levels[static_cast<size_t>(index)].file, won, stars, score)) Save();
}

// Another copy of the game may have saved since this one read the save: a
// second browser tab, the home-screen app beside the browser, a second
// window. Its levels are kept (the best of both records), or a save would
// wipe out what was won there; a save from a newer game that came in
// meanwhile is left alone, as at the start.
bool Campaign::Save() { return SaveNow(false); }

bool Campaign::SaveNow(bool onlyIfItAdds) {
  if (!store_ || !isStoreWritable_) return false;
  std::string problem;
  const Result<Progress::SaveResult> saved = progress_.SaveTo(*store_, problem, onlyIfItAdds);
  if (!saved) {
    engine_.log().Warning(OneLine("The progress cannot be saved in " + store_->Name() + ": " + saved.error()));
    CannotKeep("Progress could not be saved:\nthe storage is full or turned off");
    return false;
  }
  if (*saved == Progress::SaveResult::KeptNewer) {
    isStoreWritable_ = false;
    engine_.log().Warning(OneLine("The saved progress in " + store_->Name() + " was replaced by a newer game's (" +
                                  problem + "). It is kept as it is, and this game's progress will not be saved."));
    CannotKeep("Progress is not saved:\na newer version of the game saved here");
    return false;
  }
  return *saved == Progress::SaveResult::Saved;
}

// The tips seen live beside the settings, under a key of their own.
namespace {
constexpr const char* kTipsSeen = "tipsSeen";
}

bool Campaign::TipSeen(const std::string& tip) const {
  const nlohmann::json& settings = progress_.settings();
  const auto it = settings.find(kTipsSeen);
  if (it == settings.end() || !it->is_array()) return false;
  for (const nlohmann::json& seen : *it)
    if (seen.is_string() && seen.get<std::string>() == tip) return true;
  return false;
}

void Campaign::MarkTipSeen(const std::string& tip) {
  if (TipSeen(tip)) return;
  nlohmann::json settings = progress_.settings();
  if (!settings.contains(kTipsSeen) || !settings[kTipsSeen].is_array()) settings[kTipsSeen] = nlohmann::json::array();
  settings[kTipsSeen].push_back(tip);
  progress_.SetSettings(std::move(settings));
  Save();
}

void Campaign::ForgetTips() {
  nlohmann::json settings = progress_.settings();
  if (!settings.contains(kTipsSeen)) return;
  settings.erase(kTipsSeen);
  progress_.SetSettings(std::move(settings));
  Save();
}

void Campaign::KeepSettings() {
  keepsSettings_ = true;
  engine_.services().SetSettingsStore(this);
}

bool Campaign::Load(Settings& out) {
  if (progress_.settings().empty()) return false;
  out = SettingsFromJson(progress_.settings());
  return true;
}

void Campaign::Save(const Settings& settings) {
  // Keys this game does not know (a newer game's) stay in the save.
  nlohmann::json kept = progress_.settings();
  const nlohmann::json changed = SettingsToJson(settings);
  for (auto it = changed.begin(); it != changed.end(); ++it) kept[it.key()] = *it;
  if (kept == progress_.settings()) return;
  progress_.SetSettings(std::move(kept));
  Save();
}

void Campaign::OnSceneLoaded() {
  const int index = IndexOfScene(engine_.scenes().active());
  if (index < 0) return;
  lastSeed_ = GameSeed(seed_, games_++);
  engine_.random().Seed(lastSeed_);
  // The chapter's track in every slot of the level's music, which it picks
  // at its activation: the same draws as with its own, so the same boards.
  const int chapter = list_.ChapterOf(index);
  if (chapter >= 0 && static_cast<size_t>(chapter) < chapterMusic_.size() && chapterMusic_[static_cast<size_t>(chapter)])
    if (auto* sound = engine_.world().FindObjectOfType<SoundManager>())
      for (AudioClipRef& clip : sound->musicClips)
        if (clip) clip = chapterMusic_[static_cast<size_t>(chapter)];
  engine_.log().Message(SceneOf(index) + ": seed " + std::to_string(lastSeed_) + " (" +
                        list_.levels[static_cast<size_t>(index)].file + ")");
}

}  // namespace m3
