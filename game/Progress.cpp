#include "game/Progress.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/core/JsonText.h"
#include "platform/core/SaveStore.h"
#include "platform/core/ShownText.h"

namespace m3 {

using Json = nlohmann::json;

namespace {

constexpr const char* kGame = "match3";

bool IsCount(const Json& j, int max) {
  return j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= max;
}

}  // namespace

// FNV-1a over the compact text of the document without its check. It is no
// defence against a determined cheat (nothing on the player's own machine
// is); it catches the flipped bits, the cut-off writes and the casual edits
// that would otherwise load as silently wrong progress.
std::string Progress::CheckSum(const Json& withoutCheck) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : std::string("match3 progress ") + withoutCheck.dump()) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

const LevelRecord* Progress::Find(const std::string& level) const {
  const auto it = levels_.find(level);
  return it == levels_.end() ? nullptr : &it->second;
}

bool Progress::Record(const std::string& level, bool won, int stars, int score) {
  const bool isNew = levels_.count(level) == 0;
  LevelRecord& r = levels_[level];
  const LevelRecord before = r;
  r.won = r.won || won;
  // A lost game reaches score goals but earns no stars: a level never won
  // must not show them on the map.
  if (won) r.stars = std::max(r.stars, std::clamp(stars, 0, kMaxStars));
  r.score = std::max(r.score, std::max(score, 0));
  return isNew || !(r == before);
}

std::string Progress::ToText() const {
  Json doc = Json::object();
  doc["game"] = kGame;
  doc["format"] = kFormat;
  Json levels = Json::object();
  for (const auto& [file, r] : levels_) levels[file] = {{"won", r.won}, {"stars", r.stars}, {"score", r.score}};
  doc["levels"] = std::move(levels);
  doc["settings"] = settings();
  doc["check"] = CheckSum(doc);
  return doc.dump(2) + "\n";
}

Progress::ReadResult Progress::FromText(const std::string& text, std::string& problem) {
  Json doc;
  JsonError error;
  if (!ParseJsonText(text, doc, error)) {
    problem = text.empty() ? "it is empty" : OneLine("it is not readable JSON (" + error.Text() + ")");
    return ReadResult::Damaged;
  }
  if (!doc.is_object() || doc.value("game", Json()) != kGame) {
    problem = "it is not a save of this game";
    return ReadResult::Damaged;
  }
  const Json format = doc.value("format", Json());
  // Whole numbers from 1 up, as far as the reader holds them: a format of
  // 2^64 - 1 is a newer game's, not a negative one.
  const bool whole = format.is_number_unsigned() || (format.is_number_integer() && format.get<int64_t>() >= 1);
  if (!whole || format.get<uint64_t>() < 1) {
    problem = "it has no valid format number";
    return ReadResult::Damaged;
  }
  if (format.get<uint64_t>() > static_cast<uint64_t>(kFormat)) {
    problem = "it was written by a newer version of the game (format " + std::to_string(format.get<uint64_t>()) + ")";
    return ReadResult::Newer;
  }
  Json rest = doc;
  rest.erase("check");
  if (doc.value("check", Json()) != CheckSum(rest)) {
    problem = "its check sum does not match its contents";
    return ReadResult::Damaged;
  }
  std::map<std::string, LevelRecord> levels;
  const Json list = doc.value("levels", Json());
  if (!list.is_object()) {
    problem = "it has no list of levels";
    return ReadResult::Damaged;
  }
  for (auto it = list.begin(); it != list.end(); ++it) {
    const Json& r = *it;
    if (!r.is_object() || r.size() != 3 || !r.value("won", Json()).is_boolean() ||
        !IsCount(r.value("stars", Json()), kMaxStars) || !IsCount(r.value("score", Json()), INT32_MAX)) {
      problem = OneLine("the record of \"" + it.key() + "\" is not valid");
      return ReadResult::Damaged;
    }
    // Saves of earlier games kept the stars of lost games too; a level that
    // was never won reads as having none, and its best score stays.
    const bool won = r["won"].get<bool>();
    levels[it.key()] = {won, won ? r["stars"].get<int>() : 0, r["score"].get<int>()};
  }
  const Json settings = doc.value("settings", Json::object());
  if (!settings.is_object()) {
    problem = "its settings are not an object";
    return ReadResult::Damaged;
  }
  levels_ = std::move(levels);
  settings_ = std::make_shared<const Json>(settings);
  return ReadResult::Ok;
}

Result<Progress::SaveResult> Progress::SaveTo(SaveStore& store, std::string& problem, bool onlyIfItAdds) {
  SaveResult result = SaveResult::Saved;
  const Result<> updated = store.Update([&](const SaveStore::Kept& kept) -> std::optional<std::string> {
    if (kept && *kept) {
      Progress stored;
      switch (stored.FromText(**kept, problem)) {
        case ReadResult::Ok:
          for (const auto& [level, record] : stored.levels()) Record(level, record.won, record.stars, record.score);
          if (onlyIfItAdds && stored.levels_ == levels_) {
            result = SaveResult::Unchanged;
            return std::nullopt;
          }
          break;
        case ReadResult::Newer: result = SaveResult::KeptNewer; return std::nullopt;
        case ReadResult::Damaged: break;  // Ours to replace, as before.
      }
    }
    return ToText();
  });
  if (!updated) return Error{updated.error()};
  return result;
}

const nlohmann::json& Progress::settings() const {
  static const Json empty = Json::object();
  return settings_ ? *settings_ : empty;
}

void Progress::SetSettings(nlohmann::json settings) { settings_ = std::make_shared<const Json>(std::move(settings)); }

}  // namespace m3
