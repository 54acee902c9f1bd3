/*
 * Drives the main-thread job queue of GameUtils through whole stage frames and checks when, where
 * and how often queued jobs run. The fixture installs the pump on a freshly reset stage, tests
 * queue jobs that mostly append to a shared list, and a call of frame() gives the pump its chance
 * to run them. Some tests use further threads to queue jobs or to hold the queue's lock, and join
 * them before the final checks. Delayed calls are tried on the same pump node, and the last test
 * checks the blocking sleep against the steady clock.
 */
#include "core/GameUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CoderTestFolder.h"
#include "core/MainThreadNode.h"
#include "engine/base/FrameQueue.h"
#include "engine/scene/Stage.h"

namespace {

// The queue driven by the real frame loop of the stage: the pump is the stage's notification node.
class GameUtilsQueue : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::processWritableFolder();
        brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
        brisk::Stage::resetShared();
        utils = GameUtils::getInstance();
        ASSERT_NE(utils, nullptr);
        // The pump sits on the stage as its notification node, so it is started only after the
        // reset has replaced the stage.
        utils->startMainThreadCheck();
        frame();  // whatever an earlier test left queued runs now
    }
    void TearDown() override {
        // The jobs capture the fixture while the service outlives it, so the named ones are
        // removed and one more frame runs what is still queued before the fixture's members go
        // away.
        utils->stopAllRunOnMainThreadPerFrame();
        frame();
        utils->closeMainThreadCheck();
        brisk::Stage::resetShared();
    }
    static void frame(float dt = 1.0f / 60.0f) { brisk::Stage::shared().runFrame(dt); }

    GameUtils* utils = nullptr;
    std::vector<std::string> ran;
};

TEST_F(GameUtilsQueue, JobsFromAnotherThreadRunOnceInOrderOnTheFrameThread) {
    const std::thread::id frameThread = std::this_thread::get_id();
    bool allOnFrameThread = true;
    std::thread producer([&] {
        for (const char* name : {"A", "B", "C"}) {
            // The loop variable is captured by value because the job runs long after its iteration
            // has ended.
            utils->runOnMainThread([&, name] {
                ran.emplace_back(name);
                allOnFrameThread = allOnFrameThread && std::this_thread::get_id() == frameThread;
            });
        }
    });
    producer.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next frame";
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(allOnFrameThread);
    frame();
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_TRUE(utils->isMainThreadCheckRunning());
    EXPECT_NE(dynamic_cast<MainThreadNode*>(brisk::Stage::shared().notificationNode()), nullptr);
}

TEST_F(GameUtilsQueue, NamedJobsRunEveryFrameInNameOrderAndKeepTheirState) {
    utils->runOnMainThreadPerFrame([this] { ran.emplace_back("b"); }, "b");
    int count = 0;
    // The counter lives inside the job's own copy of the lambda. Seeing "a1" and then "a2" shows
    // that the stored job itself is called in each frame, not a fresh copy of it.
    utils->runOnMainThreadPerFrame([this, count]() mutable { ran.push_back("a" + std::to_string(++count)); }, "a");
    utils->runOnMainThreadPerFrame([this] { ran.emplace_back("second a"); }, "a");
    frame();
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b", "a2", "b"})) << "the first job of a name stays";
    ran.clear();
    utils->stopRunOnMainThreadPerFrame("a");
    utils->stopRunOnMainThreadPerFrame("never added");
    frame();
    EXPECT_EQ(ran, std::vector<std::string>{"b"});
    utils->stopAllRunOnMainThreadPerFrame();
    ran.clear();
    frame();
    EXPECT_TRUE(ran.empty());
}

TEST_F(GameUtilsQueue, WhatJobsQueueOrRemoveDuringAPassTakesEffectFromTheNext) {
    // One-shot jobs run ahead of the named ones within a pass, which is why "first" is expected
    // before "a" although all were queued before the frame.
    utils->runOnMainThread([this] {
        ran.emplace_back("first");
        utils->runOnMainThread([this] { ran.emplace_back("queued by first"); });
    });
    // "a" removes "b" after the pass took it: "b" still runs in this pass, then never again.
    utils->runOnMainThreadPerFrame([this] {
        ran.emplace_back("a");
        utils->stopRunOnMainThreadPerFrame("b");
        utils->runOnMainThreadPerFrame([this] { ran.emplace_back("c"); }, "c");
    }, "a");
    utils->runOnMainThreadPerFrame([this] { ran.emplace_back("b"); }, "b");
    utils->runOnMainThread(GameUtils::Job());  // holds no function: skipped
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "a", "b"}));
    ran.clear();
    frame();
    // "a" asks for "c" again in this second pass, but the name is already taken, so "c" runs once.
    EXPECT_EQ(ran, (std::vector<std::string>{"queued by first", "a", "c"}));
}

TEST_F(GameUtilsQueue, ABusyQueueLockSkipsTheFrame) {
    utils->runOnMainThread([this] { ran.emplace_back("job"); });
    std::mutex m;
    std::condition_variable changed;
    bool holding = false, release = false;
    std::thread holder([&] {
        // The queue lock is taken before holding is announced, so once the test thread sees
        // holding the queue is surely locked. The wait below gives up only m and keeps the queue
        // lock during the frame.
        std::lock_guard<std::mutex> queueLock(utils->_queueLock());
        std::unique_lock<std::mutex> lock(m);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return holding; });
    }
    frame();  // the pump's try fails: the frame goes on without waiting
    EXPECT_TRUE(ran.empty());
    {
        // Setting release under m keeps the holder from missing the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    changed.notify_all();
    holder.join();
    frame();
    EXPECT_EQ(ran, std::vector<std::string>{"job"});
}

TEST_F(GameUtilsQueue, ClosedPumpKeepsJobsQueuedUntilItIsInstalledAgain) {
    utils->closeMainThreadCheck();
    EXPECT_EQ(brisk::Stage::shared().notificationNode(), nullptr);
    utils->runOnMainThread([this] { ran.emplace_back("waiting"); });
    frame();
    frame();
    EXPECT_TRUE(ran.empty());
    utils->startMainThreadCheck();
    utils->startMainThreadCheck();  // already installed: nothing more
    frame();
    EXPECT_EQ(ran, std::vector<std::string>{"waiting"});
}

TEST_F(GameUtilsQueue, DelayedCallRunsOnceAfterItsDelay) {
    int calls = 0;
    std::thread::id thread;
    GameUtils::delayCall(brisk::Stage::shared().notificationNode(), 0.3f, [&] {
        ++calls;
        thread = std::this_thread::get_id();
    });
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(calls, 0);
    // The two frames before reach only 0.2 s of the 0.3 s. Ten more go far past the delay, so a
    // call that repeated would push the count above 1.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(thread, std::this_thread::get_id());

    // The call belongs to its node: a pump removed before the delay ends never calls it.
    GameUtils::delayCall(brisk::Stage::shared().notificationNode(), 0.3f, [&] { ++calls; });
    frame(0.1f);
    utils->closeMainThreadCheck();
    utils->startMainThreadCheck();
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_EQ(calls, 1);
    GameUtils::delayCall(nullptr, 0.1f, [&] { ++calls; });
}

TEST_F(GameUtilsQueue, ManyThreadsQueueWhileFramesRun) {
    constexpr int kThreads = 4, kJobsEach = 500;
    std::atomic<int> queued{0};
    int runs = 0;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kJobsEach; ++i) {
                // A plain int is enough for runs because jobs run on the frame thread alone, while
                // queued is changed by all producers and must be atomic.
                utils->runOnMainThread([&runs] { ++runs; });
                // At i = 0, 50, ..., 450 a producer adds and removes its own named job, so the
                // named jobs change as well while frames run.
                if (i % 50 == 0) {
                    const std::string name = "job" + std::to_string(t);
                    utils->runOnMainThreadPerFrame([] {}, name);
                    utils->stopRunOnMainThreadPerFrame(name);
                }
                ++queued;
            }
        });
    }
    while (queued.load() < kThreads * kJobsEach) frame();
    for (std::thread& p : producers) p.join();
    // The loop may end with jobs queued after its last pass or with a pass skipped for a busy
    // lock. With the producers joined, this frame runs the rest, 4 * 500 = 2000 in all.
    frame();
    EXPECT_EQ(runs, kThreads * kJobsEach);
}

TEST(GameUtilsSleep, SleepsAtLeastTheTimeAsked) {
    const auto start = std::chrono::steady_clock::now();
    GameUtils::sleepFor(1200000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(1200000));
    const auto again = std::chrono::steady_clock::now();
    GameUtils::sleepFor(0);
    // Zero and negative times must return at once; a negative value taken as a huge unsigned one
    // would overrun the 500 ms bound.
    GameUtils::sleepFor(-5);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(500));
}

}  // namespace
