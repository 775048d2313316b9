/*
 * Checks a result that holds either a value or one error message, read through its truth value,
 * dereferencing, error, value_or and stream output. Half fails on odd numbers, and Even passes
 * that failure on with its own name in front.
 */
#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

using namespace m3;

namespace {

Result<int> Half(int n) {
  if (n % 2) return Error{std::to_string(n) + " is odd"};
  return n / 2;
}

Result<> Even(int n) {
  // Half(3) fails with "3 is odd", which Within turns into "Even: 3 is odd".
  if (auto h = Half(n); !h) return Within("Even", h.error());
  return {};
}

}  // namespace

TEST(Result, CarriesAValueOrOneMessage) {
  const Result<int> half = Half(8);
  ASSERT_TRUE(half);
  EXPECT_EQ(*half, 4);
  EXPECT_EQ(half.error(), "");
  const Result<int> odd = Half(7);
  EXPECT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error(), "7 is odd");
  EXPECT_EQ(odd.value_or(-1), -1);

  EXPECT_TRUE(Even(2));
  EXPECT_EQ(Even(3).error(), "Even: 3 is odd");
  std::ostringstream shown;
  shown << Even(3) << " / " << Even(2);
  EXPECT_EQ(shown.str(), "error: Even: 3 is odd / ok");
}

TEST(Result, HoldsMoveOnlyValuesAndConvertsTextLiterals) {
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
  ASSERT_TRUE(owned);
  // Moving the result first makes the dereference give an rvalue, without which the unique_ptr
  // could not be taken out.
  std::unique_ptr<int> taken = *std::move(owned);
  EXPECT_EQ(*taken, 5);
  const Result<std::string> text = "level01";
  EXPECT_EQ(*text, "level01");
  const Result<std::vector<int>> list = std::vector<int>{1, 2};
  EXPECT_EQ(list->size(), 2u);
}

TEST(ResultDeathTest, AskingAFailureForItsValueStops) {
  EXPECT_DEATH((void)Half(3).value(), "");
}
