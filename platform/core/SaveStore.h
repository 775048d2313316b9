#pragma once
// Where the player's progress lives between launches: a file in the user's
// data folder on the desktop, persistent storage in the browser, memory in a
// test. The store moves whole texts; what they mean is the game's business.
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
