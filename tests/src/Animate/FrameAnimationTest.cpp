/*
 * Checks how a named JSON description becomes a shared FrameResource and how a FrameAnimation node
 * plays it once, in a loop or backwards. The fixture writes atlases and descriptions into the test
 * package, then drives a KitStage whose steps are half a frame delay long, so the expected frame
 * after a number of steps can be worked out by hand. Resources are cached by name, and deleting
 * the file between two requests proves where the second one comes from. A once play takes the node
 * out of its parent at the end, so tests that look at it afterwards retain it first.
 */
#include "Animate/FrameAnimation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/KitStage.h"

namespace {

using brisk::testing::rgba;

// Delays and steps are binary fractions, so elapsed times add up exactly.
constexpr float kDelay = 0.125f;
// Half of kDelay: two steps make one delay, so a play of the five hop frames ends on step ten.
constexpr float kDt = 0.0625f;

class FrameAnimationTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        testsupport::GameDataRoot::SetUp();
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        // Five one-pixel frames side by side, and a second sheet of two for resource swaps.
        writeAtlas("hop", 5);
        writeAtlas("skin", 2);
        writeDescription("hop", R"({"texture":"hop","delay":0.125,"frames":["hop_0.png","hop_1.png","hop_2.png",)"
                                 R"("hop_3.png","hop_4.png","no_such_frame.png"]})");
        writeDescription("skin", R"({"texture":["skin"],"delay":0.125,"frames":["skin_0.png","skin_1.png"]})");
        // There is no delay member here, which leaves the delay at 0.
        writeDescription("still", R"({"texture":"hop","frames":["hop_0.png","hop_1.png"]})");
        writeDescription("empty", R"({"texture":"hop","delay":0.1,"frames":["nothing.png"]})");
        stage_ = std::make_unique<kittest::KitStage>();
    }
    void TearDown() override {
        // The stage and the nodes in its scene go before the shared state is reset and the package
        // is torn down.
        stage_.reset();
        testsupport::resetAll();
        testsupport::GameDataRoot::TearDown();
    }

    // Writes a sheet of one-pixel frames numbered from 0, frame i at x = i, with red 40 * i. The
    // red value is cut to eight bits, so up to seven frames stay distinct without wrapping (6 * 40
    // = 240).
    void writeAtlas(const std::string& name, int frames) {
        std::vector<std::uint32_t> colours;
        std::string body;
        for (int i = 0; i < frames; ++i) {
            colours.push_back(rgba(static_cast<std::uint8_t>(40 * i), 0, 0));
            body += "<key>" + name + "_" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                    std::to_string(i) + ",0},{1,1}}</string><key>offset</key><string>{0,0}</string>"
                    "<key>sourceSize</key><string>{1,1}</string></dict>";
        }
        package_.write("Animation/Frame/" + name + ".plist", brisk::testing::atlasPlist(body, 2, name + ".png"));
        brisk::testing::writeAtlasPng(package_, "Animation/Frame/" + name + ".png", frames, 1, colours);
    }
    void writeDescription(const std::string& name, const std::string& json) {
        package_.write("Animation/Frame/" + name + ".json", json);
    }

    // An animation of the named resource, in the running scene.
    FrameAnimation* shown(const std::string& name) {
        // Null when create gives nothing. The pointer carries no reference for the caller, so a
        // test that needs the node after it leaves the scene must retain it.
        FrameAnimation* animation = FrameAnimation::create(name);
        if (animation != nullptr) stage_->scene()->addChild(animation);
        return animation;
    }
    // Index in the resource of the frame the sprite shows, or -1.
    static int shownIndex(FrameAnimation* animation) {
        // Frames are compared by address, since the catalog hands out one object per frame name.
        // The animation must have a resource.
        const FrameResource* resource = animation->getResource();
        for (int i = 0; i < resource->getFrameCount(); ++i) {
            if (resource->frameAt(i) == animation->frame()) return i;
        }
        return -1;
    }
    void frames(int count) { stage_->frames(count, kDt); }

    std::unique_ptr<kittest::KitStage> stage_;
};

TEST_F(FrameAnimationTest, DescriptionGivesItsFramesInOrderSkippingUnknownNames) {
    FrameResource* hop = FrameResource::getAnimationByName("hop");
    ASSERT_NE(hop, nullptr);
    EXPECT_EQ(hop->getFrameCount(), 5);
    EXPECT_FLOAT_EQ(hop->getDelay(), kDelay);
    EXPECT_EQ(hop->frameAt(3), brisk::FrameCatalog::shared().frame("hop_3.png"));
    ASSERT_NE(hop->randomFrame(), nullptr);
    EXPECT_EQ(FrameResource::getAnimationByName(""), nullptr);
}

TEST_F(FrameAnimationTest, OneParsedDescriptionIsSharedPerName) {
    FrameAnimation* first = FrameAnimation::create("hop");
    ASSERT_NE(first, nullptr);
    // Gone from the package: a second animation of the name still comes from the cache.
    std::filesystem::remove(package_.file("Animation/Frame/hop.json"));
    FrameAnimation* second = FrameAnimation::create("hop");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getResource(), second->getResource());
    EXPECT_EQ(FrameResource::cachedCount(), 1u);
}

// The description parsed when the pictures were asked for ahead is the one the first request builds
// from: the same frames and delay as parsing it then.
TEST_F(FrameAnimationTest, TheDescriptionParsedWithThePicturesAskedForAheadBuildsTheResource) {
    // The frames as the catalog names them, in the order of the description.
    const auto frameNames = [](const FrameResource* resource) {
        // Catalog pointers are turned back into names, so the two lists can be compared after the
        // first resource has been thrown away.
        std::vector<std::string> names;
        for (const brisk::ImageFrame* frame : resource->frames()) {
            for (int i = 0; i < 5; ++i) {
                const std::string name = "hop_" + std::to_string(i) + ".png";
                if (brisk::FrameCatalog::shared().frame(name) == frame) names.push_back(name);
            }
        }
        return names;
    };
    FrameResource* inPlace = FrameResource::getAnimationByName("hop");
    ASSERT_NE(inPlace, nullptr);
    const std::vector<std::string> expected = frameNames(inPlace);
    ASSERT_EQ(expected.size(), 5u);
    // Without clearing, the next request would return the cached resource and the description
    // parsed ahead would never be used.
    FrameResource::clearCachedAnimation();

    std::vector<brisk::Retained<brisk::TextureRequest>> requests;
    FrameResource::requestPictures("hop", requests);
    EXPECT_EQ(requests.size(), 1u) << "the one atlas of the description";
    // With the file gone, the frames can only come from what requestPictures already parsed.
    std::filesystem::remove(package_.file("Animation/Frame/hop.json"));
    FrameResource* ahead = FrameResource::getAnimationByName("hop");
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(frameNames(ahead), expected);
    EXPECT_FLOAT_EQ(ahead->getDelay(), kDelay);
}

TEST_F(FrameAnimationTest, MissingDescriptionOrFramesGiveNoAnimationButAreCached) {
    EXPECT_EQ(FrameAnimation::create("nowhere"), nullptr);
    // The resource of a missing file exists but is empty; create turns that into a null animation.
    FrameResource* nowhere = FrameResource::getAnimationByName("nowhere");
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(nowhere->getFrameCount(), 0);
    EXPECT_FLOAT_EQ(nowhere->getDelay(), 0.0f);
    EXPECT_EQ(nowhere->randomFrame(), nullptr);
    EXPECT_EQ(FrameAnimation::create("empty"), nullptr) << "every frame name unknown";

    FrameAnimation* blank = FrameAnimation::create("");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getResource(), nullptr);
    EXPECT_EQ(blank->frame(), nullptr);
    blank->playAnimationLoop(0);
    blank->playAnimationOnce(0);
    EXPECT_FALSE(blank->isPlayingLoop() || blank->isPlayingOnce());
}

TEST_F(FrameAnimationTest, OncePlayShowsEachFrameForOneDelayThenLeavesItsParent) {
    FrameAnimation* animation = shown("hop");
    // Leaving the parent drops the scene's reference, so without this one the checks after the end
    // could read a dead node.
    animation->retain();
    animation->playAnimationOnce(0);
    // After step n the index is n / 2 rounded down: step 3 is 0.1875 s, one and a half delays, so
    // frame 1.
    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};  // after 1..9 steps of half a delay
    for (int step = 0; step < 9; ++step) {
        frames(1);
        EXPECT_EQ(shownIndex(animation), expected[step]) << "after step " << step + 1;
        ASSERT_NE(animation->parent(), nullptr);
    }
    frames(1);  // five delays reached
    EXPECT_EQ(animation->parent(), nullptr);
    EXPECT_FALSE(animation->isPlayingOnce()) << "leaving with clean-up ends the schedule";
    animation->release();
}

TEST_F(FrameAnimationTest, OncePlayFromAStartTime) {
    FrameAnimation* late = shown("hop");
    // 0.25 + 0.0625 = 0.3125 s is two and a half delays, so frame 2.
    late->playAnimationOnce(0.25f);
    frames(1);
    EXPECT_EQ(shownIndex(late), 2);

    FrameAnimation* tooLate = shown("hop");
    tooLate->retain();
    // 0.625 s is already five delays, so the play ends on its first step.
    tooLate->playAnimationOnce(0.625f);
    frames(1);
    EXPECT_EQ(tooLate->parent(), nullptr);
    tooLate->release();
}

TEST_F(FrameAnimationTest, LoopPlayWrapsAround) {
    FrameAnimation* animation = shown("hop");
    animation->playAnimationLoop(0);
    frames(10);  // 0.625 s: five delays
    EXPECT_EQ(shownIndex(animation), 0);
    // Eleven delays modulo five frames leave index 1.
    frames(13);  // 1.4375 s: eleven delays
    EXPECT_EQ(shownIndex(animation), 1);
    EXPECT_NE(animation->parent(), nullptr);
}

TEST_F(FrameAnimationTest, BackPlayEndsOnTheFirstFrameAndStays) {
    FrameAnimation* animation = shown("hop");
    animation->playAnimationBack(0);
    EXPECT_EQ(shownIndex(animation), 4) << "the last frame at once";
    // The index counts down from 4 by one per delay: one delay gives 3, four give 0.
    frames(2);
    EXPECT_EQ(shownIndex(animation), 3);
    frames(6);  // 0.5 s
    EXPECT_EQ(shownIndex(animation), 0);
    EXPECT_TRUE(animation->isPlayingBack());
    // Reaching frame 0 does not end the play; it lasts the full five delays, and unlike after a
    // once play the node keeps its parent.
    frames(2);  // 0.625 s
    EXPECT_FALSE(animation->isPlayingBack());
    EXPECT_EQ(shownIndex(animation), 0);
    EXPECT_NE(animation->parent(), nullptr);
}

TEST_F(FrameAnimationTest, ResetResourceThenSetFrameThenLoop) {
    FrameAnimation* animation = shown("hop");
    animation->playAnimationLoop(0);
    frames(3);
    animation->resetRes("skin");
    animation->resetRes("nowhere");  // ignored: no frames
    FrameResource* skin = FrameResource::getAnimationByName("skin");
    ASSERT_EQ(animation->getResource(), skin);
    // The frame need not belong to the current resource: it is found by its catalog name, and
    // setting it stops the running loop.
    animation->setFrame("hop_4.png");
    EXPECT_FALSE(animation->isPlayingLoop());
    animation->playAnimationLoop(0);
    frames(1);
    EXPECT_EQ(animation->frame(), brisk::FrameCatalog::shared().frame("hop_4.png")) << "kept until one delay";
    // 0.125 s gives index 1; two more steps reach 0.25 s, and 2 modulo 2 frames is 0.
    frames(1);
    EXPECT_EQ(animation->frame(), skin->frameAt(1));
    frames(2);
    EXPECT_EQ(animation->frame(), skin->frameAt(0)) << "frame 0 first shows when the loop wraps";
}

TEST_F(FrameAnimationTest, ZeroDelayHoldsTheFirstFrameOfThePlay) {
    FrameResource* still = FrameResource::getAnimationByName("still");
    ASSERT_NE(still, nullptr);
    ASSERT_FLOAT_EQ(still->getDelay(), 0.0f);
    FrameAnimation* once = shown("still");
    once->playAnimationOnce(0);
    FrameAnimation* loop = shown("still");
    loop->playAnimationLoop(0);
    FrameAnimation* back = shown("still");
    back->playAnimationBack(0);
    // 50 steps make 3.125 s, and with a delay of 0 no play moves on, wraps or ends.
    frames(50);
    EXPECT_EQ(shownIndex(once), 0);
    EXPECT_NE(once->parent(), nullptr) << "a once play without a frame time never ends by itself";
    EXPECT_EQ(shownIndex(loop), 0);
    EXPECT_EQ(shownIndex(back), 1) << "backwards, the first frame of the play is the last one";
}

}  // namespace
