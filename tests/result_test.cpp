/*
 * Checks that a Result keeps its success value and its failure text apart even when the value is
 * itself a string, and that it can hold a move-only value and hand it out.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>

// A Result of a text keeps its value and its error apart.
TEST(Result, ValueAndErrorOfTheSameTypeStayApart) {
    const Result<std::string> value = std::string("kick");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), "kick");

    const Result<std::string> error = Result<std::string>::failure("no such file");
    ASSERT_FALSE(error.ok());
    // The Result itself tests false here, the same as ok().
    EXPECT_FALSE(error);
    EXPECT_EQ(error.error(), "no such file");
}

TEST(Result, HoldsMoveOnlyValues) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
    ASSERT_TRUE(r);
    std::unique_ptr<int> taken = std::move(r.value());
    EXPECT_EQ(*taken, 7);
}
