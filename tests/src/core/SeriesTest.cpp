/*
 * Exercises Series::set, which answers true when the whole set of parts becomes complete or stops
 * being complete, and false for a change that leaves completeness as it was.
 */
#include "core/Series.h"

#include <gtest/gtest.h>

namespace {

TEST(Series, AnswersOnlyWhenCompletenessChanges) {
    Series series;
    EXPECT_TRUE(series.set({Series::kEveryPart, true}));
    EXPECT_EQ(series.flags, 15);
    EXPECT_FALSE(series.set({Series::kEveryPart, true}));
    EXPECT_TRUE(series.set({2, false}));
    EXPECT_FALSE(series.complete);
    // Part n is bit n of flags: 15 holds all four, and clearing part 2 takes away 4.
    EXPECT_EQ(series.flags, 11);
    EXPECT_FALSE(series.set({7, true}));  // no such part: nothing changes
    EXPECT_FALSE(series.set({-1, true}));
    EXPECT_EQ(series.flags, 11);
    EXPECT_TRUE(series.set({2, true}));
    EXPECT_TRUE(series.set({Series::kEveryPart, false}));
    EXPECT_EQ(series.flags, 0);
}

TEST(Series, PartsSetOneByOneCompleteAtTheFourth) {
    Series series;
    EXPECT_FALSE(series.set({0, true}));
    EXPECT_FALSE(series.set({1, true}));
    EXPECT_FALSE(series.set({3, true}));
    EXPECT_TRUE(series.set({2, true}));
    EXPECT_TRUE(series.complete);
}

}  // namespace
