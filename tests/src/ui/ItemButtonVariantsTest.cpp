/*
 * Drives the button kinds that build on ItemButton with simulated touches on a test stage and
 * checks what a press, a lock or a new text does to picture, caption, hit area and sound. The
 * first fixture supplies a small atlas and puts buttons into the scene; the tests send touches
 * through the stage and read the button's state between finger down and finger up. The sound
 * fixture adds a test host under the same world, so a press can be followed into the log of host
 * calls. ItemButton's static _lastSelected outlives a single test and is reset before the world
 * goes down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AudioEffect.h"
#include "core/GLProgramStateFree.h"
#include "engine/base/DrainPool.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/KitWorld.h"
#include "ui/ItemButtonFrame.h"
#include "ui/ItemButtonLabel.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/SmartLabel.h"

namespace {

using brisk::testing::rgba;

// The sound tests inherit from this fixture, so a change to its set-up or tear-down reaches both
// groups.
class ItemButtonVariantsTest : public kittest::KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        // One colour makes one 40 x 20 frame, taken by index as btn_0.png and btn_1.png; touch
        // points further down depend on that size.
        addAtlas("btn", 40, 20, {rgba(200, 200, 200), rgba(100, 100, 100), rgba(50, 50, 50)});
    }
    void TearDown() override {
        // The static pointer is cleared while the world still stands, or the next test could start
        // with a selected button from this one.
        ItemButton::_lastSelected = nullptr;
        KitWorld::TearDown();
    }
    // A null button passes straight through, so a test can still assert on a failed create. The
    // scene holds the button; the returned plain pointer is good while it stays there.
    template <typename T>
    T* placed(T* button, float x, float y) {
        if (button == nullptr) return nullptr;
        button->setPosition(x, y);
        scene()->addChild(button);
        return button;
    }
    // The router serves the whole stage, so a test compares this count with one taken earlier
    // instead of expecting a fixed number.
    std::size_t listeners() { return kittest::KitStage::router().listenerCount(); }
};

TEST_F(ItemButtonVariantsTest, ButtonsWhoseLabelCannotBeBuiltAreNotMadeAndLeaveNoListener) {
    const std::size_t before = listeners();
    EXPECT_EQ(ItemButtonLight::create("btn_0.png", "broken", "play"), nullptr);
    EXPECT_EQ(ItemButtonLightScale::create("btn_0.png", brisk::Size(200, 80), "broken", "play"), nullptr);
    EXPECT_EQ(ItemButtonLabel::create("broken", "play"), nullptr);
    EXPECT_EQ(ItemButtonFrame::create("btn_0.png", "btn_1.png", "broken", "play"), nullptr);
    // Without the drain, the count could include a listener whose button is merely waiting in the
    // pool for its release.
    brisk::DrainPool::current().drain();
    EXPECT_EQ(listeners(), before);
    // The counter-check: the same creator with a usable label style adds exactly one listener, so
    // the count does react to a button.
    ItemButtonLightScale* made = ItemButtonLightScale::create("btn_0.png", brisk::Size(200, 80), "caption", "play");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(listeners(), before + 1);
    ASSERT_NE(made->getLabel(), nullptr);
    EXPECT_EQ(made->getLabel()->string(), "Play");
    EXPECT_EQ(made->getLabel()->position(), brisk::Vec2(100, 40)) << "centred on the plate";
}

TEST_F(ItemButtonVariantsTest, ScaleButtonLooksReachItsCaption) {
    ItemButtonLightScale* button =
        placed(ItemButtonLightScale::create("btn_0.png", brisk::Size(200, 80), "caption", "play"), 300, 300);
    SmartLabel* caption = button->getLabel();
    int released = 0;
    button->setReleasedCallback([&] { ++released; });
    stage().touchBegin(1, {300, 300});
    // Read between touch down and touch up, because the light goes back to 1 on release.
    EXPECT_FLOAT_EQ(button->getLightMultiple(), 1.6f);
    EXPECT_FLOAT_EQ(caption->getLightMultiple(), 1.6f);
    stage().touchEnd(1, {300, 300});
    EXPECT_EQ(released, 1);
    EXPECT_FLOAT_EQ(button->getLightMultiple(), 1.0f);
    EXPECT_FLOAT_EQ(caption->getLightMultiple(), 1.0f);

    // Red and green differ in this colour, so equal channels after the lock must come from
    // greying, and the exact colour after the unlock shows that it was remembered.
    caption->setTextColor(brisk::Rgba8(200, 0, 0, 255));
    button->lockButton();
    EXPECT_EQ(button->shaderState(), ShiningObject::getGreyProgramState());
    EXPECT_EQ(caption->textColor().r, caption->textColor().g) << "the caption greys with the plate";
    button->unlockButton();
    EXPECT_EQ(button->shaderState(), button->getOwnProgramState());
    EXPECT_EQ(caption->textColor(), brisk::Rgba8(200, 0, 0, 255));
}

TEST_F(ItemButtonVariantsTest, APressStopsAShineThePageStarted) {
    ItemButtonLight* button = placed(ItemButtonLight::create("btn_0.png"), 100, 100);
    button->startShining(3.0f);
    stage().frames(2);
    EXPECT_TRUE(button->isShining());
    // The press ends the shine and puts the 1.6 light in its place.
    stage().touchBegin(1, {100, 100});
    EXPECT_FALSE(button->isShining());
    EXPECT_FLOAT_EQ(button->getLightMultiple(), 1.6f);
    stage().touchEnd(1, {100, 100});
}

TEST_F(ItemButtonVariantsTest, LightButtonWithoutLabelShinesOnlyItsSprite) {
    ItemButtonLight* button = placed(ItemButtonLight::create("btn_0.png"), 100, 100);
    EXPECT_EQ(button->getLabel(), nullptr);
    // With no label these two calls have nothing to write to and must simply return; the lock
    // still has to grey the sprite.
    button->setString("ignored");
    button->setText("play");
    button->lockButton();
    EXPECT_TRUE(button->isGrey());
}

TEST_F(ItemButtonVariantsTest, LabelButtonHitBoxFollowsItsText) {
    ItemButtonLabel* button = placed(ItemButtonLabel::create("plain", "play"), 100, 400);
    button->setAnchorPoint({0, 0});
    int pressed = 0;
    button->setPressedCallback([&] { ++pressed; });
    const float narrow = button->contentSize().width;
    // With the anchor at the lower left corner the box starts at x 100, so this point lies 40 past
    // its right edge and 5 above its bottom.
    const brisk::Vec2 farRight(100 + narrow + 40, 405);
    stage().touchBegin(1, farRight);
    stage().touchEnd(1, farRight);
    EXPECT_EQ(pressed, 0);
    button->setString("Play a much longer caption");
    // Growth of more than 50 puts the same point at least 10 inside the box; with less, the second
    // touch could miss for the wrong reason.
    ASSERT_GT(button->contentSize().width, narrow + 50);
    stage().touchBegin(2, farRight);
    EXPECT_EQ(pressed, 1);
    stage().touchEnd(2, farRight);
    // ItemButton's own relabelling does nothing on a label button: it has no separate label.
    static_cast<ItemButton*>(button)->setText("shop");
    EXPECT_EQ(button->string(), "Play a much longer caption");
    // Called through the label button's own type, setText looks up the key and does change the
    // text, so the static type of the pointer decides which version runs.
    button->setText("shop");
    EXPECT_EQ(button->string(), "Shop");
}

TEST_F(ItemButtonVariantsTest, FrameButtonSwapsFramesAndPressedStandsInForLocked) {
    ItemButtonFrame* button = placed(ItemButtonFrame::create("btn_0.png", "btn_1.png", ""), 100, 100);
    ASSERT_NE(button, nullptr);
    brisk::ImageFrame* normal = brisk::FrameCatalog::shared().frame("btn_0.png");
    brisk::ImageFrame* pressed = brisk::FrameCatalog::shared().frame("btn_1.png");
    stage().touchBegin(1, {100, 100});
    EXPECT_EQ(button->frame(), pressed);
    stage().touchEnd(1, {100, 100});
    EXPECT_EQ(button->frame(), normal);
    // There are just two pictures, so the lock borrows the pressed one and the unlock has to bring
    // the normal one back.
    button->lockButton();
    EXPECT_EQ(button->frame(), pressed);
    button->unlockButton();
    EXPECT_EQ(button->frame(), normal);
}

TEST_F(ItemButtonVariantsTest, LightButtonHitsInsideItsPictureOnly) {
    ItemButtonLight* button = placed(ItemButtonLight::create("btn_0.png"), 100, 100);  // 40 x 20 at (80..120, 90..110)
    button->setContentSize({80, 40});  // a larger box than the picture
    int pressed = 0;
    button->setPressedCallback([&] { ++pressed; });
    // The box now spans x 60..140 around the same centre; the picture's 40 x 20 pixels count from its corner.
    const brisk::Vec2 corner = button->nodeToWorldSpace({0, 0});
    // The corner is at (60, 80), so this touch lands at (99, 99), one unit inside the picture's
    // far corner. The second one, at (120, 90), is inside the 80 x 40 box but 20 past the
    // picture's right edge.
    stage().touchBegin(1, corner + brisk::Vec2(39, 19));
    stage().touchEnd(1, corner + brisk::Vec2(39, 19));
    EXPECT_EQ(pressed, 1);
    stage().touchBegin(2, corner + brisk::Vec2(60, 10));
    stage().touchEnd(2, corner + brisk::Vec2(60, 10));
    EXPECT_EQ(pressed, 1) << "inside the box but beyond the picture";
}

TEST_F(ItemButtonVariantsTest, CreatorsFromPicturesAndInsets) {
    // The vector needs one entry per pixel, 60 x 30 = 1800.
    brisk::testing::writeAtlasPng(package(), "plate.png", 60, 30, std::vector<std::uint32_t>(1800, rgba(1, 2, 3)));
    EXPECT_EQ(ItemButtonLight::createWithPicture("missing.png"), nullptr);
    EXPECT_NE(ItemButtonLight::createWithPicture("plate.png"), nullptr);
    EXPECT_EQ(ItemButtonLightScale::createWithPicture("missing.png", {100, 40}, "caption", "play"), nullptr);
    // The inner rectangle is measured in the 40 x 20 frame: it leaves 10 at the left and right and
    // 5 at the top and bottom, while the button itself takes the requested 120 x 50.
    ItemButtonLightScale* inset =
        ItemButtonLightScale::create("btn_0.png", {120, 50}, brisk::Rect(10, 5, 20, 10), "caption", "play");
    ASSERT_NE(inset, nullptr);
    EXPECT_EQ(inset->centreRect(), brisk::Rect(10, 5, 20, 10));
    EXPECT_EQ(inset->contentSize(), brisk::Size(120, 50));
    // One missing picture fails the whole button, even though the first one exists.
    EXPECT_EQ(ItemButtonFrame::createWithPicture("plate.png", "missing.png", "caption", "play"), nullptr);
    ItemButtonFrame* framed = ItemButtonFrame::createWithPicture("plate.png", "plate.png", "caption", "play");
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(framed->getLabel(), nullptr);
    framed->setText("shop");
    EXPECT_EQ(framed->getLabel()->string(), "Shop");
}

// The press sound goes to the host's audio class; the call log shows it.
class ItemButtonSoundTest : public ItemButtonVariantsTest {
protected:
    // The host is started first, so that the world comes up with it in place; the sound file
    // follows once this world's package is there.
    void SetUp() override {
        brisk::hosttest::startTestHost();
        ItemButtonVariantsTest::SetUp();
        AudioEffect::clearEffects();
        package().write("Audio/Effect/button.ogg", "");
    }
    // The world and its buttons go first, then the effects; the last drain lets go of objects that
    // are still waiting in the pool after that.
    void TearDown() override {
        ItemButtonVariantsTest::TearDown();
        AudioEffect::clearEffects();
        brisk::DrainPool::current().drain();
    }
    // Counts over the whole call log, so a test takes a value before it acts and looks at the
    // difference.
    static std::size_t plays() { return brisk::hosttest::callsOf("AudioEffect", "playEffect").size(); }
};

TEST_F(ItemButtonSoundTest, EveryPressPlaysTheButtonSoundButNotWhenLockedOrGone) {
    ItemButtonLight* button = placed(ItemButtonLight::create("btn_0.png"), 100, 100);
    const std::size_t before = plays();
    stage().touchBegin(1, {100, 100});
    stage().touchEnd(1, {100, 100});
    ASSERT_EQ(plays(), before + 1);
    // The log keeps arguments as text in list form, hence the brackets and escaped quotes; back()
    // picks the latest load.
    EXPECT_EQ(brisk::hosttest::callsOf("AudioEffect", "createEffect").back().args, "[\"Audio/Effect/button.ogg\"]");
    button->lockButton();
    stage().touchBegin(2, {100, 100});
    stage().touchEnd(2, {100, 100});
    EXPECT_EQ(plays(), before + 1);
    button->unlockButton();
    button->setPressAudioEffect("");
    stage().touchBegin(3, {100, 100});
    stage().touchEnd(3, {100, 100});
    EXPECT_EQ(plays(), before + 1) << "a name without an effect leaves the button silent";
}

}  // namespace
