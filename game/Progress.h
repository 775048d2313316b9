#pragma once
// The player's progress through the campaign, as it is kept between launches:
// per level the best stars, the best score and whether it was ever won. The
// text form carries a format number and a check sum, so a file that a crash,
// a bad disk or a hand edit has changed is told apart from a good one, and a
// file from a newer game (a higher format) is recognised and left alone.
//
// Levels are keyed by their file ("campaign/level01.json"), so reordering or
// adding levels keeps what was earned. The "settings" object travels along
// untouched by this class: other parts of the game keep theirs there.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Result.h"

namespace m3 {

class SaveStore;

struct LevelRecord {
  bool won = false;
  int stars = 0;  // 0 to 3, from won games only
  int score = 0;
  friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

class Progress {
 public:
  static constexpr int kFormat = 1;
  static constexpr int kMaxStars = 3;

  // Null when the level was never finished.
  const LevelRecord* Find(const std::string& level) const;
  // Keeps the best of the old record and this game: stars count only when
  // the game was won, the score always. Answers whether anything changed.
  bool Record(const std::string& level, bool won, int stars, int score);
  const std::map<std::string, LevelRecord>& levels() const { return levels_; }

  // An object; empty until set or read.
  const nlohmann::json& settings() const;
  void SetSettings(nlohmann::json settings);

  std::string ToText() const;

  enum class ReadResult { Ok, Damaged, Newer };
  // Reads a whole save. On Damaged or Newer this progress is left as it was
  // and `problem` says why, in a few words ("its check sum does not match").
  ReadResult FromText(const std::string& text, std::string& problem);

  enum class SaveResult { Saved, Unchanged, KeptNewer };
  // Writes this progress to the store, first taking in the levels that
  // another copy of the game saved there meanwhile (the best of both
  // records), in one step among the copies that share the store. A save of
  // a newer game found there is left alone (KeptNewer, `problem` says why);
  // a damaged one is replaced. With `onlyIfItAdds`, a store that already
  // holds every record at its best is not written (Unchanged): how a copy
  // that hears of another's save answers it without the two answering each
  // other for ever.
  Result<SaveResult> SaveTo(SaveStore& store, std::string& problem, bool onlyIfItAdds = false);

  // The check a save carries, over the document without its "check" field;
  // tools that write saves of their own sign them with it.
  static std::string CheckSum(const nlohmann::json& withoutCheck);

 private:
  std::map<std::string, LevelRecord> levels_;
  // Behind a pointer so that the map and the HUD, which include this through
  // the campaign, need not parse the JSON library. Never changed in place,
  // so copies of a progress may share it.
  std::shared_ptr<const nlohmann::json> settings_;
};

}  // namespace m3
