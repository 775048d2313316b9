#pragma once
// Command-line options shared by the simulator's commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace m3::sim {

// What play and bot both take: the level, where the levels folder is, the
// seed, the frame step and the invariant check.
struct RunOptions {
  std::optional<std::string> level;
  std::optional<std::string> levelsDir;
  uint64_t seed = 1;
  float dt = 1.0f / 60.0f;
  bool check = false;
};

// Reads args[i] if it is one of the shared options or the level (moving i
// past an option's value). Answers false when args[i] is something else;
// sets `error` when it is a shared option with a bad value.
bool ReadRunOption(const std::vector<std::string>& args, size_t& i, RunOptions& options, std::string& error);
// The value after an option, or false at the end of the arguments.
bool OptionValue(const std::vector<std::string>& args, size_t& i, std::string& value);

bool ParseSeed(const std::string& text, uint64_t& out);
bool ParseCount(const std::string& text, long& out);  // 0 or more.
bool ParseSeconds(const std::string& text, double& out);  // 0 or more, finite.
bool ReadFileText(const std::string& path, std::string& out);  // "-": standard input.

}  // namespace m3::sim
