/*
 * Runs the game's ads from linked tables: a scene name leads to a queue id, the queue holds its
 * units, and a placement lists the units that share it. Scene operations resolve the name first
 * and hand the work to the queue. Events that come back for a placement or a unit are written to
 * the units of that placement, because they share one ad. Closing a unit also runs the queue's
 * callback and may start the next load. setNoAds stores the no-ads set when it changes.
 */
#include "ads/AdsGroupController.h"

#include <ctime>

#include "ads/AdsGroupPlatformTool.h"
#include "core/DataCoder.h"
#include "core/GameUtils.h"
#include "data/UserPropertyData.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"
#include "platform/SystemManager.h"

ServiceInstance<AdsGroupController> AdsGroupController::_instance;

namespace {

// Negative means the real clock; zero or more, in seconds, replaces it. Atomic, so one thread can
// read the time while another sets it.
std::atomic<std::int64_t> g_fixedSeconds{-1};

// "Video", "Page", "Native" or "Other" for the four ad types; null for any other value.
const char* kindName(AdsType type) {
    switch (type) {
    case ADS_TYPE_VIDEO: return "Video";
    case ADS_TYPE_PAGE: return "Page";
    case ADS_TYPE_NATIVE: return "Native";
    case ADS_TYPE_OTHER: return "Other";
    default: return nullptr;
    }
}

// The text "menu" with the tag "start" gives "menu by start"; without a tag it stays "menu".
std::string byTag(const std::string& text, const std::string& tag) {
    return tag.empty() ? text : text + " by " + tag;
}

// The platform services' mediation is the controller, made on their first question.
AdsMediation* controllerMediation() { return AdsGroupController::getInstance(); }
// The comma expression enters the holder during static initialisation and then yields true for the
// constant. Only the function's address is passed, so this line does not itself make a controller.
[[maybe_unused]] const bool g_mediationEntered = (AdsMediation::enterHolder(&controllerMediation), true);

}  // namespace

AdsGroupController* AdsGroupController::getInstance() {
    return _instance.get([] { return new AdsGroupController(); }, [](AdsGroupController& controller) { controller._init(); });
}

void AdsGroupController::destroyInstance() {
    // Workers first: they read the units.
    _instance.destroy([](AdsGroupController& controller) { controller.queues.clear(); });
}

void AdsGroupController::_init() {
    orderRequestInFlight = false;
    GameUtils::getInstance()->startMainThreadCheck();
}

// The pointer leads into the table and is valid until that entry is erased, as removeQueue does.
AdsQueue* AdsGroupController::getQueue(int queueId) {
    const auto found = queues.find(queueId);
    return found == queues.end() ? nullptr : &found->second;
}

AdsUnit* AdsGroupController::getAdsUnit(int instanceId) {
    const auto found = units.find(instanceId);
    return found == units.end() ? nullptr : &found->second;
}

int AdsGroupController::getNowTimeInSecond() {
    const std::int64_t fixed = g_fixedSeconds.load();
    return static_cast<int>(fixed >= 0 ? fixed : static_cast<std::int64_t>(std::time(nullptr)));
}

int AdsGroupController::getNowTimeInMinute() {
    const std::int64_t fixed = g_fixedSeconds.load();
    // Whole minutes: 125 seconds gives 2.
    return static_cast<int>((fixed >= 0 ? fixed : static_cast<std::int64_t>(std::time(nullptr))) / 60);
}

void AdsGroupController::setNowSecondsForTesting(std::int64_t seconds) { g_fixedSeconds = seconds; }

bool AdsGroupController::isGlThread() { return brisk::FrameQueue::shared().isFrameThread(); }

const std::string& AdsGroupController::getAdsSettingExtraArgs(const std::string& key) const {
    const auto found = setting.extraArgs.find(key);
    return found == setting.extraArgs.end() ? emptyText : found->second;
}

std::string AdsGroupController::copyAdsSettingExtraArgs(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_extraArgsLock);
    // The copy is made while the lock is held, so the caller's text no longer depends on the
    // table.
    return getAdsSettingExtraArgs(key);
}

// ---- Scene operations ------------------------------------------------------------------------------

AdsQueue* AdsGroupController::resolveScene(const std::string& scene) {
    // Null for an unknown scene, for queue id 0, which stands for no queue, and for an id missing
    // from the queue table. Most scene operations rely on this one answer.
    const auto found = scenes.find(scene);
    if (found == scenes.end() || found->second.queueID == 0) return nullptr;
    return getQueue(found->second.queueID);
}

bool AdsGroupController::isAdsSceneReady(const std::string& scene, int subQueues) {
    AdsQueue* queue = resolveScene(scene);
    return queue != nullptr && queue->isReady(subQueues);
}

void AdsGroupController::loadAdsScene(const std::string& scene, bool force) {
    if (AdsQueue* queue = resolveScene(scene)) queue->load(force);
}

AdsUnit* AdsGroupController::showAdsScene(const std::string& scene, const std::string& sceneTag,
                                          const CloseCallback& callback) {
    const auto found = scenes.find(scene);
    if (found == scenes.end() || found->second.queueID == 0) {
        // Without a scene or a queue id the callback still runs, told of no unit and no reward.
        if (callback) callback(nullptr, false);
        return nullptr;
    }
    AdsQueue* queue = getQueue(found->second.queueID);
    if (queue == nullptr) return nullptr;
    // Both are set before show because _countAdsShow reads them from the queue for its log line.
    queue->tag = sceneTag;
    queue->sceneName = scene;
    return queue->show(callback);
}

void AdsGroupController::cancelAdsSceneLoading(const std::string& scene) {
    if (AdsQueue* queue = resolveScene(scene)) queue->cancelLoading();
}

void AdsGroupController::countAdsSceneRequire(const std::string& scene, const std::string& sceneTag) {
    AdsQueue* queue = resolveScene(scene);
    AdsType type = ADS_TYPE_NONE;
    if (queue == nullptr || !queue->getFirstUnitType(&type)) return;
    const char* kind = kindName(type);
    if (kind == nullptr) return;
    BRISK_LOG_INFO("Ads_%s_Require: %s", kind, byTag(scene, sceneTag).c_str());
}

float AdsGroupController::getAdsSceneLoadingPercent(const std::string& scene, int* loaded, int* total,
                                                    int* subQueues) {
    if (AdsQueue* queue = resolveScene(scene)) return queue->getLoadingProgress(loaded, total, subQueues);
    // Without a queue the answer is complete, 1.0 with zero counts, so a caller waiting for 1.0 is
    // not held up. Each out pointer may be null here.
    for (int* out : {loaded, total, subQueues}) {
        if (out != nullptr) *out = 0;
    }
    return 1.0f;
}

bool AdsGroupController::refreshAdsSceneReadyStatusSmartly(const std::string& scene, bool force) {
    AdsQueue* queue = resolveScene(scene);
    if (queue == nullptr) return false;
    AdsType type = ADS_TYPE_NONE;
    // Only the first unit's type is checked against the no-ads set; if it is blocked, no unit is
    // refreshed.
    if (queue->getFirstUnitType(&type) && isNoAds(type)) return false;
    bool anyReady = false;
    for (AdsUnit* unit : queue->units) {
        // No early exit: each unit is refreshed even after one is ready.
        if (unit->refreshReadyState(force)) anyReady = true;
    }
    return anyReady;
}

void AdsGroupController::destroyAdsScene(const std::string& scene) {
    const auto found = scenes.find(scene);
    if (found == scenes.end() || found->second.queueID == 0) return;
    // Ends every pointer to the queue; another scene with the same queue id then resolves to null.
    removeQueue(found->second.queueID);
    scenes.erase(scene);
}

AdsScene* AdsGroupController::getAdsScene(const std::string& scene) {
    const auto found = scenes.find(scene);
    return found == scenes.end() ? nullptr : &found->second;
}

int AdsGroupController::getAdsSceneSubQueueMembersCount(const std::string& scene) {
    AdsQueue* queue = resolveScene(scene);
    return queue != nullptr ? queue->subQueue : 0;
}

int AdsGroupController::getAdsSceneSubQueueTimeout(const std::string& scene) {
    AdsQueue* queue = resolveScene(scene);
    return queue != nullptr ? queue->subTimeout : 0;
}

int AdsGroupController::getAdsSubQueueCount(const std::string& scene) {
    AdsQueue* queue = resolveScene(scene);
    return queue != nullptr ? queue->getSubQueueCount() : 0;
}

int AdsGroupController::getAdsSceneQueueCount(const std::string& scene) {
    return getAdsSubQueueCount(scene);
}

int AdsGroupController::getAdsSceneQueueCountExcludePureAutoLoadUnitsQueue(const std::string& scene) {
    AdsQueue* queue = resolveScene(scene);
    if (queue == nullptr) return 0;
    int counted = 0;
    int start = 0;
    int end = 0;
    // _gainLoadingCount moves `end` to the end of the next sub-queue, so `start` up to `end` is
    // the part looked at. With ends 2, 4 and 5, and only units[3] and units[4] not auto-loading,
    // the part from 0 to 2 adds nothing, the parts from 2 to 4 and from 4 to 5 add one each, and
    // the result is 2.
    while (queue->_gainLoadingCount(&end)) {
        for (int i = start; i < end; ++i) {
            if (!queue->units[i]->isAutoLoad) {
                ++counted;
                break;
            }
        }
        start = end;
    }
    return counted;
}

void AdsGroupController::loadAllAdsScene() {
    // Ids first: a load never changes the tables, but the walk stays valid whatever a load does.
    std::vector<int> queueIds;
    for (const auto& entry : scenes) queueIds.push_back(entry.second.queueID);
    for (int queueId : queueIds) {
        // The queue is looked up anew for each id, so one that a load removed is passed over.
        if (AdsQueue* queue = queueId != 0 ? getQueue(queueId) : nullptr) queue->load(false);
    }
}

void AdsGroupController::checkAllAdsQueueLoadOnInit() {
    for (auto& entry : queues) entry.second.checkLoadOnInit();
}

void AdsGroupController::removeQueue(int queueId) { queues.erase(queueId); }

void AdsGroupController::closeAdsUnit(AdsUnit* unit) {
    if (unit != nullptr) AdsGroupPlatformTool::getInstance()->doAdsClose(unit);
}

// ---- No-ads set ------------------------------------------------------------------------------------

void AdsGroupController::setNoAds(AdsType type, bool on) {
    // insert reports true only for a new type and erase counts what it removed, so setting the
    // same state again writes nothing.
    const bool changed = on ? noAds.insert(type).second : noAds.erase(type) != 0;
    if (changed) DataCoder::getInstance()->saveSet(kNoAdsKey, noAds);
}

void AdsGroupController::loadNoAds() {
    noAds.clear();
    DataCoder::getInstance()->loadSet(kNoAdsKey, noAds);
}

void AdsGroupController::clearNoAds() {
    noAds.clear();
    DataCoder::getInstance()->removeKey(kNoAdsKey);
}

// ---- Placements and unit events --------------------------------------------------------------------

const std::vector<AdsUnit*>& AdsGroupController::getPlacementUnits(const std::string& placement) const {
    static const std::vector<AdsUnit*> none;
    const auto found = placements.find(placement);
    return found == placements.end() ? none : found->second;
}

void AdsGroupController::_onPlacementReady(const std::string& placement, bool force) {
    const int minute = getNowTimeInMinute();
    const AdsUnit* first = nullptr;
    for (AdsUnit* unit : getPlacementUnits(placement)) {
        // Without force the first auto-loading unit ends the walk; units before it are already
        // marked and those after it keep their state.
        if (!force && unit->isAutoLoad) break;
        unit->loading = false;
        unit->ready = true;
        unit->readyMinute = minute;
        if (first == nullptr) first = unit;
    }
    if (first != nullptr) BRISK_LOG_INFO("AdsGroupController: %s -> Ready", first->name.c_str());
}

void AdsGroupController::_onPlacementLoadError(const std::string& placement, bool noFill, bool force) {
    const int second = getNowTimeInSecond();
    const AdsUnit* first = nullptr;
    for (AdsUnit* unit : getPlacementUnits(placement)) {
        if (!force && unit->isAutoLoad) break;
        // The no-fill wait starts only for units that have a wait set; 0 turns it off.
        if (noFill && unit->noFillWait != 0) {
            unit->inNoFill = true;
            unit->noFillStartSecond = second;
        }
        unit->loading = false;
        unit->ready = false;
        unit->readyMinute = 0;
        if (first == nullptr) first = unit;
    }
    if (first == nullptr) return;
    if (first->inNoFill) {
        BRISK_LOG_INFO("AdsGroupController: %s -> Load Fail by No Fill", first->name.c_str());
    } else {
        BRISK_LOG_INFO("AdsGroupController: %s -> Load Fail", first->name.c_str());
    }
}

void AdsGroupController::_onUnitChangeLoading(AdsUnit* unit, bool on) {
    for (AdsUnit* member : getPlacementUnits(unit->placementID)) member->loading = on;
}

void AdsGroupController::_onUnitChangeDestroy(AdsUnit* unit, bool on) {
    for (AdsUnit* member : getPlacementUnits(unit->placementID)) member->destroyed = on;
}

void AdsGroupController::_onUnitChangeShown(AdsUnit* unit, bool on) {
    for (AdsUnit* member : getPlacementUnits(unit->placementID)) member->shown = on;
}

void AdsGroupController::_onUnitClearNoFillState(AdsUnit* unit) {
    for (AdsUnit* member : getPlacementUnits(unit->placementID)) {
        member->inNoFill = false;
        member->noFillStartSecond = 0;
    }
}

void AdsGroupController::_onUnitShow(AdsUnit* unit) {
    for (AdsUnit* member : getPlacementUnits(unit->placementID)) {
        member->shown = true;
        member->loading = false;
        // Showing uses up the ad that the placement's units share, so none of them stays ready.
        member->ready = false;
        member->readyMinute = 0;
    }
    _countAdsShow(unit);
}

void AdsGroupController::_countAdsShow(AdsUnit* unit) {
    AdsQueue* queue = getQueue(unit->queueID);
    if (queue == nullptr) return;
    const char* kind = kindName(unit->type);
    if (kind == nullptr) return;
    BRISK_LOG_INFO("Ads_%s_Show: %s", kind, byTag(unit->name + " at " + queue->sceneName, queue->tag).c_str());
}

void AdsGroupController::_onUnitClosedEvent(int instanceId, bool rewarded) {
    // Looked up by id, so an event for a unit that no longer exists is dropped.
    AdsUnit* unit = getAdsUnit(instanceId);
    if (unit == nullptr) return;
    if (unit->type == ADS_TYPE_VIDEO) {
        if (rewarded) {
            UserPropertyData::getInstance()->facebookLogDailyVideo();
        } else {
            SystemManager::getInstance()->pushVideoCancelTip();
        }
    }
    _onUnitClosed(unit, rewarded);
}

void AdsGroupController::_onUnitClosed(AdsUnit* unit, bool rewarded) {
    const AdsUnit* last = nullptr;
    for (AdsUnit* member : getPlacementUnits(unit->placementID)) {
        member->readyMinute = 0;
        member->ready = false;
        member->loading = false;
        member->shown = false;
        if (last == nullptr) BRISK_LOG_INFO("AdsGroupController: %s -> Close", member->name.c_str());
        last = member;
    }
    // The last unit of the placement alone decides whether to destroy; the cast is allowed because
    // the list holds non-const units.
    if (last != nullptr && last->destroyOnClose) const_cast<AdsUnit*>(last)->destroy();
    // Copied, like closeLoad below, because the callback may free both the unit and the queue.
    const int queueId = unit->queueID;
    AdsQueue* queue = getQueue(queueId);
    if (queue == nullptr) return;
    const bool loadAgain = queue->closeLoad;
    // Taken out before the call: it runs at most once, even when it closes another unit itself, and it
    // may reload the configuration (which frees this queue and the unit), so neither is touched after.
    CloseCallback callback = std::move(queue->closeCallback);
    // A moved-from std::function has no specified content, so it is emptied by hand.
    queue->closeCallback = nullptr;
    if (callback) callback(unit, rewarded);
    if (loadAgain) {
        GameUtils::delayCall(brisk::Stage::shared().runningScene(), 0.3f, [queueId] {
            // Looked up again after the 0.3 seconds, because the queue may have been removed
            // meanwhile.
            if (AdsQueue* again = AdsGroupController::getInstance()->getQueue(queueId)) again->load(false);
        });
    }
}

void AdsGroupController::_loadPostedUnit(int builtBy, int queueId, int instanceId) {
    // Drops a load posted under another generation: one with builtBy 3 does nothing once
    // m_generation is 4. A missing queue ends it too.
    if (builtBy != m_generation || getQueue(queueId) == nullptr) return;
    AdsUnit* unit = getAdsUnit(instanceId);
    // The id must still belong to the posted queue, so a unit now in another queue is not loaded.
    if (unit != nullptr && unit->queueID == queueId) unit->load();
}
