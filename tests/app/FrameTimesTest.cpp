#include "app/FrameTimes.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameTimes, NearestRankPercentilesAndWorst) {
    FrameTimes none;
    EXPECT_EQ(none.percentile(50), 0.0);
    EXPECT_EQ(none.worst(), 0.0);

    // 1..100 ms added out of order: percentile p is p ms, whatever the order of arrival.
    FrameTimes times;
    for (int i = 0; i < 100; ++i) times.add(static_cast<double>((i * 37) % 100 + 1));
    struct Case {
        double p, expected;
    };
    for (const Case& c : {Case{50, 50}, Case{99, 99}, Case{100, 100}, Case{0.5, 1}, Case{99.5, 100}})
        EXPECT_EQ(times.percentile(c.p), c.expected) << "p" << c.p;
    EXPECT_EQ(times.worst(), 100.0);

    // One slow frame in a short run is the p99 and the worst, not hidden by rounding down.
    FrameTimes shortRun;
    for (int i = 0; i < 20; ++i) shortRun.add(i == 7 ? 40.0 : 2.0);
    EXPECT_EQ(shortRun.percentile(50), 2.0);
    EXPECT_EQ(shortRun.percentile(99), 40.0);
    EXPECT_EQ(shortRun.summary(), "frame times over 20 frames: p50 2.00 ms, p99 40.00 ms, worst 40.00 ms (budget 16.7 ms)");
}

}  // namespace
