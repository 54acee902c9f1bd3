#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsGroupController.h"
#include "ads/AdsGroupPlatformTool.h"
#include "core/DataCoder.h"
#include "core/GameUtils.h"
#include "engine/base/FrameQueue.h"
#include "platform/PlatformBridge.h"
#include "tests/src/support/KitStage.h"
#include "data/LevelData.h"
#include "data/SaveClock.h"
#include "data/UserPropertyData.h"
#include "tests/src/support/GameDataRoot.h"

namespace testsupport {

// What the ad mediation asked of the Java ad controller, with the thread that asked.
struct AdsJavaCall {
    std::string method;
    std::string placement;
    int instanceId;
    std::thread::id thread;
};

// A fresh ad mediation over a package folder the test fills with its configuration, with fresh save
// documents on a fixed day, an empty key store, a running scene, a fixed wall clock and a stand-in for the Java ad
// controller that answers "isAdsReady" from `javaReady` and records every call.
class AdsRoot : public GameDataRoot {
protected:
    static constexpr std::int64_t kStartSecond = 1000 * 60;  // minute 1000

    // A stage that draws through the GL renderer (256 x 256) instead of the undrawn design canvas.
    virtual bool drawn() const { return false; }

    void SetUp() override {
        // Process-wide services that outlive the test (made first, so they are not counted as leaks):
        // the key store, whose folder an earlier test's temporary root may have taken away, and the job
        // pump with its node.
        std::filesystem::create_directories(DataCoder::getInstance()->getUserDataPath());
        GameUtils::getInstance()->startMainThreadCheck();
        GameDataRoot::SetUp();
        SaveClock::setSecondsForTesting(20000LL * SaveClock::kSecondsPerDay + 43200);
        destroyDocuments();
        brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
        AdsGroupController::destroyInstance();
        PlatformBridge::resetForTesting();
        stage_ = std::make_unique<kittest::KitStage>(drawn());
        clearKeyStore();
        AdsGroupController::setNowSecondsForTesting(kStartSecond);
        AdsGroupPlatformTool::setJavaCallsForTesting([this](const std::string& method, const AdsUnit& unit) {
            std::lock_guard<std::mutex> lock(javaMutex_);
            calls_.push_back({method, unit.placementID, unit.instanceID, std::this_thread::get_id()});
            return method == "isAdsReady" && javaReady_.count(unit.placementID) != 0;
        });
    }
    void TearDown() override {
        AdsGroupController::destroyInstance();
        AdsQueue::setPassPauseForTesting(nullptr);
        AdsGroupPlatformTool::setJavaCallsForTesting(nullptr);
        AdsGroupController::setNowSecondsForTesting(-1);
        PlatformBridge::resetForTesting();
        stage_.reset();
        clearKeyStore();
        destroyDocuments();
        SaveClock::setForTesting(nullptr);
        GameDataRoot::TearDown();
    }

    static void destroyDocuments() {
        LevelData::destroyInstance();
        UserPropertyData::destroyInstance();
    }
    static UserPropertyData& player() { return *UserPropertyData::getInstance(); }

    static void clearKeyStore() {
        DataCoder* coder = DataCoder::getInstance();
        coder->removeAllKeys();
        for (const char* name : {AdsGroupController::kServerSettingFile, AdsGroupController::kServerArgsFile,
                                 AdsGroupController::kServerSceneFile, AdsGroupController::kServerGroupFile,
                                 AdsGroupController::kServerUnitsFile}) {
            std::remove((coder->getUserDataPath() + name).c_str());
        }
    }

    // The four package files; an empty text leaves that file out.
    void writeConfig(const std::string& setting, const std::string& scenes, const std::string& groups,
                     const std::string& units) {
        const std::pair<const char*, const std::string*> files[] = {{AdsGroupController::kSettingFile, &setting},
                                                                    {AdsGroupController::kSceneFile, &scenes},
                                                                    {AdsGroupController::kGroupFile, &groups},
                                                                    {AdsGroupController::kUnitsFile, &units}};
        for (const auto& file : files) {
            if (!file.second->empty()) package_.write(file.first, *file.second);
        }
    }
    // A unit record of the units file; `extra` adds keys ("\"isAutoLoad\":1").
    static std::string unit(int id, int type, const std::string& placement, const std::string& extra = "") {
        return "\"u" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"name\":\"unit" + std::to_string(id) +
               "\",\"platform\":1,\"type\":" + std::to_string(type) + ",\"placementID\":\"" + placement + "\"" +
               (extra.empty() ? "" : "," + extra) + "}";
    }
    static std::string group(int id, int type, const std::string& order, const std::string& extra = "") {
        return "\"g" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"type\":" + std::to_string(type) +
               ",\"order\":\"" + order + "\"" + (extra.empty() ? "" : "," + extra) + "}";
    }
    static std::string scene(const std::string& name, int queueId) {
        return "\"" + name + "\":{\"id\":\"" + name + "\",\"queueID\":" + std::to_string(queueId) + "}";
    }
    static std::string object(const std::vector<std::string>& members) {
        std::string text = "{";
        for (const std::string& member : members) text += (text.size() > 1 ? "," : "") + member;
        return text + "}";
    }

    static AdsGroupController& ads() { return *AdsGroupController::getInstance(); }
    static AdsGroupController& reloaded() {
        ads().reloadStaticInfos();
        return ads();
    }
    static AdsUnit& unitOf(int instanceId) {
        AdsUnit* found = ads().getAdsUnit(instanceId);
        EXPECT_NE(found, nullptr) << "no unit " << instanceId;
        static AdsUnit none;
        return found != nullptr ? *found : none;
    }
    static void setMinute(int minute) { AdsGroupController::setNowSecondsForTesting(std::int64_t(minute) * 60); }
    static void setSecond(std::int64_t second) { AdsGroupController::setNowSecondsForTesting(second); }

    void setJavaReady(const std::string& placement, bool ready) {
        std::lock_guard<std::mutex> lock(javaMutex_);
        if (ready) {
            javaReady_.insert(placement);
        } else {
            javaReady_.erase(placement);
        }
    }
    std::vector<AdsJavaCall> javaCalls(const std::string& method) {
        std::lock_guard<std::mutex> lock(javaMutex_);
        std::vector<AdsJavaCall> found;
        std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                     [&](const AdsJavaCall& call) { return call.method == method; });
        return found;
    }
    std::vector<std::string> loadedPlacements() {
        std::vector<std::string> placements;
        for (const AdsJavaCall& call : javaCalls("loadAds")) placements.push_back(call.placement);
        return placements;
    }
    void forgetJavaCalls() {
        std::lock_guard<std::mutex> lock(javaMutex_);
        calls_.clear();
    }

    // One GL-thread turn: the bridge's posted jobs (unit loads), then one drawn frame (the job pump and
    // delayed calls).
    void frame(float dt = kittest::KitStage::kStep) {
        PlatformBridge::queryNativeEvent();
        stage_->frames(1, dt);
    }
    kittest::KitStage& stage() { return *stage_; }

private:
    std::unique_ptr<kittest::KitStage> stage_;
    std::mutex javaMutex_;
    std::set<std::string> javaReady_;
    std::vector<AdsJavaCall> calls_;
};

}  // namespace testsupport
