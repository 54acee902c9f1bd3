#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ads/AdsQueue.h"
#include "ads/AdsSetting.h"
#include "ads/AdsUnit.h"
#include "core/ServiceInstance.h"
#include "platform/AdsMediation.h"

class NimbelValueMap;

// One ad scene: the queue that serves it (0: none).
struct AdsScene {
    int queueID = 0;
};

// The registry and scene-level interface of the ad mediation: it owns the queues, the unit instances,
// the ad scenes, the placement index, the no-ads set and the settings, answers scene requests through
// the scene's queue, receives unit closes and hands a rewarded or cancelled video to the game.
//
// Threads: GL only. Java's reports and scene requests are moved to the GL thread by the bridge; the
// queues' loading threads read only their own queue's and units' atomic state and post unit loads back
// to the GL thread by instance id. The extra arguments alone are also read on Java's threads, under
// their own lock (`copyAdsSettingExtraArgs`). The platform services reach its scene operations as their
// AdsMediation.
class AdsGroupController : public AdsMediation {
public:
    using CloseCallback = AdsQueue::CloseCallback;

    // Created on the first call (from any thread), then initialised.
    static AdsGroupController* getInstance();
    // Ends the controller (tests): stops every loading thread. GL thread, nothing else using it.
    static void destroyInstance();
    // The instance when it exists, else null; never creates it (Java's threads ask through this).
    static AdsGroupController* peekInstance() { return _instance.existing(); }

    AdsGroupController(const AdsGroupController&) = delete;
    AdsGroupController& operator=(const AdsGroupController&) = delete;

    void _init();
    AdsQueue* getQueue(int queueId);
    AdsUnit* getAdsUnit(int instanceId);

    // Wall-clock minutes and seconds since the epoch; tests fix the clock (a negative second unfixes it).
    static int getNowTimeInMinute();
    static int getNowTimeInSecond();
    static void setNowSecondsForTesting(std::int64_t seconds);
    // The thread that runs frames.
    static bool isGlThread();

    AdsSetting* getAdsSetting() { return &setting; }
    int getAdsControlVersion() const { return setting.controlVersion; }
    void setTempExtraMessage(const std::string& text) { tempExtraMessage = text; }
    const std::string& getTempExtraMessage() const { return tempExtraMessage; }
    // GL thread; the value of the key in the extra arguments, or the empty text.
    const std::string& getAdsSettingExtraArgs(const std::string& key) const;
    // Any thread: the same, as a copy taken under the arguments' lock.
    std::string copyAdsSettingExtraArgs(const std::string& key) const;

    // ---- Configuration (AdsGroupControllerConfig.cpp) --------------------------------------------
    void reloadStaticInfos();
    void _reloadSettingInfo();
    void _refreshServerAdsVersionToAdsSetting();
    void _reloadAdsScene();
    void _reloadGroupInfos();
    void _reloadUnitsInfos();
    void _mixPlacementInfos();
    std::vector<AdsUnit*> getInitUnits();
    // Counts reloads: work posted by a loading thread names the reload whose units it means.
    int generation() const { return m_generation; }
    // Package and key-store names of the configuration.
    static constexpr const char* kSettingFile = "res/ads/ads_setting.json";
    static constexpr const char* kSceneFile = "res/ads/ads_scene.json";
    static constexpr const char* kGroupFile = "res/ads/ads_group.json";
    static constexpr const char* kUnitsFile = "res/ads/ads_units.json";
    static constexpr const char* kServerSettingFile = "ads_setting.server";
    static constexpr const char* kServerArgsFile = "ads_args.server";
    static constexpr const char* kServerSceneFile = "ads_scene.server";
    static constexpr const char* kServerGroupFile = "ads_group.server";
    static constexpr const char* kServerUnitsFile = "ads_units.server";
    static constexpr const char* kNoAdsKey = "ads_noads";

    // ---- Scene operations -------------------------------------------------------------------------
    bool isAdsSceneReady(const std::string& scene, int subQueues) override;
    void loadAdsScene(const std::string& scene, bool force) override;
    AdsUnit* showAdsScene(const std::string& scene, const std::string& sceneTag, const CloseCallback& callback) override;
    void cancelAdsSceneLoading(const std::string& scene) override;
    void countAdsSceneRequire(const std::string& scene, const std::string& sceneTag) override;
    float getAdsSceneLoadingPercent(const std::string& scene, int* loaded, int* total, int* subQueues) override;
    bool refreshAdsSceneReadyStatusSmartly(const std::string& scene, bool force) override;
    void destroyAdsScene(const std::string& scene);
    AdsScene* getAdsScene(const std::string& scene);
    bool hasAdsScene(const std::string& scene) override { return getAdsScene(scene) != nullptr; }
    int getAdsSceneSubQueueMembersCount(const std::string& scene);
    int getAdsSceneSubQueueTimeout(const std::string& scene);
    int getAdsSubQueueCount(const std::string& scene);
    int getAdsSceneQueueCount(const std::string& scene);
    int getAdsSceneQueueCountExcludePureAutoLoadUnitsQueue(const std::string& scene);
    void loadAllAdsScene();
    void checkAllAdsQueueLoadOnInit();
    void removeQueue(int queueId);
    void closeAdsUnit(AdsUnit* unit);

    // ---- No-ads set -------------------------------------------------------------------------------
    bool isNoAds(AdsType type) const { return noAds.count(type) != 0; }
    void setNoAds(AdsType type, bool on);
    void loadNoAds();
    void clearNoAds();

    // ---- Placements and unit events ---------------------------------------------------------------
    const std::vector<AdsUnit*>& getPlacementUnits(const std::string& placement) const;
    void _onPlacementReady(const std::string& placement, bool force);
    void _onPlacementLoadError(const std::string& placement, bool noFill, bool force);
    void _onUnitChangeLoading(AdsUnit* unit, bool on);
    void _onUnitChangeDestroy(AdsUnit* unit, bool on);
    void _onUnitChangeShown(AdsUnit* unit, bool on);
    void _onUnitClearNoFillState(AdsUnit* unit);
    void _onUnitShow(AdsUnit* unit);
    void _countAdsShow(AdsUnit* unit);
    void _onUnitClosedEvent(int instanceId, bool rewarded);
    void _onUnitClosed(AdsUnit* unit, bool rewarded);
    // A unit load posted by a loading thread, run on the GL thread: dropped when the reload that built
    // the queue has been replaced, the queue is gone or the unit no longer serves it.
    void _loadPostedUnit(int builtBy, int queueId, int instanceId);

    // ---- Server ad order (AdsGroupControllerServer.cpp) ------------------------------------------
    static constexpr const char* kServerOrderPath = "advertisA.json";
    static constexpr float kServerOrderTimeout = 3.0f;
    void requireServerAdsOrder();
    // Each writes one server copy; false when the file could not be written.
    bool _saveServerAdsGroup(const NimbelValueMap& section);
    bool _saveServerAdsUnits(const NimbelValueMap& section);
    bool _saveServerAdsScene(const NimbelValueMap& section);
    bool _saveServerAdsArgs(const NimbelValueMap& section);
    bool _saveServerAdsVersion(int need, int serverVersion, int control);
    void _deleteServerAdsInfos();
    bool isOrderRequestInFlight() const { return orderRequestInFlight; }
    // Takes the server's answer to the order request (its "data" value, a rapidjson value; null when
    // the request failed): checks the versions and writes the server copies. Public for the fuzz harness.
    void handleServerOrder(const void* data);

private:
    AdsGroupController() = default;
    ~AdsGroupController() = default;
    AdsQueue* resolveScene(const std::string& scene);
    std::string serverCopyPath(const char* name) const;
    void sendServerOrder(const std::string& server, bool fallbackAfter);

    std::map<int, AdsQueue> queues;
    std::map<int, AdsUnit> units;
    std::set<int> noAds;
    std::unordered_map<std::string, AdsScene> scenes;
    // Placement id to its units, most recently indexed first (the order every placement-wide change
    // visits them in).
    std::unordered_map<std::string, std::vector<AdsUnit*>> placements;
    std::string tempExtraMessage;
    const std::string emptyText;
    AdsSetting setting;
    bool orderRequestInFlight = false;

    mutable std::mutex m_extraArgsLock;
    int m_generation = 0;
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<AdsGroupController> _instance;
};
