/*
 * Turns one fuzz input into a level with its side files, lays them over a private copy of the
 * levels folder, and aborts when a check fails. ParseBundle splits the bytes into a Bundle, and
 * Scratch makes the folder copy on first use and hands out the same one afterwards.
 * ScratchLevels::Write notes what it replaces in originals_ and what it creates in made_; Restore
 * undoes the run from these two, so it belongs between one Write and the next.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace m3::fuzz {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = "=== ";
constexpr size_t kMaxFiles = 8;

// Bundle names stay plain relative paths inside the scratch folder, whatever
// the fuzzer makes of them: the harness must not write anywhere else.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 80 || name.front() == '/' || name.back() == '/') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/')) return false;
  // Four parts at most: a/b/c/d passes, a/b/c/d/e does not.
  int depth = 0;
  for (const auto& part : fs::path(name)) {
    if (part == ".." || part == "." || part.empty() || ++depth > 4) return false;
  }
  // This name is taken: Write puts the level itself there.
  return name != "fuzz.json";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

// Sends each line to the section opened last, starting with the level. The pointer into a map
// stays valid while sections are added, because std::map does not move its nodes. A script or
// board section that comes twice is joined into one text.
Bundle ParseBundle(std::string_view data) {
  Bundle b;
  std::string* into = &b.level;
  size_t at = 0;
  // The bound includes data.size(), so "a\n" gets a second, empty pass at position 2; it appends
  // nothing, since a newline is copied only where the input had one.
  while (at <= data.size()) {
    size_t end = data.find('\n', at);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = data.substr(at, end - at);
    if (line.substr(0, kMarker.size()) == kMarker) {
      const std::string name(line.substr(kMarker.size()));
      if (name == "script" || name == "board") {
        into = &b.extras[name];
      } else if (PlainName(name) && b.files.size() < kMaxFiles) {
        into = &b.files[name];
      } else {
        into = nullptr;  // Dropped.
      }
    } else if (into) {
      into->append(line);
      if (end < data.size()) into->push_back('\n');
    }
    at = end + 1;
  }
  return b;
}

std::string FormatBundle(const Bundle& bundle) {
  std::string s = bundle.level;
  auto section = [&](const std::string& name, const std::string& text) {
    // A marker counts only at the start of a line, so a text without a final newline gets one
    // before the next section.
    if (!s.empty() && s.back() != '\n') s.push_back('\n');
    s += std::string(kMarker) + name + "\n" + text;
  };
  for (const auto& [name, text] : bundle.files) section(name, text);
  for (const auto& [name, text] : bundle.extras) section(name, text);
  return s;
}

ScratchLevels::ScratchLevels() {
  std::error_code ec;
  const char* tmp = std::getenv("TMPDIR");
  // The process id keeps parallel runs apart. The copy sits one folder down, so a target can put
  // its script beside levels/ without changing the levels folder.
  root_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("match3-fuzz-" + std::to_string(getpid())) / "levels";
  fs::remove_all(root_.parent_path(), ec);
  fs::create_directories(root_.parent_path(), ec);
  fs::copy(fs::path(MATCH3_SOURCE_DIR) / "levels", root_, fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "fuzz: cannot copy the levels folder to %s: %s\n", root_.c_str(), ec.message().c_str());
    std::abort();
  }
  // Left behind at exit; the scratch folder is small and named by process.
  static const fs::path parent = root_.parent_path();
  // The handler is registered after parent is constructed, so it runs before parent is destroyed.
  // An abort skips exit handlers, so the folder remains after a failed check.
  std::atexit([] {
    std::error_code e;
    fs::remove_all(parent, e);
  });
}

fs::path ScratchLevels::Write(const Bundle& bundle) {
  std::error_code ec;
  for (const auto& [name, text] : bundle.files) {
    const fs::path path = root_ / name;
    if (fs::is_regular_file(path, ec)) {
      originals_.emplace(name, ReadAll(path));
    } else if (fs::exists(path, ec)) {
      continue;  // A folder: not replaced.
    } else {
      // Looks for the topmost missing folder, since removing that one takes along whatever is
      // created below it. For a/b/c.json with no a, the search goes from a/b to a and notes a; if
      // a/b already exists, only the file is noted.
      fs::path first = path.parent_path();
      while (first != root_ && !fs::exists(first.parent_path(), ec)) first = first.parent_path();
      if (first != root_ && !fs::exists(first, ec)) {
        made_.push_back(first);
      } else {
        made_.push_back(path);
      }
      fs::create_directories(path.parent_path(), ec);
      // Creation fails, for example, when a bundle holds both a and a/b: a is a file by then, so
      // a/b is skipped.
      if (ec) continue;
    }
    WriteAll(path, text);
  }
  const fs::path level = root_ / "fuzz.json";
  // The level is in neither list, so it outlasts Restore and the next Write replaces it.
  WriteAll(level, bundle.level);
  return level;
}

void ScratchLevels::Restore() {
  std::error_code ec;
  for (const auto& [name, text] : originals_) WriteAll(root_ / name, text);
  for (const fs::path& p : made_) fs::remove_all(p, ec);
  originals_.clear();
  made_.clear();
}

ScratchLevels& Scratch() {
  static ScratchLevels scratch;
  return scratch;
}

void Expect(bool holds, const std::string& what, const std::string& detail) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n%s\n", what.c_str(), detail.c_str());
  std::abort();
}

void ExpectOneLine(const std::string& text, const std::string& what) {
  // The first newline must also be the last character: "a\n" passes, "a\nb\n" does not. The empty
  // test is needed because for empty text find gives npos and size() - 1 wraps to the same value.
  const size_t newline = text.find('\n');
  Expect(!text.empty() && newline == text.size() - 1, what + ": the error is not one line", "[" + text + "]");
}

}  // namespace m3::fuzz
