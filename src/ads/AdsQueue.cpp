/*
 * Chooses which ad unit of a queue to show and loads the units one sub-queue at a time. `load`
 * runs on the GL thread, settles whether a run is needed and starts the worker; the worker posts
 * unit loads back to the GL thread and watches the units' atomic flags to decide when to move on.
 * A run ends when a unit is ready, the list is used up or `loading` is cleared. `show` takes the
 * first ready unit and advances the stored show count, which shifts the starting point for the
 * rotating types.
 */
#include "ads/AdsQueue.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <mutex>

#include "ads/AdsGroupController.h"
#include "core/DataCoder.h"
#include "platform/PlatformBridge.h"

namespace {

std::mutex& passPauseMutex() {
    static std::mutex mutex;
    return mutex;
}

AdsQueue::PassPause& passPauseSlot() {
    static AdsQueue::PassPause pause;
    return pause;
}

// The one-second tick: 1000 sleeps of 1 ms, so a cancel is seen within about a millisecond.
void sleepOneSecondUnlessCancelled(const std::atomic<bool>& loading) {
    for (int i = 0; i < 1000; ++i) {
        if (!loading) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// `value` reduced into [0, modulus). Taken wide: the show count may stand anywhere in the int range.
int wrap(long long value, int modulus) {
    // An empty range gives 0 instead of a division by zero. For negative values C++ leaves a
    // negative remainder: wrap(-1, 4) has rest -1 and returns 3.
    if (modulus <= 0) return 0;
    const long long rest = value % modulus;
    return static_cast<int>(rest < 0 ? rest + modulus : rest);
}

}  // namespace

// Destroying a std::thread that is still joinable ends the process, so the worker is joined first.
AdsQueue::~AdsQueue() { _cancelThread(); }

void AdsQueue::setPassPauseForTesting(PassPause pause) {
    std::lock_guard<std::mutex> lock(passPauseMutex());
    passPauseSlot() = std::move(pause);
}

void AdsQueue::initWithID(int queueId) {
    id = queueId;
    countKey = "AQ" + std::to_string(queueId);
    // Stays 0 if loadValue writes nothing.
    int stored = 0;
    DataCoder::getInstance()->loadValue(countKey, &stored);
    showCount = stored;
}

int AdsQueue::getSubQueueCount() const {
    const int count = getUnitsCount();
    // Rounds up so that a short last sub-queue counts: 7 units in steps of 3 give (7 + 2) / 3 = 3.
    return subQueue > 0 ? (count + subQueue - 1) / subQueue : 0;
}

bool AdsQueue::getFirstUnitType(AdsType* out) const {
    if (units.empty()) return false;
    if (out != nullptr) *out = units.front()->type;
    return true;
}

bool AdsQueue::_gainLoadingCount(int* end) const {
    const int count = getUnitsCount();
    if (*end >= count) return false;
    // The reader keeps subQueue at 1 or more; the guard keeps a bad value from stalling the walk.
    const int step = subQueue > 0 ? subQueue : 1;
    *end = std::min(count, *end + step);
    return true;
}

// Type 2 rotates the whole list by one sub-queue per show: with 6 units, subQueue 2 and showCount
// 1, positions 0 to 5 try indexes 2, 3, 4, 5, 0, 1. Type 3 rotates inside the sub-queue: for [2,
// 4) and showCount 1, position 2 tries index 3 and position 3 tries index 2. Other types keep the
// list order.
int AdsQueue::positionToIndex(int i, int start, int end, int count) const {
    switch (type.load()) {
    case 2:
        return wrap(static_cast<long long>(i) + static_cast<long long>(showCount) * subQueue, count);
    case 3:
        return start + wrap(static_cast<long long>(i) - start + showCount, end - start);
    default:
        return i;
    }
}

// Walks the whole list whatever `subQueues` is; the limit only hides units in invisible mode. With
// subQueues 2 and subQueue 3 the limit is 6, so an invisible unit at list index 5 may be returned
// and one at index 6 is passed over. The index is the place in the list, not the rotated position.
// With 0 nothing is hidden.
AdsUnit* AdsQueue::getReadyUnit(int subQueues) const {
    if (type == 0) return nullptr;
    const int count = getUnitsCount();
    const long long limit = subQueues > 0 ? static_cast<long long>(subQueues) * subQueue : -1;
    auto hidden = [&](const AdsUnit* unit) {
        if (limit < 0 || !unit->invisibleMode) return false;
        for (int position = 0; position < count && position < limit; ++position) {
            if (units[position] == unit) return false;
        }
        return true;
    };
    int start = 0;
    int end = 0;
    while (_gainLoadingCount(&end)) {
        for (int i = start; i < end; ++i) {
            AdsUnit* unit = units[positionToIndex(i, start, end, count)];
            if (unit->isReady() && !hidden(unit)) return unit;
        }
        start = end;
    }
    return nullptr;
}

void AdsQueue::load(bool force) {
    if (type == 0) return;
    AdsGroupController* controller = AdsGroupController::getInstance();
    AdsType first = ADS_TYPE_NONE;
    // The first unit's type stands for the whole queue here.
    if (getFirstUnitType(&first) && controller->isNoAds(first)) return;
    const bool effectiveForce = subTimeout != 0 && force;
    // Ready states are brought up to date before the check below, and prior units load at once,
    // outside the worker's pacing.
    for (AdsUnit* unit : units) {
        unit->refreshReadyState(false);
        if (unit->prior) unit->load();
    }
    if (isReady(1)) return;
    // A run in wait mode has no timeout, so it is stopped here to let the new one start. A run
    // that counts down is left to finish.
    if (waitMode && (effectiveForce || subTimeout == 0)) _cancelThread();
    if (loading) return;
    // A finished worker is still joinable, and assigning a new thread over it would end the
    // process.
    _cancelThread();
    waitMode = false;
    loadedCount = 0;
    // Must be set before the worker starts, since its first pass leaves as soon as it finds this
    // clear.
    loading = true;
    countdown = 0.0f;
    _openLoadingThread(effectiveForce);
}

void AdsQueue::checkLoadOnInit() {
    if (initLoad) load(false);
}

void AdsQueue::_openLoadingThread(bool force) {
    // Set before the worker exists, so a cancel right after this call already waits for it.
    threadRunning = true;
    passes_ = 0;
    worker_ = std::thread([this, force] { _loadingThread(force); });
}

void AdsQueue::pauseBetweenPasses() {
    PassPause pause;
    {
        std::lock_guard<std::mutex> lock(passPauseMutex());
        // Copied so that the lock is not held through a pause of about a second.
        pause = passPauseSlot();
    }
    if (pause) {
        pause(loading);
    } else {
        sleepOneSecondUnlessCancelled(loading);
    }
}

// Runs on the worker. The job carries numbers rather than pointers, because a reload may have
// freed this queue and its units by the time it runs.
void AdsQueue::postUnitLoad(int index) {
    const int unitInstance = units[index]->instanceID;
    const int queueId = id;
    const int builtBy = generation;
    PlatformBridge::activeNativeEventOnMainThread([builtBy, queueId, unitInstance] {
        AdsGroupController::getInstance()->_loadPostedUnit(builtBy, queueId, unitInstance);
    });
}

// Each pass either waits for the units requested so far or advances by one sub-queue. In wait mode
// only the end of those loads lets it advance; otherwise the countdown can also force it.
void AdsQueue::_loadingThread(bool force) {
    waitMode = loadMethod && !force;
    std::vector<int> requested;
    int subQueueNumber = 1;
    bool firstPass = true;
    const int count = getUnitsCount();
    for (;;) {
        ++passes_;
        if (!loading || isReady(subQueueNumber)) break;
        bool advance = false;
        bool requestedStillLoading = false;
        if (loadedCount != 0) {
            // Covers all sub-queues requested in this run, so a slow unit of an earlier one still
            // holds back the next.
            for (int index : requested) {
                if (units[index]->loading) {
                    requestedStillLoading = true;
                    break;
                }
            }
        }
        if (requestedStillLoading) {
            if (!waitMode) {
                float left = countdown;
                // With subTimeout 5 the countdown goes 5, 4, 3, 2, 1 over the passes, and the
                // fifth waiting pass reaches 0 and advances. With 0 the next pass advances.
                if (left > 0.9f) left -= 1.0f;
                if (left > 0.0f) {
                    countdown = left;
                } else {
                    countdown = static_cast<float>(subTimeout);
                    advance = true;
                }
            }
        } else {
            if (!waitMode) countdown = static_cast<float>(subTimeout);
            advance = true;
        }
        if (advance) {
            if (!firstPass) {
                // Widened before the check, so an invisible unit in the next sub-queue that is
                // already ready ends the run without further loads.
                ++subQueueNumber;
                if (isReady(subQueueNumber)) break;
            }
            const int start = loadedCount;
            int end = start;
            if (!_gainLoadingCount(&end)) break;
            loadedCount = end;
            for (int i = start; i < end; ++i) {
                const int index = positionToIndex(i, start, end, count);
                requested.push_back(index);
                postUnitLoad(index);
            }
            firstPass = false;
        }
        pauseBetweenPasses();
        if (!loading) break;
    }
    // The worker only clears the state; joining from here would mean waiting for itself.
    _cancelLoading();
    waitMode = false;
    // Last: once this reads false nothing of the queue is touched any more.
    threadRunning.store(false, std::memory_order_release);
}

void AdsQueue::_cancelThread() {
    // Clearing the flag is the stop signal and must precede the join, which would otherwise last
    // until the run ended by itself.
    loading = false;
    if (worker_.joinable()) {
        assert(worker_.get_id() != std::this_thread::get_id());
        worker_.join();
    }
}

void AdsQueue::_cancelLoading() {
    loading = false;
    loadedCount = 0;
}

void AdsQueue::cancelLoading() {
    _cancelThread();
    // Reset after the join, when the worker can no longer write it.
    loadedCount = 0;
}

AdsUnit* AdsQueue::show(const CloseCallback& callback) {
    if (type == 0) return nullptr;
    AdsUnit* unit = getReadyUnit(0);
    if (unit == nullptr) {
        // With nothing ready the caller still gets its callback, with a null unit. A queue of type
        // 0 returns above without calling it.
        if (callback) callback(nullptr, false);
        return nullptr;
    }
    // Stored before the show, because a failed show already runs it.
    closeCallback = callback;
    // A failed show runs the close callback, which may reload the configuration and free this queue:
    // nothing of it is touched after a failure.
    if (!unit->show()) return nullptr;
    // Counted on in 32-bit two's complement: past the largest int the count goes on from the smallest.
    showCount = static_cast<int>(static_cast<unsigned>(showCount.load()) + 1u);
    DataCoder::getInstance()->saveValue(countKey, showCount.load());
    return unit;
}

// Counts only the sub-queues before the current one: with 6 units, steps of 2 and loadedCount 4,
// `loaded` is 2, `subQueues` is 2 and the result is 2 / 6. Without a running load the result is 1.
float AdsQueue::getLoadingProgress(int* loaded, int* total, int* subQueues) const {
    const int count = getUnitsCount();
    const int end = loadedCount;
    const int step = subQueue > 0 ? subQueue : 1;
    const int before = std::max(0, end - step);
    if (loaded != nullptr) *loaded = before;
    if (total != nullptr) *total = count;
    if (subQueues != nullptr) *subQueues = (end + step - 1) / step;
    if (count == 0 || !loading) return 1.0f;
    return static_cast<float>(before) / static_cast<float>(count);
}

// Removal destroys the queue, so the caller must not use it afterwards.
void AdsQueue::removeFromParent() { AdsGroupController::getInstance()->removeQueue(id); }
