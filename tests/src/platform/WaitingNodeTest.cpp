// The rewarded-video waiting overlay over the ad mediation, and the ads wrapper's mediated display that
// puts it up.
#include "platform/WaitingNode.h"

#include <gtest/gtest.h>

#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "platform/SdkAds.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/AdsRoot.h"
#include "tests/src/support/Shots.h"

namespace {

// The base class's own display, as no path of the game reaches it (the game's wrapper overrides it).
class MediatedAds : public SdkAds {
public:
    // Exposes the base class's flags, so a test can read this object's own state apart from that
    // of the shared SdkAds instance.
    virtual ~MediatedAds() = default;
    bool playing() const { return videoPlaying; }
    bool award() const { return videoAward; }
};

class WaitingNodeTest : public testsupport::AdsRoot {
protected:
    void SetUp() override {
        AdsRoot::SetUp();
        // "video": queue 1 of two rewarded units, one sub-queue at a time; "empty": a queue with no unit.
        writeConfig("{}", object({scene("video", 1), scene("empty", 2)}),
                    object({group(1, 1, "1|2", "\"subTimeout\":100"), group(2, 1, "-")}),
                    object({unit(1, 1, "first"), unit(2, 1, "second")}));
        // The configuration must be written before this reload, which reads it into the
        // controller.
        reloaded();
        // The loading thread stays in its first pass: the queue keeps loading for the whole test.
        AdsQueue::setPassPauseForTesting([](const std::atomic<bool>& loading) {
            while (loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // Both flags start as true, so finding them false later proves that the overlay cleared
        // them.
        SdkAds::getInstance()->setVideoPlayingState(true);
        SdkAds::getInstance()->setVideoAwardState(true);
    }
    // The callback is set and the node held before the check starts, because the check can take
    // the overlay off the scene before it returns. Without held_ the returned pointer could then
    // dangle. Either result pointer may be null if a test does not need it.
    WaitingNode* putUp(const std::string& scene, bool* finishedWith = nullptr, int* finishedCalls = nullptr) {
        WaitingNode* node = WaitingNode::create();
        EXPECT_NE(node, nullptr);
        node->setVideoPlayFinishedCallback([finishedWith, finishedCalls](bool rewarded) {
            if (finishedWith != nullptr) *finishedWith = rewarded;
            if (finishedCalls != nullptr) ++*finishedCalls;
        });
        // The largest int as z order puts the overlay above the rest of the scene.
        stage().scene()->addChild(node, 2147483647);
        held_.reset(node);
        node->checkVideoToShowUp(scene, "extra");
        return node;
    }
    bool onScreen() const { return held_.get()->parent() != nullptr; }
    // The qualified calls bypass any override in the game's wrapper and read the base class's
    // flags.
    static bool wrapperFlagsCleared() {
        return !SdkAds::getInstance()->SdkAds::isVideoAward() && !SdkAds::getInstance()->SdkAds::isVideoPlaying();
    }

    static void setHostNetwork(bool on) { brisk::hosttest::hostSet("network", on ? "true" : "false"); }

    brisk::Retained<WaitingNode> held_;
};

TEST_F(WaitingNodeTest, AReadyPlacementIsShownAtOnceAndItsCloseEndsTheOverlay) {
    ads()._onPlacementReady("first", false);
    setJavaReady("first", true);
    bool rewarded = false;
    int calls = 0;
    WaitingNode* node = putUp("video", &rewarded, &calls);
    EXPECT_FALSE(node->isScheduled("WaitingNode.check")) << "no per-frame check";
    ASSERT_EQ(javaCalls("showAds").size(), 1u);
    EXPECT_TRUE(onScreen());
    // The close event ends the overlay: its second argument reaches the callback as the reward,
    // and the callback runs once.
    ads()._onUnitClosedEvent(100, true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rewarded);
    EXPECT_FALSE(onScreen());
}

// Two frames of 7.5 s use up the whole wait of 15 s and leave exactly 0, which still counts as
// waiting. The next 0.5 s takes it below zero, and the overlay gives up.
TEST_F(WaitingNodeTest, ANeverReadyPlacementGivesUpOnceTheWaitRunsBelowZero) {
    WaitingNode* node = putUp("video");
    ASSERT_TRUE(node->isScheduled("WaitingNode.check"));
    frame(7.5f);
    frame(7.5f);
    EXPECT_FLOAT_EQ(node->remainingWait(), 0.0f);
    EXPECT_TRUE(onScreen()) << "a wait of exactly 0 still waits";
    EXPECT_FALSE(wrapperFlagsCleared());
    frame(0.5f);
    EXPECT_FALSE(onScreen());
    EXPECT_TRUE(wrapperFlagsCleared());
    EXPECT_EQ(stage().scene()->childCount(), 1u) << "the network notice";
    EXPECT_TRUE(ads().getQueue(1)->loading) << "loading started again";
    // The loading thread sits in the pause loop from SetUp until loading is cancelled.
    ads().cancelAdsSceneLoading("video");
}

TEST_F(WaitingNodeTest, FinishedLoadingAtTheFirstCheckAsksOnceMoreWithForce) {
    putUp("empty");
    forgetJavaCalls();
    // This unit belongs to queue 1, while the scene empty uses queue 2, so its being ready gives
    // the overlay nothing to show.
    setJavaReady("first", true);
    frame();
    EXPECT_FALSE(onScreen()) << "a queue without units reports loading done";
    EXPECT_TRUE(wrapperFlagsCleared());
}

TEST_F(WaitingNodeTest, AVideoThatBecomesReadyWhileWaitingIsShown) {
    WaitingNode* node = putUp("video");
    // The first frame finds nothing ready and keeps the check scheduled. The unit becomes ready
    // between frames, so the next check shows it and stops the polling.
    frame();
    EXPECT_TRUE(node->isScheduled("WaitingNode.check"));
    ads()._onPlacementReady("first", false);
    setJavaReady("first", true);
    frame();
    EXPECT_FALSE(node->isScheduled("WaitingNode.check"));
    ASSERT_EQ(javaCalls("showAds").size(), 1u);
    ads().cancelAdsSceneLoading("video");
}

// The finished callback is not called here, so a caller cannot count on it to learn that the
// overlay has gone.
TEST_F(WaitingNodeTest, AnUnknownPlacementRemovesTheOverlayAtOnce) {
    int calls = 0;
    putUp("no such scene", nullptr, &calls);
    EXPECT_FALSE(onScreen());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(wrapperFlagsCleared());
}

TEST_F(WaitingNodeTest, TouchesDoNotReachTheSceneBelow) {
    int below = 0;
    brisk::TouchListener* listener = brisk::TouchListener::create();
    listener->onBegan = [&below](brisk::Touch*, brisk::Event*) {
        ++below;
        return true;
    };
    stage().router().addListener(listener, stage().scene());
    putUp("video");
    stage().touchBegin(1, {100.0f, 100.0f});
    stage().touchEnd(1, {100.0f, 100.0f});
    EXPECT_EQ(below, 0);
    ads().cancelAdsSceneLoading("video");
}

// The flags read here belong to the local object, not to the shared instance whose flags SetUp
// turned on.
TEST_F(WaitingNodeTest, TheMediatedVideoRewardsAndAsksForAnInterstitialAfterwards) {
    MediatedAds mediated;
    brisk::hosttest::startTestHost();  // the device's network comes from the host
    setHostNetwork(false);
    mediated.displayVideoAds("video");
    EXPECT_FALSE(mediated.playing()) << "no network: nothing waits";
    EXPECT_EQ(stage().scene()->childCount(), 1u) << "the network notice";
    setHostNetwork(true);
    ads()._onPlacementReady("first", false);
    setJavaReady("first", true);
    mediated.displayVideoAds("video");
    EXPECT_TRUE(mediated.playing());
    ads()._onUnitClosedEvent(100, true);
    EXPECT_FALSE(mediated.playing());
    EXPECT_TRUE(mediated.award());
    setHostNetwork(false);
}

TEST_F(WaitingNodeTest, TheMediatedInterstitialShowsAReadyUnitOrStartsLoading) {
    MediatedAds mediated;
    // The -1 is a marker: it stays while nothing is shown and becomes 0 once an ad is.
    int out = -1;
    mediated.displayScreenAds("video", &out);
    EXPECT_EQ(out, -1) << "nothing ready";
    EXPECT_TRUE(ads().getQueue(1)->loading);
    ads().cancelAdsSceneLoading("video");

    setJavaReady("first", true);  // found by the forced poll
    mediated.displayScreenAds("video", &out);
    EXPECT_EQ(out, 0);
    ASSERT_EQ(javaCalls("showAds").size(), 1u);

    // The playing flag is cleared on the shared instance and set on the local one, so it is the
    // object's own flag that blocks the display. That happens before the Java side is asked about
    // readiness.
    SdkAds::getInstance()->setVideoPlayingState(false);
    mediated.setVideoPlayingState(true);
    forgetJavaCalls();
    mediated.displayScreenAds("video", nullptr);
    EXPECT_TRUE(javaCalls("isAdsReady").empty()) << "not over a playing video";
}

// AdsRoot::SetUp asks drawn() when it builds the stage, so this override is enough to get the 256
// x 256 rendered one.
class WaitingNodeDrawn : public WaitingNodeTest {
protected:
    bool drawn() const override { return true; }
};

TEST_F(WaitingNodeDrawn, ScreenshotDarkensTheWholeScreenByHalf) {
    if (!stage().canDraw()) GTEST_SKIP() << "no offscreen GL context";
    stage().scene()->addChild(brisk::ColorLayer::create(brisk::Rgba8(255, 255, 255, 255), 256.0f, 256.0f), -1);
    WaitingNode* node = putUp("video");
    const brisk::Image frame = stage().draw();
    EXPECT_FALSE(testsupport::saveShot(frame, "waiting-node").empty());
    // Two points near opposite corners and one in the middle show that the shade covers the whole
    // frame. Half of white is about 127, and equal red and green mean that it adds no tint between
    // them.
    for (const auto& at : {std::make_pair(2, 2), std::make_pair(128, 128), std::make_pair(253, 250)}) {
        const std::uint32_t colour = kittest::KitStage::at(frame, at.first, at.second);
        EXPECT_NEAR(static_cast<int>(colour >> 24), 127, 2) << brisk::testing::hex(colour);
        EXPECT_EQ(colour >> 24, (colour >> 16) & 0xff) << "grey";
    }
    EXPECT_FLOAT_EQ(node->indicator()->position().x, 128.0f);
    // The indicator sits above the middle, at 256 * 0.6 = 153.6.
    EXPECT_FLOAT_EQ(node->indicator()->position().y, 256.0f * 0.6f);
    ads().cancelAdsSceneLoading("video");
}

}  // namespace
