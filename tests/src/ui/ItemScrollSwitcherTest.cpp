/*
 * Drives the horizontal switcher with simulated touches and timed frames, and checks the cells,
 * the focus and the callbacks that result. A touch starts a drag, each frame of the drag reports
 * the focus, and the release leads to a glide that slows down and then to a settle that brings the
 * focused cell to its exact place. Cells are made at insertion and refilled with other indices as
 * the strip moves, so the fixture records factory calls, refills and focus notices separately. A
 * node below the switcher counts the touches that it does not swallow. A second fixture draws real
 * frames to check clipping and layering by pixel colour.
 */
#include "ui/ItemScrollSwitcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/TouchListener.h"
#include "engine/render/Sprite.h"
#include "tests/src/support/KitWorld.h"
#include "tests/src/support/ScrollRemoval.h"

namespace {

using brisk::Vec2;

// The skin picker's switcher: 592 x 512, focus at the centre, spacing 128, focus scale 1.44, centred at
// (340, 372) of the scene, so the box spans x 44..636 and y 116..628.
class ItemScrollSwitcherTest : public kittest::KitWorld {
protected:
    static constexpr float kCentreX = 340.0f;
    static constexpr float kCentreY = 372.0f;

    void SetUp() override {
        // The base set-up has to run first, because the switcher and the node below it are added
        // to its scene.
        KitWorld::SetUp();
        switcher = ItemScrollSwitcher::create({592, 512}, {0, 0}, 128, 1.44f);
        ASSERT_NE(switcher, nullptr);
        switcher->setPosition(kCentreX, kCentreY);
        scene()->addChild(switcher);
        switcher->setOnUnitSelected([this](int i) { selected.push_back(i); });
        below = brisk::Node::create();
        scene()->addChild(below, -5);
        brisk::TouchListener* listener = brisk::TouchListener::create();
        // Returns true so that the node claims the touch; the count then shows whether a touch got
        // past the switcher.
        listener->onBegan = [this](brisk::Touch*, brisk::Event*) { ++belowTouches; return true; };
        kittest::KitStage::router().addListener(listener, below);
    }

    void insert(int count) {
        switcher->insertUnits(count, [this] {
            ItemScrollUnit* cell = ItemScrollUnit::create();
            // The callbacks are attached inside the factory, before the cell is handed over, so
            // that the fill and the focus notice during insertion are recorded too.
            cell->setOnUnitReset([this, cell](int i) { resets.push_back({cell, i}); });
            cell->setOnSelectedUnit([this, cell] { focusedCells.push_back(cell); });
            ++made;
            return cell;
        });
    }
    // Cell data indices from the left end of the strip.
    std::vector<int> strip() const {
        std::vector<int> out;
        for (ItemScrollUnit* c = switcher->getLeftUnit(); c != nullptr; c = c->_nextUnit) out.push_back(c->getCurrentIndex());
        return out;
    }
    // Drags the strip by `dx` points in `steps` frames of `dt`, then lifts the finger.
    void drag(float dx, int steps, float dt, bool lift = true) {
        // The touch starts at the switcher's centre. Each move is followed by a frame of length
        // `dt`, because the frame length decides whether a speed is sampled. With `lift` false the
        // finger stays down and the caller must end the touch.
        Vec2 at(kCentreX, kCentreY);
        stage().touchBegin(1, at);
        for (int i = 0; i < steps; ++i) {
            at.x += dx / static_cast<float>(steps);
            stage().touchMove(1, at);
            stage().frames(1, dt);
        }
        if (lift) stage().touchEnd(1, at);
    }
    // Runs frames until neither glide nor settle is active. The limit keeps a strip that never
    // rests from hanging the test; the checks after the call would then fail instead.
    void settle(int limit = 600) {
        for (int i = 0; i < limit && (switcher->isGliding() || switcher->isSettling()); ++i) stage().frames(1);
    }

    ItemScrollSwitcher* switcher = nullptr;
    brisk::Node* below = nullptr;
    int belowTouches = 0;
    int made = 0;
    std::vector<int> selected;
    std::vector<std::pair<ItemScrollUnit*, int>> resets;
    std::vector<ItemScrollUnit*> focusedCells;
};

TEST_F(ItemScrollSwitcherTest, GeometryOfTheSkinPicker) {
    // The half step is the distance between a focused cell and its neighbour: 128 * (1.44 + 1) / 2
    // = 156.16.
    EXPECT_NEAR(switcher->getHalfStep(), 156.16f, 1e-3f);
    EXPECT_EQ(switcher->getLeftSlots(), 3);
    EXPECT_EQ(switcher->getRightSlots(), 3);
}

TEST_F(ItemScrollSwitcherTest, InsertBuildsTheWindowAroundTheOrigin) {
    struct Case {
        int count, origin, focus;
        // With 3 slots on each side the window holds up to 7 cells. Near an end it keeps its size
        // and shifts: origin 0 gives 0..6. An origin outside the items is brought to the nearest
        // one, so 20 becomes 9 and -4 becomes 0. With fewer than 7 items each has one cell.
        std::vector<int> strip;
    } cases[] = {
        {10, 0, 0, {0, 1, 2, 3, 4, 5, 6}},
        {10, 5, 5, {2, 3, 4, 5, 6, 7, 8}},
        {10, 20, 9, {3, 4, 5, 6, 7, 8, 9}},
        {10, -4, 0, {0, 1, 2, 3, 4, 5, 6}},
        {4, 2, 2, {0, 1, 2, 3}},
        {1, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items from " << c.origin);
        selected.clear();
        focusedCells.clear();
        switcher->setOriginConfirm(c.origin);
        insert(c.count);
        EXPECT_EQ(switcher->getFocusIndex(), c.focus);
        EXPECT_EQ(strip(), c.strip);
        EXPECT_EQ(selected, std::vector<int>{c.focus});
        ASSERT_EQ(focusedCells.size(), 1u);
        EXPECT_EQ(focusedCells[0], switcher->getFocusUnit());
        EXPECT_FLOAT_EQ(switcher->getFocusUnit()->scale(), 1.44f);
        // All cases use the same switcher, so this count also shows that an insertion removes the
        // cells of the previous one.
        EXPECT_EQ(switcher->getContent()->childCount(), c.strip.size());
    }
}

TEST_F(ItemScrollSwitcherTest, NoItemsNoCellsAndTouchesGoBelow) {
    insert(0);
    EXPECT_EQ(switcher->getFocusUnit(), nullptr);
    EXPECT_EQ(switcher->getContent()->childCount(), 0u);
    // The touch is inside the box, but a switcher without items leaves it to the node below.
    stage().touchBegin(1, {kCentreX, kCentreY});
    stage().touchEnd(1, {kCentreX, kCentreY});
    EXPECT_EQ(belowTouches, 1);
    EXPECT_TRUE(selected.empty());
}

TEST_F(ItemScrollSwitcherTest, DraggingLeftBringsTheFollowingItemsAndRecyclesCells) {
    insert(10);
    // Taken after the insertion, so that any later factory call would show as a difference.
    const int cells = made;
    drag(-300, 10, 1.0f / 60.0f);
    EXPECT_GT(switcher->getFocusIndex(), 1);
    settle();
    EXPECT_EQ(made, cells) << "scrolling never makes cells";
    EXPECT_EQ(switcher->getContent()->childCount(), 7u);
    // The strip still surrounds the focus with consecutive indices.
    std::vector<int> s = strip();
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i], s[i - 1] + 1);
    EXPECT_EQ(switcher->getFocusUnit()->getCurrentIndex(), switcher->getFocusIndex());
    EXPECT_FLOAT_EQ(switcher->getFocusUnit()->positionX(), 0.0f) << "settled exactly on the focus position";
    EXPECT_EQ(belowTouches, 0) << "the switcher swallows its drag";
}

TEST_F(ItemScrollSwitcherTest, WithFewItemsEveryItemHasItsOwnCellAndNoneIsRefilled) {
    insert(4);
    // Four items fit into the seven-cell window, so no cell ever has to take over another item,
    // even at the ends. The fills from the insertion are dropped first.
    resets.clear();
    drag(-400, 10, 1.0f / 60.0f);
    settle();
    drag(500, 10, 1.0f / 60.0f);
    settle();
    EXPECT_TRUE(resets.empty());
}

TEST_F(ItemScrollSwitcherTest, FirstItemDraggedRightStopsHalfAHalfStepOffAndSettlesBackWithoutGliding) {
    insert(10);
    // The finger stays down, because the stop has to be seen during the drag; after the release
    // the strip would move back. The 200 points asked for are cut to 156.16 / 2 = 78.08.
    drag(200, 10, 1.0f / 60.0f, false);
    EXPECT_NEAR(switcher->getFocusUnit()->positionX(), 156.16f * 0.5f, 1e-3f);
    EXPECT_EQ(switcher->getFocusIndex(), 0);
    stage().touchEnd(1, {kCentreX + 200, kCentreY});
    stage().frames(1);
    EXPECT_FALSE(switcher->isGliding());
    EXPECT_TRUE(switcher->isSettling());
    settle();
    EXPECT_FLOAT_EQ(switcher->getFocusUnit()->positionX(), 0.0f);
    EXPECT_EQ(switcher->getFocusIndex(), 0);
}

TEST_F(ItemScrollSwitcherTest, SpeedIsSampledOnlyForFramesLongerThanOneHundredth) {
    insert(10);
    // Frames of 0.005 s are below the 0.01 s threshold, so the speed stays 0 although the strip
    // moves. The second drag covers the same distance in frames of about 0.0167 s, 10 points each,
    // which is some 600 points per second for the finger.
    drag(-60, 6, 0.005f);
    EXPECT_FLOAT_EQ(switcher->getScrollSpeed(), 0.0f);
    stage().frames(1);
    EXPECT_FALSE(switcher->isGliding()) << "a release without a sampled speed does not glide";

    drag(-60, 6, 1.0f / 60.0f);
    EXPECT_LT(switcher->getScrollSpeed(), -100.0f);
    stage().frames(1);
    EXPECT_TRUE(switcher->isGliding());
}

TEST_F(ItemScrollSwitcherTest, GlideDecaysThenSettlesWithoutReporting) {
    insert(30);
    // A new insertion rebuilds the strip around item 15, which leaves items on both sides, so the
    // glide is not cut short by an end.
    switcher->setOriginConfirm(15);
    insert(30);
    drag(-200, 4, 1.0f / 60.0f);
    ASSERT_TRUE(switcher->isGliding());
    // Read before any frame has run since the release, so the single frame that follows applies
    // exactly one decay step of 0.92.
    float speed = switcher->getScrollSpeed();
    stage().frames(1);
    EXPECT_NEAR(switcher->getScrollSpeed(), speed * 0.92f, std::fabs(speed) * 1e-4f);
    while (switcher->isGliding()) stage().frames(1);
    ASSERT_TRUE(switcher->isSettling());
    // Counted after the glide has ended, so that only reports made by the settle could change it.
    const std::size_t reports = selected.size();
    settle();
    EXPECT_EQ(selected.size(), reports) << "the settle reports nothing";
}

TEST_F(ItemScrollSwitcherTest, SelectedRunsEveryDragFrameEvenWhenStill) {
    insert(10);
    selected.clear();
    stage().touchBegin(1, {kCentreX, kCentreY});
    stage().frames(5);
    // The parentheses matter: this is five reports of index 0, one per frame, whereas braces would
    // mean the two values 5 and 0.
    EXPECT_EQ(selected, std::vector<int>(5, 0));
    stage().touchEnd(1, {kCentreX, kCentreY});
}

TEST_F(ItemScrollSwitcherTest, AFingerLeavingTheBoxEndsTheDragAtOnce) {
    insert(10);
    stage().touchBegin(1, {kCentreX, kCentreY});
    stage().touchMove(1, {kCentreX - 20, kCentreY});
    stage().frames(1, 0.005f);  // too short a frame to sample a speed: no glide will move the strip
    // The box ends at y 628, so 700 is outside, although the finger is still down.
    stage().touchMove(1, {kCentreX, 700});  // above the box
    EXPECT_FALSE(switcher->isDragging());
    // The glide state begins with the end of the drag, whatever the speed. With no speed sampled,
    // it ends again on the next frame without carrying the strip further.
    EXPECT_TRUE(switcher->isGliding());
    const int focus = switcher->getFocusIndex();
    stage().touchMove(1, {kCentreX - 300, kCentreY});  // ignored from now on
    stage().touchEnd(1, {kCentreX - 300, kCentreY});
    settle();
    EXPECT_EQ(switcher->getFocusIndex(), focus);
}

TEST_F(ItemScrollSwitcherTest, SelectUnitJumpsAndResetsRerunOnDemand) {
    insert(10);
    switcher->selectUnit(7);
    EXPECT_EQ(switcher->getFocusIndex(), 7);
    // Three cells on the right of 7 would need item 10, which does not exist, so the window shifts
    // left to keep its seven cells.
    EXPECT_EQ(strip(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(selected.back(), 7);
    resets.clear();
    // The cell already holds index 7, so `resetUnit` does nothing; `doResetUnit` runs the callback
    // even for an unchanged index.
    switcher->getFocusUnit()->resetUnit(7);
    EXPECT_TRUE(resets.empty());
    switcher->getFocusUnit()->doResetUnit();
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].second, 7);
}

TEST_F(ItemScrollSwitcherTest, LeavingTheSceneMakesItDeafForGood) {
    insert(10);
    // The extra reference keeps the switcher alive between leaving its parent and being added
    // again. Once the scene holds it again, the reference is given back.
    switcher->retain();
    switcher->removeFromParent();
    scene()->addChild(switcher);
    switcher->release();
    stage().touchBegin(1, {kCentreX, kCentreY});
    EXPECT_FALSE(switcher->isDragging());
    EXPECT_EQ(belowTouches, 1);
}

}  // namespace

namespace {

using brisk::testing::rgba;

class ItemScrollSwitcherPixels : public kittest::KitWorld {
protected:
    // These tests read pixels, so they need a stage that really draws.
    bool drawn() const override { return true; }
};

TEST_F(ItemScrollSwitcherPixels, CellsShowOnlyInsideTheClippingAreaOverTheInnerBackground) {
    // Frame names count from 0: `plate_1.png` is the green inner background and `plate_2.png` the
    // white cell.
    addAtlas("plate", 30, 30, {rgba(0, 0, 80), rgba(0, 90, 0), rgba(255, 255, 255)});
    // 120 x 100 at (128, 128): box x 68..188, y 78..178; an inset of 20 clips to x 78..178, y 88..168.
    // The strip lies under the plate (local z -1), so a plate frame would cover it: like the skin picker,
    // this one has none.
    ItemScrollSwitcher* switcher = ItemScrollSwitcher::create({120, 100}, {0, 0}, 40, 1.0f, "", 20, "plate_1.png");
    ASSERT_NE(switcher, nullptr);
    switcher->setPosition(128, 128);
    scene()->addChild(switcher);
    switcher->insertUnits(1, [] {
        ItemScrollUnit* cell = ItemScrollUnit::create();
        brisk::Sprite* wide = brisk::Sprite::createWithFrameName("plate_2.png");
        // The height stays 30, so the cell covers y 113..143 and leaves the background visible at
        // y 160.
        wide->setScale(8.0f, 1.0f);  // 240 points wide: reaches past the clipping area on both sides
        cell->addChild(wide);
        return cell;
    });
    brisk::Image frame = stage().draw();
    EXPECT_EQ(kittest::KitStage::at(frame, 128, 128), rgba(255, 255, 255)) << "the cell in the middle";
    // Unclipped, the cell would reach x 8..248 and turn both this point and the one at x 20 white.
    // The inset of 20 is shared by the two sides, so the clip starts at 68 + 10 = 78.
    EXPECT_EQ(kittest::KitStage::at(frame, 72, 128), rgba(0, 0, 0)) << "inside the box, outside the clip";
    EXPECT_EQ(kittest::KitStage::at(frame, 20, 128), rgba(0, 0, 0)) << "outside the switcher";
    EXPECT_EQ(kittest::KitStage::at(frame, 128, 160), rgba(0, 90, 0)) << "above the cell: the inner background";

    EXPECT_NE(ItemScrollSwitcher::createWithPicture({120, 100}, {0, 0}, 40, 1.0f, package().file("plate.png"), 0, ""),
              nullptr);
    EXPECT_NE(ItemScrollSwitcher::createWithPicture({120, 100}, {0, 0}, 40, 1.0f, "missing.png", 0, "missing.png"),
              nullptr) << "pictures that do not load give no frames, not a failure";
}

TEST_F(ItemScrollSwitcherTest, EachCallbackMayRemoveTheSwitcher) {
    kittest::expectEachCallbackMayRemoveTheScroll(
        stage(),
        [] {
            ItemScrollSwitcher* s = ItemScrollSwitcher::create({592, 512}, {0, 0}, 128, 1.44f);
            if (s != nullptr) s->setPosition(kCentreX, kCentreY);
            return s;
        },
        Vec2(kCentreX, kCentreY),
        {kittest::ScrollCallback::SelectedOnInsert, kittest::ScrollCallback::SelectedOnSelect,
                                                  kittest::ScrollCallback::SelectedWhileDragged, kittest::ScrollCallback::CellSelected,
                                                  kittest::ScrollCallback::CellResetOnInsert, kittest::ScrollCallback::CellResetOnSelect});
}

}  // namespace
