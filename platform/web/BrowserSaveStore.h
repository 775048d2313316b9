#pragma once
// The save in the browser: one entry of the page's local storage
// ("match3.progress"), which outlives the tab, the browser and the phone's
// restarts, and which the game reads and writes without waiting. A write
// replaces the entry's whole value in one step, so a tab closed mid-save
// leaves the old progress or the new one. A save set aside moves to the
// first free entry "match3.progress.bad", "match3.progress.bad2", ...
//
// Local storage rather than IndexedDB: the save is a few kilobytes read once
// at launch and written after each game, so it needs neither IndexedDB's
// room nor its waiting (the game would have to hold its first frame until an
// asynchronous sync came back, and a save would only be kept once a later
// sync finished); and a single entry's replacement is the one step a save
// needs.
//
// Two tabs (or the home-screen app beside a tab) may each read the entry
// and write it back with only their own records, the later write losing the
// earlier's. Local storage has no lock a save could wait on without
// holding the frame (a Web Lock answers only later, asynchronously), so the
// store answers instead: every other tab hears of a write through the
// page's "storage" event, and WhenChangedElsewhere lets the campaign write
// back, at once, the records the new entry lacks. The campaign writes only
// when the entry lacks something of its own, so two tabs settle after one
// answer and never answer each other for ever.
#include <string>

#include "platform/core/SaveStore.h"

namespace m3 {

class BrowserSaveStore : public SaveStore {
 public:
  explicit BrowserSaveStore(std::string key = "match3.progress") : key_(std::move(key)) {}

  // The page may store nothing (storage turned off, some private windows):
  // false, with the browser's reason.
  static bool IsAvailable(std::string& why);

  std::string Name() const override;
  Result<std::optional<std::string>> Read() override;
  Result<> Write(const std::string& text) override;
  Result<std::string> SetAside() override;
  // The page's listener keeps this store: it must live as long as the page.
  void WhenChangedElsewhere(std::function<void()> changed) override;

 private:
  static void Changed(void* store);

  std::string key_;
  bool askedToPersist_ = false;
  bool listening_ = false;
  std::function<void()> changed_;
};

}  // namespace m3
