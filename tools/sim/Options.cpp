#include "tools/sim/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace m3::sim {

bool ParseSeed(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

bool ParseCount(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0' && out >= 0;
}

bool ParseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out) && out >= 0;
}

bool OptionValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

bool ReadRunOption(const std::vector<std::string>& args, size_t& i, RunOptions& options, std::string& error) {
  const std::string& a = args[i];
  std::string v;
  if (a == "--seed") {
    if (!OptionValue(args, i, v) || !ParseSeed(v, options.seed)) error = "--seed takes a whole number of 0 or more";
  } else if (a == "--dt") {
    double dt = 0;
    if (!OptionValue(args, i, v) || !ParseSeconds(v, dt) || dt <= 0 || dt > 1)
      error = "--dt takes seconds above 0, at most 1";
    options.dt = static_cast<float>(dt);
  } else if (a == "--levels") {
    if (!OptionValue(args, i, v)) error = "--levels needs a folder";
    options.levelsDir = v;
  } else if (a == "--check") {
    options.check = true;
  } else if (a.empty() || a[0] != '-' || a == "-") {
    if (options.level) error = "give one level file";
    options.level = a;
  } else {
    return false;
  }
  return true;
}

bool ReadFileText(const std::string& path, std::string& out) {
  if (path == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    out = s.str();
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace m3::sim
