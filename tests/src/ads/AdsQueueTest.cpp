// Ad queues: the ready choice by queue type and the paced loading on the worker thread.
#include <gtest/gtest.h>

#include <climits>

#include <chrono>
#include <condition_variable>

#include "tests/src/support/AdsRoot.h"

namespace {

// Holds the loading thread between its passes until the test lets one more pass run.
class PassGate {
public:
    // Runs on the worker between two passes. Each permit is counted, so one granted before the
    // worker arrives here is not lost. The wait also ends when loading turns false, and it looks
    // again every millisecond because nothing signals changed_ for that flag; without this a
    // cancelled worker would stay in the pause for good.
    void pause(const std::atomic<bool>& loading) {
        std::unique_lock<std::mutex> lock(mutex_);
        paused_ = true;
        changed_.notify_all();
        while (allowed_ == 0 && loading) changed_.wait_for(lock, std::chrono::milliseconds(1));
        // The wait may have ended because loading stopped, with no permit to take; the test keeps
        // the count from going below zero.
        if (allowed_ > 0) --allowed_;
        paused_ = false;
    }
    void allowOnePass() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++allowed_;
        paused_ = false;
        changed_.notify_all();
    }
    // Until the worker pauses again or ends its run.
    bool awaitPause(const AdsQueue& queue) {
        // The end of a run is not signalled: look again every millisecond.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::unique_lock<std::mutex> lock(mutex_);
        // A pause counts only when no permit is left. Right after allowOnePass the worker may
        // still sit in its old pause, and taking that for the new one would let the test read the
        // numbers of the pass before.
        while (!((paused_ && allowed_ == 0) || !queue.threadRunning)) {
            // A worker that never pauses fails the test after ten seconds instead of hanging it.
            if (std::chrono::steady_clock::now() > deadline) return false;
            changed_.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Passes granted but not yet taken, guarded by mutex_. It starts at 0, so the first pass runs
    // freely and the worker then stops at its first pause.
    int allowed_ = 0;
    bool paused_ = false;
};

class AdsQueues : public testsupport::AdsRoot {
protected:
    void SetUp() override {
        AdsRoot::SetUp();
        // The hook refers to this fixture's gate, so it has to be in place before a queue starts
        // its worker, and no worker may still pause in it once the fixture is gone.
        AdsQueue::setPassPauseForTesting([this](const std::atomic<bool>& loading) { gate.pause(loading); });
    }
    // Units 1..count (placements "p1".."p<count>") in queue 1.
    AdsQueue& queueOf(int count, int type, const std::string& extra) {
        std::vector<std::string> units;
        std::string order;
        for (int i = 1; i <= count; ++i) {
            units.push_back(unit(i, 1, "p" + std::to_string(i)));
            // Builds the queue's order text; a count of 3 gives "1|2|3".
            order += (i > 1 ? "|" : "") + std::to_string(i);
        }
        writeConfig("{}", object({scene("main", 1)}), object({group(1, type, order, extra)}), object(units));
        return *reloaded().getQueue(1);
    }
    // Runs the loads the worker posted, then lets it take one more pass; answers (pass, loadedCount)
    // after it paused again.
    std::pair<int, int> pass(AdsQueue& queue) {
        // The frame comes before the permit so that units requested by the last pass are already
        // loading when the worker looks again; wait mode decides by that state.
        frame();
        gate.allowOnePass();
        EXPECT_TRUE(gate.awaitPause(queue));
        return {queue.loadingPasses(), queue.loadedCount.load()};
    }

    PassGate gate;
};

TEST_F(AdsQueues, SubQueuesAreRunsOfTheSubQueueSize) {
    AdsQueue& q = queueOf(5, 1, "\"subQueue\":2");
    std::vector<int> ends;
    // The call moves end forward by up to one sub-queue and returns false once no unit is left:
    // with 5 units and size 2, end goes 0, 2, 4, 5 and the last run holds a single unit.
    for (int end = 0; q._gainLoadingCount(&end);) ends.push_back(end);
    EXPECT_EQ(ends, (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(q.getSubQueueCount(), 3);
    EXPECT_EQ(ads().getAdsSceneQueueCount("main"), 3);
}

TEST_F(AdsQueues, PositionOrderOfEachQueueType) {
    // With size 2 and 5 units, type 2 shifts the whole order by showCount * 2: one show gives (0 +
    // 2) % 5 = 2 first. INT_MAX * 2 is 4294967294, which leaves 4. Type 3 turns each sub-queue
    // within itself: one show swaps 0,1 and 2,3 and leaves the lone 4, while two shows bring the
    // pairs back to where they began.
    const struct {
        int type;
        int showCount;
        std::vector<int> order;
    } cases[] = {
        {1, 1, {0, 1, 2, 3, 4}},
        {2, 1, {2, 3, 4, 0, 1}},
        {3, 1, {1, 0, 3, 2, 4}},
        {2, 0, {0, 1, 2, 3, 4}},
        {3, 2, {0, 1, 2, 3, 4}},
        // A stored count near the top of the int range: the shift is taken wide, then reduced.
        {2, INT_MAX, {4, 0, 1, 2, 3}},
        {3, INT_MAX, {1, 0, 3, 2, 4}},
        {2, INT_MIN, {4, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        AdsQueue& q = queueOf(5, c.type, "\"subQueue\":2");
        q.showCount = c.showCount;
        std::vector<int> tried;
        // start follows end, so each round covers one sub-queue: [0,2), [2,4), then [4,5).
        for (int start = 0, end = 0; q._gainLoadingCount(&end); start = end) {
            for (int i = start; i < end; ++i) tried.push_back(q.positionToIndex(i, start, end, 5));
        }
        EXPECT_EQ(tried, c.order) << "type " << c.type << " shows " << c.showCount;
        // The ready choice follows the same order: with every unit ready, the first tried wins.
        for (AdsUnit* u : q.units) ads()._onPlacementReady(u->placementID, true);
        EXPECT_EQ(q.getReadyUnit(0), q.units[c.order[0]]) << "type " << c.type;
    }
}

TEST_F(AdsQueues, InvisibleUnitsCountOnlyWithinTheAllowedSubQueues) {
    writeConfig("{}", "", object({group(1, 1, "2|3|1")}),
                object({unit(1, 1, "A", "\"invisibleMode\":1"), unit(2, 1, "B"), unit(3, 1, "C")}));
    AdsQueue& q = *reloaded().getQueue(1);
    ads()._onPlacementReady("A", false);
    // The order 2|3|1 puts the invisible unit 1 in the third sub-queue, so only a limit of 3
    // reaches it. A limit of 0 or -1, as asked of getReadyUnit below, sets no bound.
    EXPECT_FALSE(q.isReady(1));
    EXPECT_FALSE(q.isReady(2));
    EXPECT_TRUE(q.isReady(3));
    EXPECT_EQ(q.getReadyUnit(0), &unitOf(100));
    EXPECT_EQ(q.getReadyUnit(-1), &unitOf(100));
    ads()._onPlacementReady("C", false);
    // C stands in the second sub-queue, yet a limit of 1 still finds it: the limit holds back
    // invisible units, not visible ones.
    EXPECT_EQ(q.getReadyUnit(1), &unitOf(300));
}

TEST_F(AdsQueues, DisabledQueuesNeverLoadReadyOrShow) {
    AdsQueue& q = queueOf(1, 0, "");
    ads()._onPlacementReady("p1", false);
    EXPECT_FALSE(q.isReady(0));
    q.load(true);
    EXPECT_FALSE(q.threadRunning);
    int calls = 0;
    // Type 0 disables the queue, and its callback stays silent; an enabled queue without a ready
    // unit does call it once.
    EXPECT_EQ(q.show([&](AdsUnit*, bool) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(AdsQueues, ALoadWithAReadyUnitStartsNoThreadAndPriorUnitsLoadAtOnce) {
    writeConfig("{}", "", object({group(1, 1, "1|2")}), object({unit(1, 1, "p1"), unit(2, 1, "p2", "\"prior\":1")}));
    AdsQueue& q = *reloaded().getQueue(1);
    // Only the Java side is made ready and no report is sent, so the queue has to find p1 by
    // asking.
    setJavaReady("p1", true);
    q.load(false);
    EXPECT_FALSE(q.threadRunning);
    EXPECT_EQ(q.loadingPasses(), 0);
    EXPECT_EQ(loadedPlacements(), (std::vector<std::string>{"p2"})) << "the prior unit is asked directly";
}

TEST_F(AdsQueues, SubQueuesAreRequestedOneTimeOutApartWhileUnitsKeepLoading) {
    AdsQueue& q = queueOf(3, 1, "\"subTimeout\":3");
    q.load(false);
    ASSERT_TRUE(gate.awaitPause(q));
    // Pass 1 ran before the first pause, so its numbers are read here and not through pass().
    std::vector<std::pair<int, int>> passes{{q.loadingPasses(), q.loadedCount.load()}};
    while (q.threadRunning && passes.size() < 20) passes.push_back(pass(q));
    // With a timeout of 3 the loaded count rises at passes 1, 4 and 7. At pass 10 another
    // sub-queue is due but none is left, so the run ends and the count returns to 0.
    const std::vector<std::pair<int, int>> expected{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2},
                                                    {7, 3}, {8, 3}, {9, 3}, {10, 0}};
    EXPECT_EQ(passes, expected) << "a sub-queue every 3 passes; the run ends at the next due advance";
    frame();
    EXPECT_EQ(loadedPlacements(), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_FALSE(q.loading);
}

TEST_F(AdsQueues, WaitModeMovesOnWhenNoRequestedUnitIsLoading) {
    AdsQueue& q = queueOf(2, 1, "\"subTimeout\":1,\"loadMethod\":1");
    q.load(false);
    ASSERT_TRUE(gate.awaitPause(q));
    EXPECT_TRUE(q.waitMode);
    // A timeout of 1 would otherwise move on at each pass; here the unfinished load of p1 holds
    // the count at 1 until its error is reported.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pass(q).second, 1) << "p1 is still loading";
    ads()._onPlacementLoadError("p1", false, false);
    EXPECT_EQ(pass(q).second, 2);
    // A ready unit ends the run.
    frame();
    // The frame above has already run the load posted for p2, so this report comes after the
    // request, as it would from Java.
    ads()._onPlacementReady("p2", false);
    gate.allowOnePass();
    // awaitPause also answers true when the run has ended, which is the case here.
    ASSERT_TRUE(gate.awaitPause(q));
    EXPECT_FALSE(q.threadRunning);
    EXPECT_FALSE(q.waitMode);
}

TEST_F(AdsQueues, ALoadDuringARunChangesNothingOutsideWaitMode) {
    AdsQueue& q = queueOf(2, 1, "\"subTimeout\":5");
    q.load(true);
    ASSERT_TRUE(gate.awaitPause(q));
    const int passes = q.loadingPasses();
    // The worker is held in its pause, so a changed pass number could come only from this second
    // load.
    q.load(true);
    EXPECT_TRUE(q.threadRunning);
    EXPECT_EQ(q.loadingPasses(), passes);
    EXPECT_EQ(q.loadedCount, 1);
}

TEST_F(AdsQueues, CancelStopsTheWorkerBeforeItReturns) {
    AdsQueue& q = queueOf(4, 1, "\"subTimeout\":1");
    q.load(false);
    ASSERT_TRUE(gate.awaitPause(q));
    ads().cancelAdsSceneLoading("main");
    // No permit was given and nothing is awaited here, so the cancel itself has to bring the
    // worker to its end before returning.
    EXPECT_FALSE(q.threadRunning);
    EXPECT_FALSE(q.loading);
    EXPECT_EQ(q.loadedCount, 0);
    // An idle queue reports full progress, and each of the three outputs may be null.
    EXPECT_EQ(q.getLoadingProgress(nullptr, nullptr, nullptr), 1.0f);
}

TEST_F(AdsQueues, EveryUnitLoadRunsOnTheGlThreadAndALoadPostedBeforeAReloadIsDropped) {
    AdsQueue::setPassPauseForTesting(nullptr);  // real one-second passes: the first pass posts at once
    AdsQueue& q = queueOf(2, 1, "\"subQueue\":2");
    // Without the gate there is no pause to await, so the test spins until both loads of the
    // sub-queue are posted.
    q.load(false);
    while (PlatformBridge::pendingNativeEvents() < 2) std::this_thread::yield();
    frame();
    const auto loads = javaCalls("loadAds");
    ASSERT_EQ(loads.size(), 2u);
    for (const auto& call : loads) EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.placement;

    // A run cut short by a reload: what it posted names units that no longer exist.
    ads().getQueue(1)->cancelLoading();
    // The errors end the loading state of both units, so the next run requests them again.
    ads()._onPlacementLoadError("p1", false, false);
    ads()._onPlacementLoadError("p2", false, false);
    ads().getQueue(1)->load(false);
    while (PlatformBridge::pendingNativeEvents() < 2) std::this_thread::yield();
    reloaded();
    // Clears the calls made by the reload itself; a load seen after the next frame could then come
    // only from the stale posts.
    forgetJavaCalls();
    frame();
    EXPECT_TRUE(loadedPlacements().empty());
}

TEST_F(AdsQueues, ProgressCountsTheSubQueuesBeforeTheCurrentOne) {
    AdsQueue& q = queueOf(5, 1, "\"subQueue\":2,\"subTimeout\":1");
    q.load(false);
    ASSERT_TRUE(gate.awaitPause(q));
    pass(q);  // the second sub-queue is requested
    int loaded = -1, total = -1, subQueues = -1;
    // The second sub-queue is under way, so only the 2 units of the first count as loaded, out of
    // 5.
    EXPECT_FLOAT_EQ(q.getLoadingProgress(&loaded, &total, &subQueues), 2.0f / 5.0f);
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(subQueues, 2);
    float percent = ads().getAdsSceneLoadingPercent("absent", &loaded, &total, nullptr);
    EXPECT_EQ(percent, 1.0f);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(total, 0);
}

TEST_F(AdsQueues, SuccessfulShowsAreCountedInTheKeyStore) {
    queueOf(1, 2, "");
    DataCoder::getInstance()->saveValue("AQ1", 4);
    reloaded();
    AdsQueue& again = *ads().getQueue(1);
    EXPECT_EQ(again.showCount, 4);
    ads()._onPlacementReady("p1", false);
    // A show needs both signals: the report makes the unit ready for the queue, and Java must
    // agree when asked, or the show turns into a close.
    setJavaReady("p1", true);
    EXPECT_EQ(ads().showAdsScene("main", "", nullptr), &unitOf(100));
    int stored = 0;
    DataCoder::getInstance()->loadValue("AQ1", &stored);
    EXPECT_EQ(stored, 5);
    EXPECT_EQ(reloaded().getQueue(1)->showCount, 5);
    // The count goes on past the top of its range in 32-bit two's complement.
    DataCoder::getInstance()->saveValue("AQ1", INT_MAX);
    // The running queue keeps its own count, so the stored value is picked up only by a reload.
    reloaded();
    ads()._onPlacementReady("p1", false);
    setJavaReady("p1", true);
    EXPECT_EQ(ads().showAdsScene("main", "", nullptr), &unitOf(100));
    DataCoder::getInstance()->loadValue("AQ1", &stored);
    EXPECT_EQ(stored, INT_MIN);

    int calls = 0;
    bool sawUnit = true;
    // The unit from the last show has not been closed, so it is not ready and the queue has
    // nothing to offer.
    EXPECT_EQ(ads().getQueue(1)->show([&](AdsUnit* unit, bool) {
        ++calls;
        sawUnit = unit != nullptr;
    }), nullptr);
    EXPECT_EQ(calls, 1) << "no ready unit: the callback hears it at once";
    EXPECT_FALSE(sawUnit);
}

}  // namespace
