/*
 * Ad requests go through the mediation, while videoPlaying and videoAward hold the state that
 * callers poll. displayVideoAds raises videoPlaying and hands over to a WaitingNode, whose
 * callback leads to onVideoFinished. That lowers the flag, stores the award and, after a reward,
 * asks for an interstitial.
 */
#include "platform/SdkAds.h"

#include <algorithm>

#include "engine/scene/Stage.h"
#include "platform/AdsMediation.h"
#include "platform/SdkStatistics.h"
#include "platform/SystemManager.h"
#include "platform/VideoClickRecord.h"
#include "platform/WaitingNode.h"

namespace {

// The largest 32-bit int, so no sibling can have a higher z-order than the waiting node.
constexpr int kWaitingZOrder = 2147483647;

}  // namespace

void SdkAds::displayScreenAds(const std::string& scene, int* out) {
    if (videoPlaying) return;
    SdkStatistics::getInstance()->logEvent("ads_interstitial_ask", {{"Page", "ask"}}, 0);
    AdsMediation* ads = &AdsMediation::mediation();
    ads->countAdsSceneRequire(scene, "");
    if (ads->refreshAdsSceneReadyStatusSmartly(scene, true)) {
        // The caller's value is written only when an ad is about to be shown; on the other paths
        // it stays as it was.
        if (out != nullptr) *out = 0;
        SdkStatistics::getInstance()->logEvent("ads_interstitial_open", {{"Page", "Open"}}, 0);
        ads->showAdsScene(scene, "", nullptr);
    } else {
        ads->loadAdsScene(scene, false);
    }
}
bool SdkAds::isVideoReady() { return true; }
bool SdkAds::isVideoPlaying() { return videoPlaying; }
bool SdkAds::isVideoAward() { return videoAward; }
void SdkAds::displayVideoAds(const std::string& scene) {
    VideoClickRecord::record().facebookLogVideoClick();
    if (!SystemManager::getInstance()->isInternetOn()) {
        // Being offline ends like an unrewarded video, so a poller stops at once and reads no
        // award.
        videoPlaying = false;
        videoAward = false;
        SystemManager::getInstance()->pushInternetTip();
        return;
    }
    SdkStatistics::getInstance()->logEvent("ads_video_ask", {{"Video", "Open"}}, 0);
    videoPlaying = true;
    brisk::Scene* running = brisk::Stage::shared().runningScene();
    WaitingNode* waiting = running != nullptr ? WaitingNode::create() : nullptr;
    if (waiting == nullptr) {
        // Nothing can wait for the video: the request ends as a video that did not play.
        videoPlaying = false;
        videoAward = false;
        return;
    }
    // The callback is set before checkVideoToShowUp, so even an immediate result reaches
    // onVideoFinished. It captures this object, which must still exist when the callback runs.
    waiting->setVideoPlayFinishedCallback([this](bool rewarded) { onVideoFinished(rewarded); });
    running->addChild(waiting, kWaitingZOrder);
    waiting->checkVideoToShowUp(scene, "");
}

void SdkAds::onVideoFinished(bool rewarded) {
    // Cleared first, because displayScreenAds below returns at once while videoPlaying is set.
    videoPlaying = false;
    if (!rewarded) {
        videoAward = false;
        return;
    }
    videoAward = true;
    SdkStatistics::getInstance()->logEvent("ads_video_finish", {{"Video", "complete"}}, 0);
    displayScreenAds("Video Over", nullptr);
}
void SdkAds::blockScreenAdsOnce() {}
void SdkAds::setNativeAdsView(bool) {}

// The list is only kept here; SdkAdsAndroid reads it before asking for an interstitial.
void SdkAds::addScreenLock(unsigned id) {
    if (std::find(locks_.begin(), locks_.end(), id) == locks_.end()) locks_.push_back(id);
}

void SdkAds::removeScreenLock(unsigned id) {
    const auto found = std::find(locks_.begin(), locks_.end(), id);
    if (found != locks_.end()) locks_.erase(found);
}
