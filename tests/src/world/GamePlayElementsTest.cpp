/*
 * Plays small JSON levels frame by frame and checks what each kind of level element does to the
 * ball, the world and the reported events. levelAbove wraps the element arrays in a level with one
 * bucket at the origin, open parses it and hands it to the player, and shootUp sends the held ball
 * straight up into the elements. The player's run then steps the frames. Results are read from the
 * view's children, the ball, the reported lines and the captured log. Anything the build reads or
 * logs has to be set up before open.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "data/UserPropertyData.h"
#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/SpriteBatch.h"
#include "tests/src/support/GamePlayPlayer.h"
#include "world/GamePlayCache.h"
#include "world/CheckPointView.h"
#include "world/ChestView.h"
#include "world/FoodView.h"
#include "world/MonsterView.h"
#include "world/SkillView.h"
#include "world/WindView.h"

namespace {

using testsupport::GamePlayPlayer;

// The ball starts in a bucket at the origin that shoots straight up into whatever stands above it.
std::string levelAbove(const std::string& elements) {
    // The elements are further top-level JSON members without a leading comma, such as "winds":
    // [...]; the comma is added here, and an empty string adds nothing. The elements in these
    // tests stand at y 600 or lower, far under the borderT of 20000.
    return R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "borderT": 20000,
               "buckets": [{"name": "home", "position": {"x": 0.0, "y": 0.0}, "progress": 0}])" +
           (elements.empty() ? "" : ", " + elements) + "}";
}

class GamePlayElementsTest : public ::testing::Test {
protected:
    // Gives null both for text that does not parse and for a level the player cannot open, so
    // tests assert on the result before using the view.
    GamePlayView* open(const std::string& text) {
        level_ = GamePlayPlayer::levelFromText(text);
        if (!level_ || !player_.open(level_.get())) return nullptr;
        return player_.view();
    }
    // Looks only at the view's direct children, and the dynamic_cast also counts objects of
    // classes derived from View.
    template <typename View>
    int count() const {
        int n = 0;
        for (brisk::Node* child : player_.view()->children()) n += dynamic_cast<View*>(child) != nullptr ? 1 : 0;
        return n;
    }
    // A failed ASSERT here ends only this helper, not the test that called it.
    void shootUp() {
        // Stops at the first frame in which the ball is held, at most five, so the frames a test
        // runs afterwards count from the shot.
        for (int i = 0; i < 5 && !player_.ball()->isHeld(); ++i) player_.run(1);
        ASSERT_TRUE(player_.ball()->isHeld());
        player_.touch({360, 640});
    }

    GamePlayPlayer player_;
    // The player is given a raw pointer, so this reference holds the level while the test plays
    // it.
    brisk::Retained<ResourceLevel> level_;
};

TEST_F(GamePlayElementsTest, EveryElementKindIsBuiltAndOpenedChestsAreLeftOut) {
    // Opened chests are kept in shared user data, and this has to be recorded before open, which
    // builds the chest views.
    UserPropertyData::getInstance()->openChest(5);
    GamePlayView* view = open(levelAbove(R"(
        "monsters": [{"name": "m", "monsterType": 0, "position": {"x": 500, "y": 500}}],
        "foods": [{"name": "f1", "position": {"x": 900, "y": 0}}, {"name": "f2", "position": {"x": 900, "y": 300}}],
        "chests": [{"name": "c1", "id": 5, "position": {"x": -500, "y": 0}}, {"name": "c2", "id": 6, "position": {"x": -500, "y": 300}}],
        "winds": [{"name": "w", "position": {"x": 2000, "y": 0}}],
        "checkpoints": [{"name": "k", "progress": 30, "position": {"x": -900, "y": 0}}],
        "skills": [{"name": "s", "type": 0, "position": {"x": -900, "y": 600}}])"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(count<MonsterView>(), 1);
    EXPECT_EQ(count<FoodView>(), 2);
    EXPECT_EQ(count<ChestView>(), 1) << "chest 5 was opened already";
    EXPECT_EQ(count<WindView>(), 1);
    EXPECT_EQ(count<CheckPointView>(), 1);
    EXPECT_EQ(count<SkillView>(), 1);
    // The view keeps its skills in a list of their own beside its children, and the two have to
    // agree.
    EXPECT_EQ(view->getSkillViews().size(), 1u);
    EXPECT_TRUE(view->isScheduled(&GamePlayView::windGlobalStep));
    player_.run(30);
    EXPECT_GT(view->getWindLayer()->childCount(), 0u) << "screen-wide wind sprites drift";
    // A revive rebuilds skills, not the other kinds.
    view->startFromLastPoint();
    // Still 1 after the rebuild: had the old skill stayed beside the new one, this would be 2.
    EXPECT_EQ(count<SkillView>(), 1);
    EXPECT_EQ(count<FoodView>(), 2);
}

// The two types, 9 and -1, lie beyond either end of the types that have an animation; neither
// stops the level from opening.
TEST_F(GamePlayElementsTest, AMonsterTypeWithoutAnAnimationIsNotBuiltAndSaysSo) {
    // Capturing starts before open because the messages are logged while the level is built.
    brisk::LogCapture log;
    ASSERT_NE(open(levelAbove(R"("monsters": [{"name": "nine", "monsterType": 9, "position": {"x": 500, "y": 500}},
        {"name": "minus", "monsterType": -1, "position": {"x": -500, "y": 500}}])")), nullptr);
    EXPECT_EQ(count<MonsterView>(), 0);
    EXPECT_TRUE(log.contains("monster \"nine\" has the monsterType 9, which has no animation")) << log.text();
    EXPECT_TRUE(log.contains("monster \"minus\" has the monsterType -1, which has no animation")) << log.text();
}

TEST_F(GamePlayElementsTest, AnUnshieldedBallDiesOnAMonsterAndAShieldSkillCarriesItThrough) {
    ASSERT_NE(open(levelAbove(R"("monsters": [{"name": "m", "monsterType": 1, "position": {"x": 0, "y": 300}}])")), nullptr);
    shootUp();
    player_.run(30);
    EXPECT_EQ(player_.deaths, 1);
    EXPECT_TRUE(player_.ball()->isDying());

    // A fresh player starts with no deaths and a new ball. The fixture's helpers work on player_
    // only, so the shot is written out for this one.
    GamePlayPlayer second;
    level_ = GamePlayPlayer::levelFromText(levelAbove(R"(
        "skills": [{"name": "s", "type": 0, "position": {"x": 0, "y": 150}}],
        "monsters": [{"name": "m", "monsterType": 1, "position": {"x": 0, "y": 420}}])"));
    ASSERT_TRUE(second.open(level_.get()));
    for (int i = 0; i < 5 && !second.ball()->isHeld(); ++i) second.run(1);
    second.touch({360, 640});
    // Three frames take the ball to the skill at y 150 but not yet to the monster at y 420, so the
    // shield is seen before it is used.
    second.run(3);
    EXPECT_TRUE(second.ball()->isShieldOn()) << "the skill gave a shield";
    EXPECT_TRUE(second.view()->getSkillViews().empty()) << "and went";
    second.run(40);
    EXPECT_EQ(second.deaths, 0);
    EXPECT_FALSE(second.ball()->isShieldOn()) << "broken once past the monster";
}

// A package without the pickups' pictures: each pickup is built as an empty sprite and works unseen.
TEST_F(GamePlayElementsTest, PickupsWithoutTheirPicturesAreBuiltUnseenAndStillWork) {
    // The pictures are dropped before open, since the views look them up while they are built.
    GamePlayCache* cache = GamePlayCache::getInstance();
    cache->frameCheckPoint.reset();
    cache->frameSkillShield.reset();
    cache->animFood.reset();
    cache->clearAnimationCopy(brisk::Node::create());  // the shared food animation goes with its frames
    // The chest's picture comes from the frame catalog and not from the gameplay cache, so it is
    // removed there.
    brisk::FrameCatalog::shared().removeFrame(ChestView::kFrameName);
    // Started after the pictures are gone and before the build, which logs one line for each
    // pickup without a picture.
    brisk::LogCapture log;
    ASSERT_NE(open(levelAbove(R"(
        "skills": [{"name": "s", "type": 0, "position": {"x": 0, "y": 150}}],
        "foods": [{"name": "f", "position": {"x": 0, "y": 250}}],
        "checkpoints": [{"name": "k", "progress": 30, "position": {"x": 0, "y": 350}}],
        "chests": [{"name": "c", "id": 9, "position": {"x": 0, "y": 450}}])")), nullptr);
    EXPECT_EQ(count<SkillView>() + count<FoodView>() + count<CheckPointView>() + count<ChestView>(), 4);
    for (const char* line : {"skill \"s\" has no picture", "food \"f\" has no animation", "checkpoint \"k\" has no picture",
                             "chest \"c\" has no picture"}) {
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    }
    shootUp();
    player_.run(3);
    EXPECT_TRUE(player_.ball()->isShieldOn()) << "the skill gave its shield";
    player_.run(40);
    // Comparing the whole list also fails if the food is reported twice.
    EXPECT_EQ(player_.linesOf("collection"), std::vector<std::string>{"collection 1"});
    // The reported number is the checkpoint's own progress value from the level text.
    EXPECT_EQ(player_.linesOf("checkPoint"), std::vector<std::string>{"checkPoint 30"});
    // Touching the checkpoint moved the restart point from the start at the origin to the
    // checkpoint's position.
    EXPECT_EQ(player_.view()->getRestartPoint(), brisk::Vec2(0, 350));
    EXPECT_EQ(count<ChestView>(), 0) << "touched and gone";
    EXPECT_TRUE(log.contains("chest 9 touched with no gameplay scene running")) << log.text();
}

// The same layout and frame count gives a shield with type 0, so the missing shield here comes
// from the type and not from a ball that fell short.
TEST_F(GamePlayElementsTest, AnotherSkillTypeGivesNothingButStillGoes) {
    ASSERT_NE(open(levelAbove(R"("skills": [{"name": "s", "type": 1, "position": {"x": 0, "y": 150}}])")), nullptr);
    shootUp();
    player_.run(3);
    EXPECT_FALSE(player_.ball()->isShieldOn());
    EXPECT_TRUE(player_.view()->getSkillViews().empty());
}

TEST_F(GamePlayElementsTest, AWindZoneCarriesTheBallSidewaysWhileItIsInside) {
    ASSERT_NE(open(levelAbove(R"("winds": [{"name": "w", "position": {"x": -300, "y": 100}, "size": {"x": 600, "y": 400},
        "force": {"x": 1.0, "y": 0.0}}])")), nullptr);
    shootUp();
    player_.run(15);
    // A zone works by changing the gravity of the whole physics world, not by pushing the ball
    // alone.
    const b2Vec2 gravity = player_.view()->getPhysicsWorld()->box2d().GetGravity();
    // The zone's x force of 1.0 becomes a gravity of 16, the size of the normal downward pull.
    EXPECT_FLOAT_EQ(gravity.x, 16.0f);
    // The zone's gravity replaces the normal one: were it added, y would still be -16.
    EXPECT_FLOAT_EQ(gravity.y, 0.0f);
    EXPECT_GT(player_.ball()->getLastVelocity().x, 0.5f);
    player_.run(60);
    EXPECT_FLOAT_EQ(player_.view()->getPhysicsWorld()->box2d().GetGravity().y, -16.0f) << "normal once out of it";
}

}  // namespace
