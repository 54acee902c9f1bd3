/*
 * Draws frames of a small stage and reads their pixels back to check a mask that captures a node
 * and blurs the picture, one pass per drawn frame. The fixture's target is black and white with
 * one sharp edge, so the red values near x = 128 show how far a pass has reached. Tests add a mask
 * with addMask, draw frames to use up its passes, and then look at pixels, at the remaining count
 * or at which texture is shown. Other tests cover the fade, the touch blocker and the capture of a
 * camera during an effect.
 */
#include "world/BlurScreenMask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/Sprite.h"
#include "platform/SystemManagerAndroid.h"
#include "tests/src/support/KitWorld.h"
#include "world/CameraRenderNode.h"

namespace {

using brisk::testing::rgba;
using kittest::KitStage;

// Red sits in the top byte of the packed pixel, so 0xFF000000 gives 255. The pictures are grey,
// which makes one channel enough.
int red(std::uint32_t pixel) { return static_cast<int>(pixel >> 24); }

class BlurScreenMaskTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    void SetUp() override {
        KitWorld::SetUp();
        // Black on the left, white from x = 128 on: one hard vertical edge.
        target = brisk::Node::create();
        // The target is not put into the scene, so no parent keeps it alive. The fixture holds
        // this reference until TearDown releases it.
        target->retain();
        brisk::ColorLayer* black = brisk::ColorLayer::create(brisk::Rgba8(0, 0, 0, 255), 128, 256);
        brisk::ColorLayer* white = brisk::ColorLayer::create(brisk::Rgba8(255, 255, 255, 255), 128, 256);
        white->setPosition(128, 0);
        target->addChild(black);
        target->addChild(white);
    }
    void TearDown() override {
        target->release();
        // The device setting outlives a test, and one test leaves it on weak, so it is put back
        // for the tests that follow.
        SystemManagerAndroid::setDevicePowerfulForTesting(true);
        KitWorld::TearDown();
    }

    // A null subject is allowed and gives a mask without a capture. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    BlurScreenMask* addMask(brisk::Node* subject, int passes) {
        BlurScreenMask* mask = BlurScreenMask::create(subject, passes);
        EXPECT_NE(mask, nullptr);
        scene()->addChild(mask);
        return mask;
    }
    // The red channel along the row y = 128 at the given columns.
    std::vector<int> row(const brisk::Image& frame, const std::vector<int>& columns) {
        std::vector<int> values;
        for (int x : columns) values.push_back(red(KitStage::at(frame, x, 128)));
        return values;
    }

    brisk::Node* target = nullptr;
};

TEST_F(BlurScreenMaskTest, PassesBlurTheCapturedEdgeOnePerFrame) {
    BlurScreenMask* mask = addMask(target, 24);
    // The outer two columns lie far from the edge at 128. The middle four are two on its black
    // side and two on its white side.
    const std::vector<int> columns = {10, 124, 127, 128, 131, 245};
    stage().draw();  // a frame of dt 0 runs the first pass too
    EXPECT_EQ(mask->getRemainingPasses(), 23);
    stage().frames(23);
    EXPECT_EQ(mask->getRemainingPasses(), 0);
    // The count is already at 0, so this frame shows the finished picture without another pass.
    brisk::Image blurred = stage().draw();
    std::vector<int> after = row(blurred, columns);
    EXPECT_EQ(after[0], 0) << "far from the edge nothing changes";
    EXPECT_EQ(after[5], 255);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GT(after[static_cast<std::size_t>(i)], 10) << "column " << columns[static_cast<std::size_t>(i)];
        EXPECT_LT(after[static_cast<std::size_t>(i)], 245) << "column " << columns[static_cast<std::size_t>(i)];
    }
    EXPECT_LT(after[1], after[2]);
    EXPECT_LT(after[3], after[4]) << "a ramp from black to white";
    EXPECT_EQ(mask->getShownTexture(), mask->sprite()->texture());
    EXPECT_TRUE(blurred.savePng(writable().path() + "blurred-edge.png", false));
}

// The capture and the last pass are read back for a new GL context at the next update, not in the
// frame that draws them (where the readback would wait for the GPU to draw them).
TEST_F(BlurScreenMaskTest, TheCaptureAndTheLastPassAreKeptAtTheNextUpdateNotInTheirOwnFrame) {
    BlurScreenMask* mask = addMask(target, 3);
    brisk::Texture* own = mask->texture();
    ASSERT_EQ(mask->getShownTexture(), own);
    EXPECT_FALSE(own->keepsPixels()) << "no readback in the capture's frame";
    stage().draw();
    // One draw does both steps in order: the update reads the capture back, then the first pass
    // replaces it on screen.
    EXPECT_TRUE(own->keepsPixels()) << "the capture, read back before the first pass replaced it on screen";
    brisk::Texture* second = mask->getShownTexture();
    EXPECT_NE(second, own);
    EXPECT_FALSE(second->keepsPixels()) << "a pass between is not read back";
    stage().frames(2);
    ASSERT_EQ(mask->getRemainingPasses(), 0);
    // After three passes the shown texture is again the one the first pass drew, as when two
    // textures take turns being source and result.
    ASSERT_EQ(mask->getShownTexture(), second);
    EXPECT_FALSE(second->keepsPixels()) << "no readback in the last pass's frame";
    stage().draw();
    EXPECT_TRUE(second->keepsPixels()) << "the last pass, read back at the next update";
}

TEST_F(BlurScreenMaskTest, TheFirstPassShowsTheKernelReachOfTheDevice) {
    // After one pass a column 7 points from the edge is reached by the 8-texel taps of the full kernel,
    // not by the 5-texel taps of the light one.
    for (bool powerful : {true, false}) {
        SCOPED_TRACE(powerful ? "powerful" : "weak");
        SystemManagerAndroid::setDevicePowerfulForTesting(powerful);
        BlurScreenMask* mask = addMask(target, 1);
        brisk::Image frame = stage().draw();
        EXPECT_EQ(mask->getRemainingPasses(), 0);
        // From column 121 a tap of 8 texels lands on 129, which is white, while a tap of 5 stops
        // at 126, still black. From column 124 the shorter tap lands on 129, so the light kernel
        // does show there.
        const int seven = red(KitStage::at(frame, 121, 128));
        const int four = red(KitStage::at(frame, 124, 128));
        if (powerful) {
            EXPECT_GT(seven, 10);
        } else {
            EXPECT_EQ(seven, 0);
            EXPECT_GT(four, 10);
        }
        // Taken away so that the next round's picture is not mixed with this mask.
        mask->removeFromParent();
    }
}

TEST_F(BlurScreenMaskTest, NoTargetOrNoPassChangesNothingAndFadeOutIsUndoneByTheNextCapture) {
    BlurScreenMask* mask = addMask(nullptr, 24);
    EXPECT_EQ(mask->getRemainingPasses(), 0);
    mask->blurTargetOnce(target, 3);
    stage().frames(3);
    const brisk::Image before = stage().draw();
    // A null target and a count of zero are both ignored: no pass is queued and the earlier
    // picture stays, as the compared rows show.
    mask->blurTargetOnce(nullptr, 5);
    mask->blurTargetOnce(target, 0);
    EXPECT_EQ(mask->getRemainingPasses(), 0);
    const brisk::Image still = stage().draw();
    EXPECT_EQ(row(still, {120, 126, 130}), row(before, {120, 126, 130}));

    mask->viewFadeOut(0.1f);
    stage().frames(8);
    EXPECT_EQ(mask->sprite()->opacity(), 0);
    EXPECT_FALSE(mask->isVisible());
    // A new capture restores the opacity that the fade took to 0, but leaves the mask hidden.
    mask->blurTargetOnce(target, 2);
    EXPECT_EQ(mask->sprite()->opacity(), 255);
    EXPECT_FALSE(mask->isVisible()) << "showing it again is the owner's";
}

TEST_F(BlurScreenMaskTest, TouchBlockerSwallowsEveryTouchWhileEnabled) {
    int below = 0;
    brisk::TouchListener* under = brisk::TouchListener::create();
    // The listener claims the touch and counts it, so below rises only when the blocker has let a
    // touch through.
    under->onBegan = [&below](brisk::Touch*, brisk::Event*) { ++below; return true; };
    brisk::Stage::shared().inputRouter().addListener(under, scene());
    // No target is given, since the blocker works without a captured picture.
    BlurScreenMask* mask = addMask(nullptr, 24);
    ASSERT_NE(mask->getTouchBlocker(), nullptr);
    stage().touchBegin(1, {40, 40});
    stage().touchEnd(1, {40, 40});
    EXPECT_EQ(below, 0);
    // The mask stays in the scene, which shows that the blocker's own switch decides.
    mask->getTouchBlocker()->setEnabled(false);
    stage().touchBegin(2, {40, 40});
    stage().touchEnd(2, {40, 40});
    EXPECT_EQ(below, 1);
    mask->removeFromParent();
    EXPECT_EQ(mask->getTouchBlocker(), nullptr) << "unregistered when it leaves the scene";
}

TEST_F(BlurScreenMaskTest, CapturingACameraInAnEffectTakesItsLastPicture) {
    std::filesystem::create_directories(package().file("Shader"));
    // The texture must be in the package before effectShieldWave starts. One even colour fills its
    // 4 by 4 pixels.
    brisk::testing::writeAtlasPng(package(), "Shader/water0.pvr.ccz", 4, 4, std::vector<std::uint32_t>(16, rgba(128, 128, 255)));
    CameraRenderNode* camera = CameraRenderNode::create();
    camera->setPosition(128, 128);
    brisk::ColorLayer* world = brisk::ColorLayer::create(brisk::Rgba8(255, 255, 255, 255), 256, 256);
    // The offset cancels the camera's position, so the layer covers the area from 0 to 256.
    world->setPosition(-128, -128);
    camera->addChild(world);
    scene()->addChild(camera);
    camera->effectShieldWave();
    stage().draw();
    // Changed after the wave has taken its picture. A capture that drew the world afresh would
    // come out black, so white proves that the stored picture was used.
    world->setColor(brisk::Rgb8(0, 0, 0));
    addMask(camera, 1);
    EXPECT_FALSE(CameraRenderNode::is_visiting_by_render_texture);
    EXPECT_EQ(red(KitStage::at(stage().draw(), 60, 60)), 255) << "the wave's white picture, not the black world";
}

}  // namespace
