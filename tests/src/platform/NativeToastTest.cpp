/*
 * Tests the toast stack through the static NativeToast calls and the map they share. Showing a
 * toast creates the map when there is none, puts the new toast at the front of its list and pushes
 * older ones out once the line limit is passed; the last toast to leave takes the map with it.
 * Time moves by frames run on the stage, so opacity and fades are checked at chosen moments.
 */
#include "platform/NativeToast.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/LanguageManager.h"
#include "platform/NativeToastMap.h"
#include "platform/NativeToastUnit.h"
#include "platform/NimbelLabel.h"
#include "tests/src/support/KitWorld.h"

namespace {

class NativeToastTest : public kittest::KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        std::filesystem::create_directories(package().file("ui"));
        // Labels use ui/cfont_light.ttf by default and cannot be created without it, so it has to
        // be in the package before the first toast.
        std::filesystem::copy_file(kFontSource, package().file("ui/cfont_light.ttf"));
        LanguageManager::getInstance()->setLanguage("");
        // These settings are static and outlast a test, so each test starts from the same values
        // again.
        NativeToast::setMaxLineCount(5);
        NativeToast::setMaxLineLength(640.0f);
        NativeToast::setShowTime(3.0f);
        NativeToast::setShowBackground(true);
    }
    static NativeToastMap* map() { return NativeToast::currentMap(); }
    static bool fadingOut(NativeToastUnit* unit) { return unit->actionByTag(NativeToastUnit::kFadeOutTag) != nullptr; }
    // Runs 60 frames a second. The added half rounds instead of cutting, so a product such as 0.35
    // * 60 that comes out just under 21 still gives 21 frames.
    void seconds(float s) { stage().frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST_F(NativeToastTest, AToastFadesInStaysFadesOutAndTakesItsStackAlong) {
    NativeToast::showToast("Saved", brisk::Rgba8(255, 255, 0, 255));
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(map()->localZOrder(), NativeToast::kMapZOrder);
    ASSERT_EQ(map()->toasts().size(), 1u);
    NativeToastUnit* unit = map()->toasts().front();
    EXPECT_EQ(unit->getLabel()->string(), "Saved");
    EXPECT_EQ(unit->getLabel()->textColor(), brisk::Rgba8(255, 255, 0, 255));
    EXPECT_EQ(unit->opacity(), 0);
    seconds(0.35f);
    EXPECT_EQ(unit->opacity(), 255);
    EXPECT_EQ(map()->opacity(), 255);
    // 3.35 s in total: past the show time of 3 s, with the fade-out under way; 0.4 s more ends it.
    seconds(3.0f);
    EXPECT_TRUE(fadingOut(unit));
    seconds(0.4f);
    EXPECT_EQ(map(), nullptr);  // the last toast took the stack with it
    NativeToast::showToast("again", brisk::Rgba8::white());
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(map()->opacity(), 0);  // a new stack fades in again
}

TEST_F(NativeToastTest, TheSixthToastPushesTheOldestOut) {
    for (int i = 0; i < 5; ++i) NativeToast::showToast("toast " + std::to_string(i), brisk::Rgba8::white());
    stage().frames(1);
    // A copy, newest first, so the indices still hold after more toasts arrive: [4] is the oldest.
    const auto toasts = map()->toasts();
    ASSERT_EQ(toasts.size(), 5u);
    for (NativeToastUnit* unit : toasts) EXPECT_FALSE(fadingOut(unit));
    NativeToast::showToast("toast 5", brisk::Rgba8::white());
    EXPECT_TRUE(fadingOut(toasts[4]));  // the first one shown
    EXPECT_FALSE(fadingOut(toasts[3]));
    // The oldest toast is still in the list while it fades, so this one has to skip it and push
    // out the next oldest.
    NativeToast::showToast("toast 6", brisk::Rgba8::white());
    EXPECT_TRUE(fadingOut(toasts[3]));
    seconds(0.4f);
    EXPECT_EQ(map()->toasts().size(), 5u);
}

TEST_F(NativeToastTest, ACountBelowOneIsOne) {
    NativeToast::setMaxLineCount(0);
    EXPECT_EQ(NativeToast::getMaxLineCount(), 1);
    NativeToast::setMaxLineCount(-4);
    EXPECT_EQ(NativeToast::getMaxLineCount(), 1);
    NativeToast::showToast("first", brisk::Rgba8::white());
    NativeToastUnit* first = map()->toasts().front();
    NativeToast::showToast("second", brisk::Rgba8::white());
    EXPECT_TRUE(fadingOut(first));
    EXPECT_FALSE(fadingOut(map()->toasts().front()));
}

TEST_F(NativeToastTest, TheStackIsAsWideAsItsWidestToastAndAsHighAsItsToasts) {
    NativeToast::showToast("short", brisk::Rgba8::white());
    const brisk::Size oneLine = map()->toasts().front()->contentSize();
    NativeToast::showToast(std::string(200, 'w'), brisk::Rgba8::white());  // wraps at 640 points
    NativeToastUnit* wide = map()->toasts().front();
    EXPECT_GT(wide->contentSize().height, oneLine.height * 1.5f);
    EXPECT_LE(wide->contentSize().width, 640.0f + 1.0f);
    // Heights add up with no gap between the toasts, while the width is the larger of the two.
    EXPECT_FLOAT_EQ(map()->contentSize().height, oneLine.height + wide->contentSize().height);
    EXPECT_FLOAT_EQ(map()->contentSize().width, wide->contentSize().width);
    // Newest lowest, each centred.
    EXPECT_GT(map()->toasts().back()->positionY(), wide->positionY());
    EXPECT_FLOAT_EQ(wide->positionX(), map()->contentSize().width * 0.5f);
}

TEST_F(NativeToastTest, BackgroundSwitch) {
    NativeToast::setShowBackground(false);  // no stack yet: only stored
    EXPECT_EQ(map(), nullptr);
    NativeToast::showToast("plain", brisk::Rgba8::white());
    EXPECT_FALSE(map()->isBackgroundVisible());
    NativeToast::setShowBackground(true);
    EXPECT_TRUE(map()->isBackgroundVisible());
}

TEST_F(NativeToastTest, TextIdsWithoutAFileShowAnEmptyToast) {
    package().write("text/hello.atx", "Hello there");
    NativeToast::showToastWithTextID("hello", brisk::Rgba8::white());
    NativeToast::showToastWithTextID("nothing", brisk::Rgba8::white());
    // The unknown id still makes a toast; being the newer one, it stands at the front.
    ASSERT_EQ(map()->toasts().size(), 2u);
    EXPECT_EQ(map()->toasts().back()->getLabel()->string(), "Hello there");
    EXPECT_EQ(map()->toasts().front()->getLabel()->string(), "");
}

}  // namespace
