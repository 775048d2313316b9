#pragma once
// Scratch files for simulator tests: a folder of the test's own, removed
// again when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace m3::test {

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
