#pragma once
// Where the player's progress lives between launches: a file in the user's
// data folder on the desktop, persistent storage in the browser, memory in a
// test. The store moves whole texts; what they mean is the game's business.
#include <string>

namespace m3 {

class SaveStore {
 public:
  virtual ~SaveStore() = default;

  // How messages name the save ("/home/ann/.local/share/match3/progress.json").
  virtual std::string Name() const = 0;

  enum class ReadStatus { Missing, Read, Unreadable };
  // The whole kept text. Unreadable (with `error`) when something is there
  // but cannot be read.
  virtual ReadStatus Read(std::string& text, std::string& error) = 0;
  // Replaces the kept text in one step: whatever happens meanwhile (a crash,
  // a full disk, a power cut), the store afterwards holds the old text or
  // the new one, never part of either.
  virtual bool Write(const std::string& text, std::string& error) = 0;
  // Moves the kept text out of the way under a name of its own, replacing
  // nothing that is already there, and answers that name. Afterwards the
  // store reads as Missing.
  virtual bool SetAside(std::string& keptAs, std::string& error) = 0;
};

// A store in memory, for tests and for runs that keep nothing.
class MemorySaveStore : public SaveStore {
 public:
  std::string Name() const override { return "memory"; }
  ReadStatus Read(std::string& text, std::string&) override {
    if (!has) return ReadStatus::Missing;
    text = this->text;
    return ReadStatus::Read;
  }
  bool Write(const std::string& t, std::string&) override {
    text = t;
    has = true;
    ++writes;
    return true;
  }
  bool SetAside(std::string& keptAs, std::string&) override {
    aside = text;
    has = false;
    keptAs = "memory (set aside)";
    return true;
  }

  bool has = false;
  std::string text;
  std::string aside;
  int writes = 0;
};

}  // namespace m3
