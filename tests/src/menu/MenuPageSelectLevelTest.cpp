/*
 * Drives the level carousel of the home scene with synthetic touches and checks card contents,
 * dragging, coasting, snapping and the opening of the detail page. open() can load a list of a
 * chosen length, then builds the scene; select(), drag() and tap() move the cards, and the tests
 * read the selection, offset, speed and scheduled steps. A fast release runs afterTouchStep until
 * the speed is low, then rollConfirmStep until the card rests. The selection is static and
 * outlives a scene, so tests that open several scenes must reset it or rely on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "menu/GameMenuBack.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageLevel.h"
#include "menu/MenuPageOption.h"
#include "menu/MenuPageSelectLevel.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "world/GamePlayCache.h"

namespace {

using Carousel = MenuPageSelectLevel;
// Comes to 548 + 160 = 708, the height at which the selected card rests and where the gestures
// start.
constexpr float kBandCentre = (1280.0f - 184.0f) * 0.5f + 160.0f;

// A menu level list of `count` entries over the package's levels (the normal ones in turn).
std::string levelList(int count) {
    std::string json = "{\"InfoLevelList\": [";
    for (int i = 0; i < count; ++i) {
        // Ids run on from 1 while the levels repeat after eight: entry 9 is level 1001 again. A
        // count of 0 gives a valid, empty list.
        json += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i + 1) +
                ", \"type\": 0, \"levelId\": " + std::to_string(1001 + i % 8) + "}";
    }
    return json + "]}";
}

class MenuPageSelectLevelTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        UserPropertyData::getInstance()->firstPlay = false;
    }
    void open(int entries = -1) {
        // The list has to be in the pool before the scene is created. The default of -1 leaves the
        // current list in place, while 0 really loads an empty one.
        if (entries >= 0) LevelListPool::getInstance()->loadFromText(levelList(entries), LevelListPool::kPoolName);
        scene_ = GameMenuScene::create();
        ASSERT_NE(scene_, nullptr);
        run(scene_);
        seconds(0.5f);
        ASSERT_NE(Carousel::instance, nullptr);
    }
    // Needs open() first, since it dereferences the instance without a check.
    Carousel& carousel() const { return *Carousel::instance; }
    void select(int position) {
        Carousel::_selected_count = position;
        // Writing the static selection alone does not move the cards; a move of zero lays them out
        // around the new entry.
        carousel().manageUnitsPos(0.0f);
    }
    MenuPageLevel* detailPage() const {
        for (brisk::Node* child : scene_->children()) {
            // The detail page is a direct child of the scene, not of the carousel; null means that
            // none is open.
            if (auto* page = dynamic_cast<MenuPageLevel*>(child)) return page;
        }
        return nullptr;
    }
    // A drag from the band centre by `dy` in `moves` equal moves, one frame apart, then a release.
    void drag(float dy, int moves, bool release = true) {
        brisk::Vec2 p(360.0f, kBandCentre);
        touchBegin(0, p);
        frames(1);
        for (int i = 0; i < moves; ++i) {
            // One frame per move gives the carousel a finger speed to measure: 240 points in 4
            // moves is 60 a frame. With release false the finger stays down, and the caller must
            // end the touch.
            p.y += dy / static_cast<float>(moves);
            touchMove(0, p);
            frames(1);
        }
        if (release) touchEnd(0, p);
    }
    GameMenuScene* scene_ = nullptr;
};

TEST(MenuPageSelectLevelTime, CardTimesReadMinutesSecondsHundredths) {
    // 6507 checks the padding of both seconds and hundredths, and 5999 is the last value below a
    // full minute. Unlike on the detail page, zero is a real time here and only -1 among these
    // cases gives dashes.
    const std::pair<int, const char*> cases[] = {
        {6507, "01:05.07"}, {-1, "-- -- --"}, {0, "00:00.00"}, {100, "00:01.00"}, {600000, "100:00.00"}, {5999, "00:59.99"}};
    for (const auto& c : cases) EXPECT_EQ(Carousel::formatTime(c.first), c.second) << c.first;
}

TEST_F(MenuPageSelectLevelTest, CardsShowTheirLevelsRecordsAndPlaceInTheList) {
    LevelPlayData* first = LevelData::getInstance()->getLevelData(1001);
    first->fastTime.setValue(6507);
    // A maximum of zero means there is nothing to collect, so the card shows -/- in grey instead
    // of 0/0.
    first->collectMax = 0;
    // Progress 100 on the first level is what opens the second; the third stays locked because the
    // second has no such progress.
    first->progress = 100;
    LevelPlayData* second = LevelData::getInstance()->getLevelData(1002);
    second->collectCurrent = 3;
    second->collectMax = 3;
    // The records are filled before the scene is built, so that the cards pick them up when they
    // are created.
    open(40);
    ASSERT_EQ(carousel().selectedSlot(), 0);
    Carousel::SelecterUnit* card = carousel().card(0);
    EXPECT_EQ(card->index(), 0);
    EXPECT_EQ(card->numberLabel()->string(), "1/40");
    EXPECT_EQ(card->timeLabel()->string(), "01:05.07");
    EXPECT_EQ(card->progressLabel()->string(), "100%");
    EXPECT_EQ(card->progressLabel()->getBaseTextColor().g, 171.0f / 255.0f);  // done colour
    EXPECT_EQ(card->collectionLabel()->string(), "-/-");
    EXPECT_NEAR(card->collectionLabel()->getBaseTextColor().r, 144.0f / 255.0f, 1e-3f);
    EXPECT_FALSE(card->lock()->isVisible());  // level 1 is open from the start
    EXPECT_NE(card->cover()->texture(), nullptr);

    Carousel::SelecterUnit* next = carousel().card(1);
    EXPECT_EQ(next->numberLabel()->string(), "2/40");
    EXPECT_EQ(next->timeLabel()->string(), "-- -- --");
    EXPECT_EQ(next->collectionLabel()->string(), "3/3");
    EXPECT_NEAR(next->collectionLabel()->getBaseTextColor().r, 1.0f, 1e-3f);
    EXPECT_FALSE(next->lock()->isVisible());  // opened by clearing the first
    EXPECT_TRUE(carousel().card(2)->lock()->isVisible());
    // Lower list indices stand above.
    EXPECT_FLOAT_EQ(next->positionY(), -Carousel::kSpacing);
}

TEST_F(MenuPageSelectLevelTest, DraggingAndCoastingClampAtBothEndsWithZeroSpeed) {
    open(5);
    for (const int end : {0, 4}) {
        select(end);
        const float sign = end == 0 ? -1.0f : 1.0f;  // down at the first entry, up at the last
        // The finger is kept down so that the clamp can be checked during the drag, apart from the
        // coast that follows.
        drag(sign * 300.0f, 3, false);
        EXPECT_EQ(Carousel::_selected_count, end);
        // Past either end the offset stops at kSwitchOffset, the selection does not change and the
        // cards cannot be pulled further.
        EXPECT_FLOAT_EQ(carousel().offset(), sign * Carousel::kSwitchOffset);
        touchEnd(0, {360.0f, kBandCentre + sign * 300.0f});
        ASSERT_TRUE(carousel().isScheduled(&Carousel::afterTouchStep));  // a fast release coasts...
        // One frame of coasting is enough to hit the end: the speed drops to zero and the confirm
        // step takes over to bring the card back.
        frames(1);
        EXPECT_FLOAT_EQ(carousel().offset(), sign * Carousel::kSwitchOffset);  // ...into the end
        EXPECT_FLOAT_EQ(carousel().speed(), 0.0f);
        EXPECT_TRUE(carousel().isScheduled(&Carousel::rollConfirmStep));
        seconds(3.0f);
        EXPECT_EQ(Carousel::_selected_count, end);
    }
}

TEST_F(MenuPageSelectLevelTest, AMoveOfMoreThanTwoSpacingsAdvancesTwice) {
    open(40);
    select(0);
    // Each advance takes one spacing off the offset, so two leave 1000 - 2 * kSpacing. Moving back
    // by 1000 gives -2 * kSpacing, which two steps the other way bring back to entry 0.
    carousel().moveUnitsY(1000.0f);
    EXPECT_EQ(Carousel::_selected_count, 2);
    EXPECT_NEAR(carousel().offset(), 1000.0f - 2.0f * Carousel::kSpacing, 1e-3f);
    carousel().moveUnitsY(-1000.0f);
    EXPECT_EQ(Carousel::_selected_count, 0);
}

TEST_F(MenuPageSelectLevelTest, FarMovesAndDragLinesStopAtTheListEnds) {
    open(20);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float dy;
        int selected;  // after the move, from the middle of the list
    };
    // At 3e38 a float does not change when one spacing is taken off, so paying off the distance
    // entry by entry would not end. Such moves must land on an end of the list, and a NaN must
    // leave entry 10 selected.
    for (const Case c : {Case{3e38f, 19}, Case{-3e38f, 0}, Case{inf, 19}, Case{-inf, 0}, Case{100000.0f, 19},
                         Case{std::nanf(""), 10}}) {
        select(10);
        carousel().moveUnitsY(c.dy);
        EXPECT_EQ(Carousel::_selected_count, c.selected) << c.dy;
        // An infinite or NaN offset would spread into the card positions and into later moves, so
        // it has to be finite after each case.
        EXPECT_TRUE(std::isfinite(carousel().offset())) << c.dy;
    }
    // A touch line far off the screen, as a host may send it: one drag to the end, and a coast that stays there.
    for (const float far : {3e38f, -3e38f}) {
        select(10);
        touchBegin(0, {360.0f, kBandCentre});
        frames(1);
        touchMove(0, {360.0f, far});
        frames(1);
        touchEnd(0, {360.0f, far});
        seconds(3.0f);
        EXPECT_EQ(Carousel::_selected_count, far > 0.0f ? 19 : 0) << far;
        EXPECT_TRUE(std::isfinite(carousel().offset())) << far;
    }
}

TEST_F(MenuPageSelectLevelTest, FirstPlayWithAnEmptyListFadesInAndKeepsTheTabBarWorking) {
    // Overrides the false from SetUp. With no entry there is no level page to open, so the
    // carousel must fade in fully and leave the tabs usable.
    UserPropertyData::getInstance()->firstPlay = true;
    open(0);
    EXPECT_EQ(detailPage(), nullptr);
    EXPECT_EQ(carousel().opacity(), 255);
    ASSERT_TRUE(scene_->bottomBar()->isVisible());
    tap({600.0f, 60.0f});  // the options tab
    seconds(0.5f);
    EXPECT_NE(dynamic_cast<MenuPageOption*>(scene_->currentPage()), nullptr);
}

TEST_F(MenuPageSelectLevelTest, AFlingCoastsUntilSlowThenSnapsToHalfAPoint) {
    open(40);
    select(0);
    drag(240.0f, 4);  // 60 points a frame: 3600 points per second after the factor
    EXPECT_TRUE(carousel().isScheduled(&Carousel::afterTouchStep));
    // Remembered at the release, so that the later comparison proves the coast itself, not the
    // drag, moved the selection on.
    const int afterRelease = Carousel::_selected_count;
    int frame = 0;
    // The limit of 600 frames turns a coast that does not slow down into a failed check instead of
    // a hang.
    while (carousel().isScheduled(&Carousel::afterTouchStep) && frame < 600) {
        frames(1);
        ++frame;
    }
    // Comparing squares makes the test independent of the direction of travel.
    EXPECT_LT(carousel().speed() * carousel().speed(), Carousel::kInertiaEndSquared);
    EXPECT_TRUE(carousel().isScheduled(&Carousel::rollConfirmStep));
    EXPECT_GT(Carousel::_selected_count, afterRelease);
    seconds(3.0f);
    EXPECT_FALSE(carousel().isScheduled(&Carousel::rollConfirmStep));
    EXPECT_FLOAT_EQ(carousel().offset(), Carousel::kSnapRest);
}

TEST_F(MenuPageSelectLevelTest, ATapWithinThirtyTwoPointsOpensTheDetailPageAndMoreCancelsIt) {
    open(40);
    // More than 32 points away and back: cancelled.
    touchBegin(0, {360.0f, kBandCentre});
    frames(1);
    // The finger ends where it began, yet 33 points on the way exceed the limit of 32, so a check
    // of the end point alone would wrongly open the page.
    touchMove(0, {360.0f, kBandCentre + 33.0f});
    frames(1);
    touchMove(0, {360.0f, kBandCentre});
    frames(1);
    touchEnd(0, {360.0f, kBandCentre});
    frames(1);
    EXPECT_EQ(detailPage(), nullptr);
    // Lets the cards settle, so that the second gesture starts from rest.
    seconds(2.0f);

    touchBegin(0, {360.0f, kBandCentre});
    frames(1);
    touchMove(0, {360.0f, kBandCentre + 20.0f});
    frames(1);
    touchEnd(0, {360.0f, kBandCentre + 20.0f});
    ASSERT_NE(detailPage(), nullptr);
    EXPECT_EQ(detailPage()->localZOrder(), GameMenuScene::kDetailZ);
    // Opening puts the card exactly on the centre although the finger moved it by 20 points, and
    // the carousel stops listening so that touches go to the page.
    EXPECT_FLOAT_EQ(carousel().offset(), 0.0f);
    EXPECT_FALSE(carousel().listener()->isEnabled());
    EXPECT_EQ(LevelData::getInstance()->lastPlay, Carousel::_selected_count);
    seconds(0.5f);
    EXPECT_FALSE(carousel().isVisible());
    EXPECT_FALSE(scene_->bottomBar()->isVisible());
}

TEST_F(MenuPageSelectLevelTest, ATapWhileTheCardIsFarFromTheBandCentreOnlyStopsTheMotion) {
    open(40);
    carousel().moveUnitsY(150.0f);  // the selected card 150 points off
    // The tap follows the card to its shifted place, so it does hit the card; the distance from
    // the centre is what keeps the page closed.
    tap({360.0f, kBandCentre + 150.0f});
    EXPECT_EQ(detailPage(), nullptr);
    EXPECT_TRUE(carousel().isScheduled(&Carousel::rollConfirmStep));
}

TEST_F(MenuPageSelectLevelTest, ShortAndEmptyListsShowOnlyTheirEntries) {
    struct Case {
        int entries;
        int visibleCards;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{4, 4}, Case{5, 5}, Case{40, 5}}) {
        // The selection survives the previous round's scene and could lie outside the next,
        // shorter list.
        Carousel::_selected_count = 0;
        open(c.entries);
        int visible = 0;
        for (int slot = 0; slot < Carousel::kCardCount; ++slot) {
            Carousel::SelecterUnit* card = carousel().card(slot);
            if (!card->isVisible()) continue;
            ++visible;
            EXPECT_GE(card->index(), 0);
            EXPECT_LT(card->index(), c.entries);
        }
        EXPECT_EQ(visible, c.visibleCards) << c.entries;
        // Every gesture stays inside the list.
        drag(-500.0f, 5);
        seconds(1.0f);
        drag(2000.0f, 4);
        seconds(3.0f);
        tap({360.0f, kBandCentre});
        seconds(1.0f);
        EXPECT_GE(Carousel::_selected_count, 0);
        // For an empty list the upper bound is max(0, -1) = 0, so the selection must stay at 0
        // even though no entry exists.
        EXPECT_LE(Carousel::_selected_count, std::max(0, c.entries - 1));
        EXPECT_EQ(detailPage() != nullptr, c.entries > 0) << c.entries;
        // An empty scene and two frames take the old carousel down before the next round creates
        // its own.
        brisk::Stage::shared().replaceScene(brisk::Scene::create());
        frames(2);
    }
}

TEST_F(MenuPageSelectLevelTest, TheContinueFlagOpensTheNextEntrysPageAtOnce) {
    LevelData::getInstance()->lastPlay = 2;  // the first carousel of the process opens there
    GamePlayCache::continueNextLevel = true;
    // The restored entry 2 is advanced by one to 3, which the page shows as 4/40 because labels
    // count from one. The flag is consumed, so a later carousel does not skip ahead again.
    open(40);
    EXPECT_FALSE(GamePlayCache::continueNextLevel);
    EXPECT_EQ(Carousel::_selected_count, 3);
    ASSERT_NE(detailPage(), nullptr);
    EXPECT_EQ(detailPage()->indexLabel()->string(), "4/40");
    EXPECT_FALSE(scene_->bottomBar()->isVisible());
}

TEST_F(MenuPageSelectLevelTest, OnTheLastEntryTheContinueFlagFadesInNormally) {
    // Entry 39 is the last of 40 and has no successor: the flag is still cleared, but the carousel
    // appears as usual and accepts touches.
    LevelData::getInstance()->lastPlay = 39;
    GamePlayCache::continueNextLevel = true;
    open(40);
    EXPECT_FALSE(GamePlayCache::continueNextLevel);
    EXPECT_EQ(detailPage(), nullptr);
    EXPECT_EQ(carousel().opacity(), 255);
    EXPECT_TRUE(carousel().listener()->isEnabled());
}

TEST_F(MenuPageSelectLevelTest, TheFirstCarouselRestoresTheLastPlayedEntryAndLaterOnesKeepTheSelection) {
    LevelData::getInstance()->lastPlay = 6;
    open(40);
    EXPECT_EQ(Carousel::_selected_count, 6);
    Carousel::_selected_count = 9;
    LevelData::getInstance()->lastPlay = 1;
    // Opens a second scene over the same forty entries. The selection 9 wins over the new lastPlay
    // of 1, which shows that restoring happens once.
    open();
    EXPECT_EQ(Carousel::_selected_count, 9);
}

TEST_F(MenuPageSelectLevelTest, ScreenshotShowsTheCardsInTheBand) {
    LevelData::getInstance()->getLevelData(1001)->fastTime.setValue(6507);
    open();
    seconds(1.0f);
    const brisk::Image frame = draw();
    keep(frame, "home-carousel");
    // The selected card's board is drawn at the band centre; the band fades to transparent (the water
    // shows) below 160 points.
    const std::uint32_t board = at(frame, 60, static_cast<int>(kBandCentre)), water = at(frame, 700, 150);
    EXPECT_NE(board, water);
    EXPECT_GT(static_cast<int>(board >> 24), 150);  // a light board over blue water
}

}  // namespace
