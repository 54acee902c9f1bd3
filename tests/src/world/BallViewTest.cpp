/*
 * Plays small JSON levels through a GamePlayPlayer and checks the ball from its catch to its
 * death. The fixture's open builds the level and runs two frames so that the starting bucket holds
 * the ball. A test then shoots, steps frames with run and reads back the state of the ball, its
 * bucket or the player's record of calls. Deaths come from a FakeMonster placed in the physics
 * world or from a link passed straight to onBodyContact, and their effects are spread over the
 * frames that follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/UserPropertyData.h"
#include "physics/PhysicsWorld.h"
#include "tests/src/support/GamePlayPlayer.h"
#include "world/BallView.h"
#include "world/BucketView.h"
#include "world/LevelView.h"
#include "world/PhysicsParticleView.h"

namespace {

using testsupport::GamePlayPlayer;

// A body standing for a monster: a circle carrying a monster link.
struct FakeMonster {
    PhysicsLinkValue link{PhysicsLinkValue::kMonster};
    b2Body* body = nullptr;
    // Positions and radius come in points and Box2D works in metres, at 96 points to the metre, so
    // a radius of 60 becomes 0.625. The definition keeps Box2D's default static type, so the
    // monster stays where it is put.
    FakeMonster(brisk::PhysicsWorld* world, brisk::Vec2 at, float radiusPoints) {
        b2BodyDef def;
        def.position.Set(at.x / 96.0f, at.y / 96.0f);
        body = world->createBody(def);
        b2CircleShape circle;
        circle.m_radius = radiusPoints / 96.0f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.filter.groupIndex = -2;
        world->createFixture(body, fixture);
        link.linkData(body);
    }
};

class BallViewTest : public ::testing::Test {
protected:
    // The argument is the inside of the JSON array, several objects being joined by commas. A
    // failed ASSERT returns from this helper alone, and the calling test runs on, which is why
    // tests check isHeld again.
    void open(const std::string& buckets) {
        level_ = GamePlayPlayer::levelFromText(
            R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "borderB": -3000, "borderT": 6000, "buckets": [)" + buckets + "]}");
        ASSERT_TRUE(level_);
        ASSERT_TRUE(player_.open(level_.get()));
        player_.run(2);
        ASSERT_NE(player_.ball(), nullptr);
    }
    // Asked of the player at each use, because startFromLastPoint puts a new ball in place of the
    // old one.
    BallView* ball() { return player_.ball(); }
    brisk::PhysicsWorld* world() { return player_.view()->getPhysicsWorld(); }

    GamePlayPlayer player_;
    brisk::Retained<ResourceLevel> level_;
};

const char* kHome = R"({"name": "home", "position": {"x": 0.0, "y": 0.0}})";

TEST_F(BallViewTest, ShotLeavesSeventyTwoPointsOutAtPowerSpeed) {
    open(kHome);
    ASSERT_TRUE(ball()->isHeld());
    ASSERT_NE(ball()->getMouseJoint(), nullptr);
    EXPECT_FALSE(ball()->isVisible());
    // Angle -90 points up, 0 right and 90 down. Power 1 stands for 1280 points a second, which the
    // body holds in metres: 1280 / 96 is about 13.33, and power 0.5 gives half of that.
    const struct { float angle; float power; brisk::Vec2 spawn; b2Vec2 velocity; } cases[] = {
        {-90.0f, 1.0f, {0, 72}, {0, 1280.0f / 96.0f}},
        {-90.0f, 2.0f, {0, 72}, {0, 2560.0f / 96.0f}},
        {0.0f, 1.0f, {72, 0}, {1280.0f / 96.0f, 0}},
        {90.0f, 0.5f, {0, -72}, {0, -640.0f / 96.0f}},
    };
    for (const auto& c : cases) {
        // No frame runs between the shot and the checks, so the values are those shootBall set,
        // before gravity or a step could change them.
        ball()->shootBall({0, 0}, c.angle, c.power, 0.5f, false);
        EXPECT_NEAR(ball()->positionX(), c.spawn.x, 1e-3f) << c.angle;
        EXPECT_NEAR(ball()->positionY(), c.spawn.y, 1e-3f) << c.angle;
        const b2Vec2 v = ball()->getB2Body()->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f) << c.angle << " " << c.power;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f) << c.angle << " " << c.power;
        EXPECT_FLOAT_EQ(ball()->getB2Body()->GetGravityScale(), 0.5f);
        EXPECT_TRUE(ball()->isVisible());
    }
}

TEST_F(BallViewTest, FirstShotStartsThePlayTimeOnce) {
    open(kHome);
    EXPECT_LT(GamePlayTimer::beforeS, 0.0f);
    // Half a second of waiting keeps the time of the first shot apart from the opening of the
    // level.
    player_.run(30);
    ASSERT_TRUE(player_.view()->tryShootBall());
    const float first = GamePlayTimer::beforeS;
    EXPECT_NEAR(first, GamePlayTimer::currentS, 1e-6f);
    EXPECT_GT(first, 0.0f);
    player_.run(200);  // straight up and back into the same bucket
    ASSERT_TRUE(ball()->isHeld());
    ASSERT_TRUE(player_.view()->tryShootBall());
    // Compared exactly, since the second shot must leave the stored time untouched and not merely
    // close.
    EXPECT_EQ(GamePlayTimer::beforeS, first);
}

TEST_F(BallViewTest, LastBucketIsIgnoredUntilEightyTwoPointsAwayAndTheNextIsCaughtAtOnce) {
    open(std::string(kHome) + R"(, {"name": "near", "progress": 40, "position": {"x": 0.0, "y": 150.0}})");
    ASSERT_TRUE(ball()->isHeld());
    BucketView* home = player_.view()->getBucketViews()[0];
    ASSERT_TRUE(player_.view()->tryShootBall());
    // The shot puts the ball 72 points out, still inside the 82, so the home bucket does not catch
    // it back.
    EXPECT_TRUE(ball()->isIgnoringLastBucket());
    EXPECT_EQ(ball()->getLastBucket(), home);
    player_.run(2);
    ASSERT_TRUE(ball()->isHeld()) << "the next bucket catches at once";
    EXPECT_EQ(ball()->getCurrentBucket(), player_.view()->getBucketViews()[1]);
    // The joint draws the ball towards y = 150, past the 82 points, and that clears the last
    // bucket.
    player_.run(5);
    EXPECT_FALSE(ball()->isIgnoringLastBucket());
    EXPECT_EQ(ball()->getLastBucket(), nullptr);
    EXPECT_EQ(player_.progress.back(), 40);
    player_.run(2);
    EXPECT_NEAR(ball()->positionY(), 150.0f, 1.0f) << "pulled into the bucket by its joint";
}

TEST_F(BallViewTest, ShieldHoldsThroughOverlappingMonstersAndBreaksAfterTheLast) {
    open(kHome);
    UserPropertyData::getInstance()->shield.setValue(1);
    player_.onUseShield();
    EXPECT_TRUE(player_.onCheckShield());
    EXPECT_TRUE(ball()->isShieldOn());
    EXPECT_EQ(UserPropertyData::getInstance()->shield.getValue(), 0);
    EXPECT_EQ(player_.count("shieldActive"), 1);
    player_.onUseShield();  // already on: nothing
    EXPECT_EQ(player_.count("shieldActive"), 1);

    // The circles cover x from 240 to 360 and from 320 to 440. Between 320 and 360 the ball
    // touches both, so leaving the first at 360 must not end the shield.
    FakeMonster first(world(), {300, 0}, 60);
    FakeMonster second(world(), {380, 0}, 60);
    ASSERT_TRUE(player_.view()->tryShootBall());
    // tryShootBall has freed the ball from its bucket, and this second shot sets a course along y
    // = 0 without gravity. Power 0.25 is 320 points a second, so the way from 72 to 440 takes
    // about 1.15 s, well within the 240 frames.
    ball()->shootBall({0, 0}, 0.0f, 0.25f, 0.0f, false);  // slowly to the right, through both
    for (int i = 0; i < 240 && player_.count("shieldEnd") == 0; ++i) player_.run(1);
    EXPECT_EQ(player_.count("shieldHit"), 1) << "the first monster alone reports the hit";
    EXPECT_EQ(player_.count("shieldEnd"), 1);
    EXPECT_FALSE(ball()->isShieldOn());
    EXPECT_EQ(player_.deaths, 0);
    EXPECT_GT(ball()->positionX(), 380.0f + 60.0f) << "it broke when it left the second";
}

TEST_F(BallViewTest, DeathBurstsAndLeavesTheShieldRequestsHarmless) {
    open(kHome);
    PhysicsLinkValue bound(PhysicsLinkValue::kWorldBound);
    UserPropertyData::getInstance()->shield.setValue(3);
    player_.onUseShield();
    ASSERT_TRUE(ball()->isShieldOn());
    ASSERT_TRUE(player_.view()->tryShootBall());
    player_.run(3);
    // The burst takes its impulse from the last velocity, so a ball at rest would make the
    // fragment check below meaningless.
    ASSERT_GT(ball()->getLastVelocity().Length(), 1.0f);

    ball()->onBodyContack(&bound);  // as the contact listener calls it, inside a step
    EXPECT_TRUE(ball()->isDying());
    EXPECT_EQ(player_.deaths, 1);
    EXPECT_FALSE(ball()->isShieldOn()) << "a shield does not save from a bound";
    // The link goes at once, while the body itself is destroyed during the next frame.
    EXPECT_EQ(PhysicsLinkValue::linkOf(ball()->getB2Body()), nullptr);
    EXPECT_TRUE(player_.onCheckShield()) << "a dead ball takes no shield requests";
    player_.onUseShield();
    EXPECT_FALSE(ball()->isShieldOn());
    // The first activation took one of the three, and the request after the death took none.
    EXPECT_EQ(UserPropertyData::getInstance()->shield.getValue(), 2);

    player_.run(1);
    EXPECT_EQ(ball()->getB2Body(), nullptr);
    ASSERT_NE(ball()->getBoomBody(), nullptr);
    PhysicsParticleView* burst = ball()->getParticleView();
    ASSERT_NE(burst, nullptr);
    EXPECT_GT(burst->particleCount(), 100u);
    brisk::ParticleGroup* fragments = burst->group();  // the group outlives the view
    const b2Vec2 v = LevelView::instance->getPhysicsParticle()->particleVelocity(fragments->firstIndex());
    EXPECT_GT(v.Length(), 10.0f) << "the last velocity's impulse reached the fragments";
    // With the frame above this makes eight frames, about 0.13 s, just past the life of the boom
    // body.
    player_.run(7);
    EXPECT_EQ(ball()->getBoomBody(), nullptr) << "the boom body goes after 0.1 s";
    EXPECT_FALSE(player_.view()->tryShootBall());

    player_.view()->startFromLastPoint();
    EXPECT_EQ(fragments->particleCount(), 0) << "the burst left with the old ball";
    player_.run(2);
    EXPECT_TRUE(player_.ball()->isHeld());
}

TEST_F(BallViewTest, DeathInABucketDropsTheJointOnBothSides) {
    open(std::string(R"({"name": "home", "timer": 1, "position": {"x": 0.0, "y": 0.0}})"));
    BucketView* home = player_.view()->getBucketViews()[0];
    ASSERT_NE(home->getBallJoint(), nullptr);
    // Placed on top of the held ball, so the contact comes while the joint still ties ball and
    // bucket together. Box2D destroys a joint along with its body, so a pointer kept on either
    // side would dangle.
    FakeMonster monster(world(), {0, 0}, 30);
    player_.run(2);
    ASSERT_EQ(player_.deaths, 1);
    EXPECT_EQ(ball()->getMouseJoint(), nullptr);
    EXPECT_EQ(home->getBallJoint(), nullptr);
    player_.run(90);  // the countdown runs out and finds no ball to shoot
    EXPECT_EQ(ball()->getB2Body(), nullptr);
}

TEST_F(BallViewTest, MissingSkinAndShieldPicturesStillPlay) {
    // The pictures are taken out of the shared cache before the level opens, so the ball is built
    // without them.
    GamePlayCache::getInstance()->skinFly = nullptr;
    GamePlayCache::getInstance()->frameShield.reset();
    GamePlayCache::getInstance()->skinBoomFrames.clear();
    open(kHome);
    EXPECT_EQ(ball()->getSkinAnimation(), nullptr);
    ball()->activeShield();
    EXPECT_TRUE(ball()->isShieldOn());
    EXPECT_EQ(ball()->getShieldSprite(), nullptr);
    PhysicsLinkValue bound(PhysicsLinkValue::kWorldBound);
    // The shield is taken off first, so the death below starts from an unshielded ball.
    ball()->destroyShield();
    ball()->onBodyContack(&bound);
    player_.run(10);
    EXPECT_EQ(ball()->getParticleView(), nullptr) << "no burst frames: no particle view, the death goes on";
    EXPECT_EQ(ball()->getB2Body(), nullptr);
}

}  // namespace
