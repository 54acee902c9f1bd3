#include "app/FrameTimes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// The file --frame-times writes reads back as the passes, in order; a missing file reads as none.
TEST(FrameTimes, WrittenTimesReadBackInOrder) {
    FrameTimes times;
    for (double t : {16.25, 260.5, 0.0625, 3.0}) times.add(t);
    const std::string path = (std::filesystem::temp_directory_path() / "frame-times-test.txt").string();
    ASSERT_TRUE(times.writeTo(path));
    EXPECT_EQ(FrameTimes::readFrom(path), (std::vector<double>{16.25, 260.5, 0.0625, 3.0}));
    std::filesystem::remove(path);
    EXPECT_TRUE(FrameTimes::readFrom(path).empty());
    EXPECT_FALSE(times.writeTo(path + "-missing-folder/times.txt"));
}

}  // namespace
