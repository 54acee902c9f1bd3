/*
 * Checks that a worker queue runs its jobs on its own threads, that waitIdle returns only when
 * they are done, and that destroying the queue drops jobs not yet started. Results are read only
 * after waitIdle or after the queue is gone.
 */
#include "engine/base/WorkerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace brisk {
namespace {

TEST(WorkerQueue, OneThreadRunsJobsInTheOrderPostedOffTheCallingThread) {
    WorkerQueue queue(1);
    std::mutex mutex;
    std::vector<int> seen;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 20; ++i) {
        queue.post([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }
    queue.waitIdle();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(WorkerQueue, JobsPostedFromManyThreadsAllRunAndWaitIdleSeesThemDone) {
    WorkerQueue queue(3);
    std::atomic<int> sum{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < 4; ++p) {
        posters.emplace_back([&] {
            for (int i = 1; i <= 100; ++i) queue.post([&sum, i] { sum += i; });
        });
    }
    // The posters must finish first, or the queue could fall idle between their posts and waitIdle
    // return too early.
    for (std::thread& poster : posters) poster.join();
    queue.waitIdle();
    // Each of the four posters adds 1 + 2 + ... + 100 = 5050.
    EXPECT_EQ(sum.load(), 4 * 5050);
    // A queue that has gone idle takes work again.
    queue.post([&sum] { sum = -1; });
    queue.waitIdle();
    EXPECT_EQ(sum.load(), -1);
}

TEST(WorkerQueue, EndingTheQueueFinishesTheRunningJobAndDropsTheRest) {
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    // Declared outside the block so that it can be joined after the queue's destructor has
    // returned.
    std::thread releaser;
    {
        WorkerQueue queue(1);
        std::atomic<bool> started{false};
        queue.post([&] {
            started = true;
            while (!release) std::this_thread::yield();
            ++ran;
        });
        // These wait behind the blocked job on the single thread; each would add 10, so a final 1
        // shows that none ran.
        for (int i = 0; i < 5; ++i) queue.post([&ran] { ran += 10; });
        while (!started) std::this_thread::yield();
        // Lets the running job end while the queue is being destroyed.
        releaser = std::thread([&release] {
            // The pause gives the destructor time to begin while the first job is still held.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace brisk
