/*
 * Checks motion segments on their own and then joined into a looping path. A segment turns elapsed
 * seconds into a position and a rotation, by way of an easing that remaps the time first. A path
 * adds up the durations of its usable segments, wraps the given time into that total and evaluates
 * the segment that covers it. Angles run clockwise with y pointing up, so 90 degrees means down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Counted.h"
#include "level/ResourceBucket.h"
#include "level/ResourceObjectMotion.h"
#include "world/ObjectMotion.h"
#include "world/ObjectMotionPath.h"

namespace {

struct Segment {
    // Braced lists in the tests fill these parameters by position, so their order matters. The
    // defaults describe a valid line of 1 s, which means that Segment{3} can fail for its type
    // alone.
    Segment(int type = 1, int speedKind = 0, float seconds = 1.0f, float degrees = 0.0f, float pace = 0.0f,
            float arcRadius = 0.0f, float turnOrigin = 0.0f, float turnSpeed = 0.0f, brisk::Vec2 at = {})
        : motionType(type), speedType(speedKind), time(seconds), angle(degrees), speed(pace), radius(arcRadius),
          rotateOrigin(turnOrigin), rotateSpeed(turnSpeed), origin(at) {}
    int motionType;
    int speedType;
    float time;
    float angle;
    float speed;
    float radius;
    float rotateOrigin;
    float rotateSpeed;
    brisk::Vec2 origin;
};

// The caller receives the reference that comes with new.
ResourceObjectMotion* record(const Segment& s, const std::string& name = "m") {
    auto* r = new ResourceObjectMotion(name);
    r->motionType = s.motionType;
    r->speedType = s.speedType;
    r->motionTime = s.time;
    r->motionAngle = s.angle;
    r->motionSpeed = s.speed;
    r->motionRadius = s.radius;
    r->rotateOrigin = s.rotateOrigin;
    r->rotateSpeed = s.rotateSpeed;
    r->motionOrigin = s.origin;
    return r;
}

brisk::Retained<ObjectMotion> motionOf(const Segment& s) {
    ResourceObjectMotion* r = record(s);
    brisk::Retained<ObjectMotion> motion(ObjectMotion::create(r));
    // The motion is used after this reference is given up, so it must not depend on it.
    r->release();
    return motion;
}

TEST(ObjectMotion, ShapesAndEasingsAtGivenTimes) {
    struct Case { const char* what; Segment segment; float t; brisk::Vec2 position; float rotation; };
    // Lines end at origin + speed * time: 10 + 100 * 2 = 210. The arc's speed is in degrees per
    // second, so 90 * 1 moves it from (50, 0) to (0, -50). Rotation is origin plus speed times
    // time: 30 + 45 * 2 = 120.
    const Case cases[] = {
        {"line right at its end", {1, 0, 2.0f, 0.0f, 100.0f, 0, 0, 0, {10, 20}}, 2.0f, {210, 20}, 0},
        {"line at 90 degrees goes down", {1, 0, 2.0f, 90.0f, 100.0f, 0, 0, 0, {0, 0}}, 2.0f, {0, -200}, 0},
        {"arc starts right of the origin", {2, 0, 4.0f, 0.0f, 90.0f, 50.0f, 0, 0, {0, 0}}, 0.0f, {50, 0}, 0},
        {"arc after 1 s is below the origin", {2, 0, 4.0f, 0.0f, 90.0f, 50.0f, 0, 0, {0, 0}}, 1.0f, {0, -50}, 0},
        {"still segment only turns", {0, 0, 2.0f, 0, 0, 0, 30.0f, 45.0f, {5, 5}}, 2.0f, {5, 5}, 120.0f},
        // Eased time at x = 1 of T = 2: 0.5, 1.5 and 1, read off a line of 1 point per second.
        {"accelerate", {1, 1, 2.0f, 0.0f, 1.0f}, 1.0f, {0.5f, 0}, 0},
        {"decelerate", {1, 2, 2.0f, 0.0f, 1.0f}, 1.0f, {1.5f, 0}, 0},
        {"accelerate then decelerate", {1, 3, 2.0f, 0.0f, 1.0f}, 1.0f, {1.0f, 0}, 0},
        {"accelerate then decelerate, second half", {1, 3, 2.0f, 0.0f, 1.0f}, 1.5f, {1.75f, 0}, 0},
        {"every easing ends at T", {1, 2, 2.0f, 0.0f, 1.0f}, 2.0f, {2.0f, 0}, 0},
        {"unknown speed type is linear", {1, 7, 2.0f, 0.0f, 1.0f}, 1.0f, {1.0f, 0}, 0},
    };
    for (const Case& c : cases) {
        brisk::Retained<ObjectMotion> motion = motionOf(c.segment);
        ASSERT_TRUE(motion) << c.what;
        // For elapsed x of duration T, the expected eased times match x * x / T for accelerating
        // and 2x - x * x / T for decelerating. In the second half of the combined easing it is T -
        // 2 * (T - x)^2 / T, so x = 1.5 gives 2 - 0.25 = 1.75.
        motion->updateMotion(c.t);
        EXPECT_NEAR(motion->getPosition().x, c.position.x, 1e-3f) << c.what;
        EXPECT_NEAR(motion->getPosition().y, c.position.y, 1e-3f) << c.what;
        EXPECT_NEAR(motion->getRotation(), c.rotation, 1e-3f) << c.what;
    }
}

TEST(ObjectMotion, UnknownTypeAndNonPositiveDurationGiveNoSegment) {
    EXPECT_EQ(ObjectMotion::create(nullptr), nullptr);
    // Types 3 and -1 are unknown, and the other three have valid types but bad times. NaN compares
    // false with everything, so a check for time <= 0 would let it through.
    for (const Segment& s : {Segment{3}, Segment{-1}, Segment{1, 1, 0.0f}, Segment{2, 3, -1.0f}, Segment{0, 0, NAN}}) {
        EXPECT_FALSE(motionOf(s)) << "type " << s.motionType << " time " << s.time;
    }
}

TEST(ObjectMotionPath, LoopsOverSummedDurationsAndSkipsBadSegments) {
    ResourceBucket bucket("b");
    bucket.motions.append(record({1, 0, 1.0f, 0.0f, 10.0f, 0, 0, 0, {0, 0}}, "first"));
    bucket.motions.append(record({3}, "unknown"));
    bucket.motions.append(record({1, 0, 0.0f}, "zero"));
    bucket.motions.append(record({1, 0, 3.0f, 90.0f, 10.0f, 0, 0, 0, {10, 0}}, "second"));
    ObjectMotionPath path;
    ASSERT_TRUE(path.build(bucket.motions, 0.0f));
    // The two skipped segments leave no gap: the second usable one starts at 1 s, right where the
    // first ends.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_FLOAT_EQ(path.total(), 4.0f);
    EXPECT_FLOAT_EQ(path.at(1)->getStartTime(), 1.0f);
    EXPECT_FLOAT_EQ(path.at(1)->getEndTime(), 4.0f);

    // 5.5 s is one loop of 4 s plus 1.5 s.
    EXPECT_FLOAT_EQ(path.pathTime(5.5f), 1.5f);
    ObjectMotion* at = path.evaluate(5.5f);
    ASSERT_EQ(at, path.at(1));
    EXPECT_NEAR(at->getPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(at->getPosition().y, -5.0f, 1e-4f) << "0.5 s into the second segment";

    ObjectMotionPath shifted;
    // The second argument shifts the time: 0.5 - 6 = -5.5, whose remainder by 4 is -1.5, and
    // adding one loop gives 2.5.
    ASSERT_TRUE(shifted.build(bucket.motions, -6.0f));
    EXPECT_FLOAT_EQ(shifted.pathTime(0.5f), 2.5f) << "a negative remainder wraps into the loop";
}

TEST(ObjectMotionPath, NoUsableLengthGivesNoMotion) {
    ResourceBucket bucket("b");
    ObjectMotionPath path;
    EXPECT_FALSE(path.build(bucket.motions, 0.0f));
    EXPECT_EQ(path.evaluate(3.0f), nullptr);
    // Both durations are finite on their own, but their sum of 6e38 exceeds the float range of
    // about 3.4e38 and becomes infinite.
    bucket.motions.append(record({1, 0, 3e38f, 0.0f, 1.0f}, "huge"));
    bucket.motions.append(record({1, 0, 3e38f, 0.0f, 1.0f}, "huger"));
    EXPECT_FALSE(path.build(bucket.motions, 0.0f)) << "a total that overflows gives no motion";
    EXPECT_EQ(path.evaluate(1.0f), nullptr);
}

}  // namespace
