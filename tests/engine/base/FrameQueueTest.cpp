/*
 * Checks that posted jobs wait for runPending, which runs them in order on the thread that calls
 * it.
 */
#include "engine/base/FrameQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace brisk {
namespace {

TEST(FrameQueue, JobsFromOtherThreadsRunInOrderOnTheCallingThread) {
    FrameQueue queue;
    queue.setFrameThread(std::this_thread::get_id());
    std::vector<int> seen;
    bool onFrameThread = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) queue.post([&, i] { seen.push_back(i); onFrameThread &= queue.isFrameThread(); });
    });
    // Joining first means that all three jobs are queued before runPending counts them.
    worker.join();
    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onFrameThread);
}

TEST(FrameQueue, JobPostedWhileRunningWaitsForNextFrame) {
    FrameQueue queue;
    int runs = 0;
    queue.post([&] { ++runs; queue.post([&] { ++runs; }); });
    // The inner job is posted during this run, so it is left for the next call.
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace brisk
