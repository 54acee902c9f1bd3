// Creation of the utility service, its main-thread job queue and pump, delayed calls and sleeps.
#include "core/GameUtils.h"

#include <time.h>

#include <cerrno>
#include <new>
#include <vector>

#include "core/MainThreadNode.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

ServiceInstance<GameUtils, AtExit::Destroy> GameUtils::_instance;

GameUtils* GameUtils::getInstance() {
    // Other threads see the service only once it is set up.
    return _instance.get([] { return new (std::nothrow) GameUtils(); }, [](GameUtils& utils) { utils._init(); });
}

void GameUtils::destroyInstance() {
    _instance.destroy([](GameUtils& old) { old.closeMainThreadCheck(); });
}

GameUtils::~GameUtils() = default;

void GameUtils::_init() {
    m_webBaseTime = 0;
    m_refreshing = false;
    m_pumpNode.reset();
    getTimeZone(true);
    // The reply finds the service through a weak handle: one destroyed meanwhile is not touched.
    std::weak_ptr<GameUtils> self = weak_from_this();
    refreshWebTime(
        [self](std::int64_t answer) {
            std::shared_ptr<GameUtils> utils = self.lock();
            // Without a saved time either, the clock simply stays unset until the next answer.
            if (utils && answer == 0) static_cast<void>(utils->refreshWebTimeFromSaveData());
        },
        kStartWebTimeTimeoutSeconds);
}

// ---- Queue -----------------------------------------------------------------------------------------

void GameUtils::runOnMainThread(const Job& job) {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_oneShotJobs.push_back(job);
    m_jobCount.store(m_oneShotJobs.size() + m_perFrameJobs.size(), std::memory_order_release);
}

void GameUtils::runOnMainThreadPerFrame(const Job& job, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_perFrameJobs.emplace(name, std::make_shared<Job>(job));
    m_jobCount.store(m_oneShotJobs.size() + m_perFrameJobs.size(), std::memory_order_release);
}

void GameUtils::stopRunOnMainThreadPerFrame(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_perFrameJobs.erase(name);
    m_jobCount.store(m_oneShotJobs.size() + m_perFrameJobs.size(), std::memory_order_release);
}

void GameUtils::stopAllRunOnMainThreadPerFrame() {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_perFrameJobs.clear();
    m_jobCount.store(m_oneShotJobs.size(), std::memory_order_release);
}

void GameUtils::_checkOnceMainThread() {
    if (m_jobCount.load(std::memory_order_acquire) == 0) return;
    std::unique_lock<std::mutex> lock(m_queueLock, std::try_to_lock);
    if (!lock.owns_lock()) return;  // busy: the jobs wait for the next frame
    std::deque<Job> oneShot;
    oneShot.swap(m_oneShotJobs);
    std::vector<std::shared_ptr<Job>> named;
    named.reserve(m_perFrameJobs.size());
    for (const auto& entry : m_perFrameJobs) named.push_back(entry.second);
    m_jobCount.store(m_perFrameJobs.size(), std::memory_order_release);
    lock.unlock();

    // No lock is held while jobs run, so they may queue, add and remove jobs; what they add runs from
    // the next pass on.
    for (Job& job : oneShot) {
        if (job) job();
    }
    oneShot.clear();
    for (const std::shared_ptr<Job>& job : named) {
        if (*job) (*job)();
    }
}

// ---- Pump node -------------------------------------------------------------------------------------

void GameUtils::startMainThreadCheck() {
    brisk::Stage& stage = brisk::Stage::shared();
    if (m_pumpNode && stage.notificationNode() == m_pumpNode.get()) return;
    if (!m_pumpNode) {
        MainThreadNode* node = brisk::createInitialised<MainThreadNode>();
        if (node == nullptr) {
            BRISK_LOG_ERROR("GameUtils: the main-thread node could not be made; queued jobs will not run");
            return;
        }
        m_pumpNode.reset(node);
    }
    stage.setNotificationNode(m_pumpNode.get());
}

void GameUtils::closeMainThreadCheck() {
    if (!m_pumpNode) return;
    brisk::Stage& stage = brisk::Stage::shared();
    if (stage.notificationNode() == m_pumpNode.get()) stage.setNotificationNode(nullptr);
    m_pumpNode.reset();
}

bool GameUtils::isMainThreadCheckRunning() const {
    return m_pumpNode && brisk::Stage::shared().notificationNode() == m_pumpNode.get();
}

void GameUtils::delayCall(brisk::Node* node, float delay, const Job& job) {
    if (node == nullptr) {
        BRISK_LOG_WARN("GameUtils: delayed call without a node dropped");
        return;
    }
    node->runAction(brisk::Sequence::create({brisk::Delay::create(delay), brisk::Instant::call(job)}));
}

void GameUtils::sleepFor(int microseconds) {
    if (microseconds <= 0) return;
    timespec wait{};
    wait.tv_sec = microseconds / 1000000;
    wait.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000L;
    ::nanosleep(&wait, nullptr);
}
