#pragma once
// What simulator tests share: running a command in process, and scratch files
// in a folder of the test's own, removed again when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/Sim.h"

namespace m3::test {

struct SimResult {
  int status;
  std::string out, err;
  // The trace events of one kind, for a run that printed its trace.
  std::vector<nlohmann::json> Events(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == kind) found.push_back(j);
    }
    return found;
  }
  // The JSON object that ends the output, as --json - prints it.
  nlohmann::json Json() const { return nlohmann::json::parse(out.substr(out.rfind("\n{") + 1)); }
};

inline SimResult Sim(const sim::Args& args) {
  std::ostringstream out, err;
  const int status = sim::RunSim(args, out, err);
  return {status, out.str(), err.str()};
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seven top rows of an 8 x 9 board layout that hold no line, for layouts
// whose bottom rows set up the swap a test is about.
inline const std::string kQuietRows =
    "B G O P B G O P\n"
    "O P B G O P B G\n"
    "B G O P B G O P\n"
    "O P B G O P B G\n"
    "B G O P B G O P\n"
    "O P B G O P B G\n"
    "B G O P B G O P\n";

// A game of the scored fixture that ends in two swaps: the first lines up
// five reds along the bottom (leaving a colour bomb), the second swaps the two
// colour bombs in the top right corner, which clears the board and passes the
// top score goal with 28 moves left.
inline const char* const kFiveRedsThenBoardClear =
    "B G O P B G * *\n"
    "O P B G O P B G\n"
    "B G O P B G O P\n"
    "O P B G O P B G\n"
    "B G O P B G O P\n"
    "O P B G O P B G\n"
    "B G O P B G O P\n"
    "O P R G O P B G\n"
    "R R Y R R G O P\n";

// Swapping (2, 1) down onto (2, 0) makes two lines of four at once: reds on
// row 0 and yellows on row 1.
inline const std::string kTwoFours = kQuietRows +
                                     "Y Y R Y O P B G\n"
                                     "R R Y R B G O P\n";

struct SimFiles {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("match3-sim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  SimFiles() { std::filesystem::create_directories(dir); }
  ~SimFiles() { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

}  // namespace m3::test
