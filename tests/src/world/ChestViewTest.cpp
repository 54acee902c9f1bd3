/*
 * Checks the conversation between a chest and the running scene when the ball touches it: pause,
 * open the overlay, and resume if no overlay came up. RecordingScene is installed through
 * ChestSceneLink and logs the calls in order, so one journal comparison covers both the calls and
 * their sequence.
 */
#include "world/ChestView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/ResourceChest.h"
#include "tests/src/support/LevelObjectsRoot.h"
#include "world/ChestSceneLink.h"

namespace {

// A stand-in scene that writes down what the chest asks of it.
class RecordingScene : public ChestSceneLink {
public:
    void pauseGameChest() override { journal.push_back("pause"); }
    bool openChestOverlay(int chestId, const brisk::Vec2& point) override {
        journal.push_back("open " + std::to_string(chestId) + " at " + std::to_string(static_cast<int>(point.x)) + "," +
                          std::to_string(static_cast<int>(point.y)));
        return overlayShown;
    }
    void resumeGameChest() override { journal.push_back("resume"); }
    std::vector<std::string> journal;
    // The answer given to the chest; false makes it ask for a resume, since no overlay is there to
    // do so later.
    bool overlayShown = true;
};

class ChestViewTest : public testsupport::LevelObjectsRoot {
protected:
    void TearDown() override {
        // The scenes are locals of the tests and are gone by now, so the static link must not keep
        // pointing at one.
        ChestSceneLink::setRunningForTesting(nullptr);
        LevelObjectsRoot::TearDown();
    }
    ChestView* addChest(const std::string& json) {
        ChestView* view = ChestView::create(record<ResourceChest>(json).get());
        if (view != nullptr) level->addChild(view, 2);
        return view;
    }
};

TEST_F(ChestViewTest, TouchPausesTheSceneWithinTheStepAndOpensTheOverlayWhereTheChestWasSeen) {
    RecordingScene scene;
    ChestSceneLink::setRunningForTesting(&scene);
    level->setPosition(-100, -200);
    ChestView* chest = addChest(R"({"id": 7, "position": {"x": 500, "y": 600}})");
    ASSERT_NE(chest, nullptr);
    brisk::Retained<ChestView> keep(chest);  // looked at after it left
    EXPECT_FLOAT_EQ(chest->scale(), 0.25f);
    ballAt(500, 600);
    // The point is on the screen, not in the level: 500 - 100 = 400 and 600 - 200 = 400.
    EXPECT_EQ(scene.journal, (std::vector<std::string>{"pause", "open 7 at 400,400"}));
    EXPECT_FALSE(chest->isVisible()) << "already hidden when the overlay shows";
    stage().frames(1);
    EXPECT_EQ(chest->parent(), nullptr);
}

TEST_F(ChestViewTest, WithoutAnOverlayPlayGoesOnAndWithoutASceneTheChestOnlyVanishes) {
    RecordingScene scene;
    scene.overlayShown = false;
    ChestSceneLink::setRunningForTesting(&scene);
    ChestView* chest = addChest(R"({"position": {"x": 0, "y": 0}})");
    ASSERT_NE(chest, nullptr);
    // The JSON has no id, and -1 stands in for it, also in the call to the scene.
    EXPECT_EQ(chest->getChestId(), -1);
    ballAt(0, 0);
    EXPECT_EQ(scene.journal, (std::vector<std::string>{"pause", "open -1 at 0,0", "resume"}));

    ChestSceneLink::setRunningForTesting(nullptr);
    ChestView* alone = addChest(R"({"position": {"x": 900, "y": 0}})");
    ballAt(900, 0);
    EXPECT_FALSE(alone->isVisible());
    // Still the three entries from before: the second chest had no scene to call.
    EXPECT_EQ(scene.journal.size(), 3u);
    EXPECT_EQ(ChestView::create(nullptr), nullptr);
}

}  // namespace
