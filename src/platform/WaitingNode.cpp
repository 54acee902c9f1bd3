/*
 * Carries a rewarded video from request to close. checkVideoToShowUp starts the load, then either
 * shows the video at once or schedules _CheckIsVideoID, which ends in _CheckVideIDFinish or
 * giveUp. m_scene and m_extra carry the placement between these steps. The finished callback runs
 * only when a shown ad closes, and that can happen at once, so it must be set before
 * checkVideoToShowUp.
 */
#include "platform/WaitingNode.h"

#include "Animate/FrameAnimation.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Stage.h"
#include "platform/AdsMediation.h"
#include "platform/SdkAds.h"
#include "platform/SystemManager.h"

namespace {

constexpr const char* kCheckKey = "WaitingNode.check";

}  // namespace

bool WaitingNode::init() {
    if (!Node::init()) return false;
    brisk::Stage& stage = brisk::Stage::shared();
    const brisk::Size visible = stage.visibleSize();

    m_indicator = brisk::Node::create();
    if (m_indicator == nullptr) return false;
    m_indicator->setPosition(visible.width * 0.5f, visible.height * 0.6f);
    // Order 1 keeps the indicator above the shade, which is added later at order 0.
    addChild(m_indicator, 1);

    if (brisk::TouchListener* blocker = brisk::TouchListener::createBlocking()) {
        stage.inputRouter().addListener(blocker, this);
    }

    // Without the animation the indicator stays empty and the wait works as usual.
    if (FrameAnimation* loading = FrameAnimation::create(kLoadingAnimation)) {
        loading->playAnimationLoop(0.0f);
        m_indicator->addChild(loading);
    }

    brisk::ColorLayer* shade = brisk::ColorLayer::create(brisk::Rgba8(0, 0, 0, 128), visible.width, visible.height);
    if (shade != nullptr) addChild(shade, 0);
    m_remainingWait = kWaitSeconds;
    return true;
}

void WaitingNode::onExit() { Node::onExit(); }

void WaitingNode::checkVideoToShowUp(const std::string& scene, const std::string& extra) {
    AdsMediation* ads = &AdsMediation::mediation();
    if (!ads->hasAdsScene(scene)) {
        brisk::Retained<WaitingNode> keep(this);
        removeFromParent();
        SdkAds::getInstance()->setVideoPlayingState(false);
        SdkAds::getInstance()->setVideoAwardState(false);
        return;
    }
    // Readiness is read before the load is cancelled and restarted, so readyNow describes the
    // placement as it was before this request.
    const bool readyNow = ads->refreshAdsSceneReadyStatusSmartly(scene, false);
    ads->cancelAdsSceneLoading(scene);
    ads->loadAdsScene(scene, true);
    // Stored before either path continues, since the check and the show both read the members.
    m_scene = scene;
    m_extra = extra;
    if (readyNow) {
        _CheckVideIDFinish();
        return;
    }
    m_remainingWait = kWaitSeconds;
    schedule([this](float dt) { _CheckIsVideoID(dt); }, kCheckKey);
}

void WaitingNode::_CheckIsVideoID(float dt) {
    m_remainingWait -= dt;
    AdsMediation* ads = &AdsMediation::mediation();
    const bool ready = ads->isAdsSceneReady(m_scene, 0);
    const float loaded = ads->getAdsSceneLoadingPercent(m_scene, nullptr, nullptr, nullptr);
    if (ready) {
        _CheckVideIDFinish();
        return;
    }
    // With 4 s left and 0.5 loaded the wait goes on. With 4 s left and 1.0 loaded but nothing
    // ready, or once the time drops below 0, it falls through to one last refresh before giving
    // up.
    if (m_remainingWait >= 0.0f && loaded <= 0.99f) return;
    if (ads->refreshAdsSceneReadyStatusSmartly(m_scene, true)) {
        _CheckVideIDFinish();
        return;
    }
    giveUp();
}

void WaitingNode::giveUp() {
    // Removal can drop the last other reference to the node, so this one keeps it alive to the end
    // of the method.
    brisk::Retained<WaitingNode> keep(this);
    // The notice is attached to the running scene, not to this node, so it outlives the removal
    // below.
    SystemManager::getInstance()->pushInternetTip();
    unschedule(kCheckKey);
    AdsMediation::mediation().loadAdsScene(m_scene, false);
    SdkAds::getInstance()->setVideoAwardState(false);
    SdkAds::getInstance()->setVideoPlayingState(false);
    removeFromParent();
}

void WaitingNode::_CheckVideIDFinish() {
    // Stopped first, so that no later tick can show the video a second time.
    unschedule(kCheckKey);
    // The close comes later (or at once, for a scene without a ready unit): the callback keeps the node
    // alive until then.
    brisk::Retained<WaitingNode> keep(this);
    AdsMediation::mediation().showAdsScene(m_scene, m_extra, [keep](AdsUnit*, bool rewarded) {
        WaitingNode* self = keep.get();
        if (self->m_finished) {
            // Called through a copy, so a callback that sets a new one does not destroy the
            // function being run.
            const FinishedCallback finished = self->m_finished;
            finished(rewarded);
        }
        self->removeFromParent();
    });
}
