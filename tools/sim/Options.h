#pragma once
// Command-line options shared by the simulator's commands.
#include <cstdint>
#include <string>

namespace m3::sim {

bool ParseSeed(const std::string& text, uint64_t& out);
bool ParseCount(const std::string& text, long& out);  // 0 or more.
bool ParseSeconds(const std::string& text, double& out);  // 0 or more, finite.
bool ReadFileText(const std::string& path, std::string& out);  // "-": standard input.

}  // namespace m3::sim
