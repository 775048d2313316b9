#pragma once
// Where the player's progress lives between launches: a file in the user's
// data folder on the desktop, persistent storage in the browser, memory in a
// test. The store moves whole texts; what they mean is the game's business.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace m3 {

class SaveStore {
 public:
  virtual ~SaveStore() = default;

  // How messages name the save ("/home/ann/.local/share/match3/progress.json").
  virtual std::string Name() const = 0;

  // The whole kept text; no text (nullopt) when nothing is kept yet, an
  // error when something is there but cannot be read.
  virtual Result<std::optional<std::string>> Read() = 0;
  // Replaces the kept text in one step: whatever happens meanwhile (a crash,
  // a full disk, a power cut), the store afterwards holds the old text or
  // the new one, never part of either.
  virtual Result<> Write(const std::string& text) = 0;
  // Moves the kept text out of the way under a name of its own, replacing
  // nothing that is already there, and answers that name. Afterwards the
  // store reads as holding nothing.
  virtual Result<std::string> SetAside() = 0;

  // The kept text as Read answers it.
  using Kept = Result<std::optional<std::string>>;
  // Reads the kept text and writes what `change` makes of it (no text: the
  // store stays as it is), as one step among the copies of the game that
  // share the store: no other copy's Update comes between this one's read
  // and its write. Here, for a store that only this copy writes.
  virtual Result<> Update(const std::function<std::optional<std::string>(const Kept& kept)>& change) {
    const std::optional<std::string> text = change(Read());
    if (!text) return {};
    return Write(*text);
  }
  // Calls `changed` (on the game's thread, between frames) whenever another
  // copy of the game has changed the kept text, where the store can tell;
  // none stops the calls.
  virtual void WhenChangedElsewhere(std::function<void()> changed) { (void)changed; }
};

// A store in memory, for tests and for runs that keep nothing.
class MemorySaveStore : public SaveStore {
 public:
  std::string Name() const override { return "memory"; }
  Result<std::optional<std::string>> Read() override {
    if (!has) return std::optional<std::string>();
    return std::optional<std::string>(text);
  }
  Result<> Write(const std::string& t) override {
    text = t;
    has = true;
    ++writes;
    return {};
  }
  Result<std::string> SetAside() override {
    aside = text;
    has = false;
    return std::string("memory (set aside)");
  }

  bool has = false;
  std::string text;
  std::string aside;
  int writes = 0;
};

}  // namespace m3
