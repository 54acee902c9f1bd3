#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsUnit.h"

// An ordered list of unit instances serving one or more ad scenes (an ad group of the configuration).
// It picks the ready unit to show by its type and a show count kept in the key store, and loads its
// units sub-queue by sub-queue on a worker thread that only paces: it waits in 1 ms steps and posts
// each unit load to the GL thread.
//
// Threads: everything but the worker runs on the GL thread. The fields the worker shares with the GL
// thread are atomics. The worker is joined, never detached: `_cancelThread` (and so the destructor and
// every new run) waits for it, so no queue is freed while its worker can touch it. The unit list does
// not change while a worker runs: only a reload or a removal changes it, and both destroy the queue.
class AdsQueue {
public:
    using CloseCallback = std::function<void(AdsUnit* unit, bool rewarded)>;
    // The pause between two passes of the worker: returns after about a second, or as soon as `loading`
    // is found clear. Tests put their own in.
    using PassPause = std::function<void(const std::atomic<bool>& loading)>;

    AdsQueue() = default;
    ~AdsQueue();
    AdsQueue(const AdsQueue&) = delete;
    AdsQueue& operator=(const AdsQueue&) = delete;

    void initWithID(int queueId);
    int getUnitsCount() const { return static_cast<int>(units.size()); }
    int getSubQueueCount() const;
    bool getFirstUnitType(AdsType* out) const;
    // Moves `*end` one sub-queue on; false when it is already at the end of the list.
    bool _gainLoadingCount(int* end) const;
    // The list index tried at position `i` of the sub-queue [start, end) of a list of `count` units.
    int positionToIndex(int i, int start, int end, int count) const;
    AdsUnit* getReadyUnit(int subQueues) const;
    bool isReady(int subQueues) const { return type != 0 && getReadyUnit(subQueues) != nullptr; }
    void load(bool force);
    void checkLoadOnInit();
    void _openLoadingThread(bool force);
    void _loadingThread(bool force);
    void _cancelThread();
    void _cancelLoading();
    void cancelLoading();
    AdsUnit* show(const CloseCallback& callback);
    AdsUnit* show() { return show(CloseCallback()); }
    float getLoadingProgress(int* loaded, int* total, int* subQueues) const;
    void removeFromParent();

    // The number of passes the worker of the current run has started (tests watch the pacing).
    int loadingPasses() const { return passes_; }
    static void setPassPauseForTesting(PassPause pause);

    int id = 0;
    int subQueue = 1;
    bool initLoad = false;
    bool closeLoad = false;
    bool loadMethod = false;
    int subTimeout = 0;
    std::vector<AdsUnit*> units;
    std::vector<int> order;
    std::atomic<std::int8_t> type{0};
    std::atomic<int> loadedCount{0};
    std::atomic<bool> loading{false};
    std::atomic<bool> waitMode{false};
    std::atomic<float> countdown{0.0f};
    std::atomic<int> showCount{0};
    std::atomic<bool> threadRunning{false};
    std::string countKey;
    CloseCallback closeCallback;
    std::string sceneName;
    std::string tag;
    // The configuration load that built this queue; loads posted by the worker are dropped when a
    // newer load replaced the units they name.
    int generation = 0;

private:
    void pauseBetweenPasses();
    void postUnitLoad(int index);

    std::thread worker_;
    std::atomic<int> passes_{0};
};
