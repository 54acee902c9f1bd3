/*
 * Checks that a set of points either becomes a polygon Box2D can take or is refused with the
 * target shape left alone. A table of bad sets covers the refusals, and small hand-made sets show
 * which points the hull keeps. A long random run then passes accepted polygons on to a real
 * fixture, because a wrongly accepted one would end the whole test process.
 */
#include "physics/PolygonBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "physics/PhysicsWorld.h"

namespace brisk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct BadPolygon {
    std::string name;
    std::vector<b2Vec2> points;
};

class PolygonBuilderRefuses : public ::testing::TestWithParam<BadPolygon> {};

TEST_P(PolygonBuilderRefuses, WithALogLineAndWithoutTouchingTheShape) {
    LogCapture log;
    b2PolygonShape shape;
    // The box acts as a marker: its four corners, with corner 2 at (1, 2), must still be there
    // after the refusal.
    shape.SetAsBox(1.0f, 2.0f);
    EXPECT_FALSE(PolygonBuilder::build(GetParam().points, &shape));
    EXPECT_TRUE(log.contains("Polygon refused")) << log.text();
    EXPECT_EQ(shape.m_count, 4);
    EXPECT_FLOAT_EQ(shape.m_vertices[2].y, 2.0f);
}

// The sets break different rules: fewer than three points, more than eight, no area, or a
// coordinate that is not finite. In TwoDistinctAfterWelding the close pairs lie 0.0014 apart, so
// four points count as two. Tiny has legs of 0.006 and an area of just 0.000018. The name becomes
// part of the test name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    BadPoints, PolygonBuilderRefuses,
    ::testing::Values(
        BadPolygon{"None", {}},
        BadPolygon{"TwoPoints", {{0, 0}, {1, 0}}},
        BadPolygon{"NinePoints", {{0, 0}, {1, 0}, {2, 0.5f}, {2.5f, 1}, {2, 2}, {1, 2.5f}, {0, 2.5f}, {-1, 2}, {-1, 1}}},
        BadPolygon{"Collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        BadPolygon{"NearlyCollinear", {{0, 0}, {1, 0.0001f}, {2, 0}}},
        BadPolygon{"SamePointThrice", {{1, 1}, {1, 1}, {1, 1}}},
        BadPolygon{"TwoDistinctAfterWelding", {{0, 0}, {0.001f, 0.001f}, {1, 0}, {1.001f, 0}}},
        BadPolygon{"NotFinite", {{0, 0}, {1, 0}, {kNaN, 1}}},
        BadPolygon{"Infinite", {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {0, 1}}},
        BadPolygon{"Tiny", {{0, 0}, {0.006f, 0}, {0, 0.006f}}}),
    [](const ::testing::TestParamInfo<BadPolygon>& param) { return param.param.name; });

TEST(PolygonBuilderTest, BuildsConvexHullsOfThreeToEightPoints) {
    b2PolygonShape shape;
    const std::vector<b2Vec2> triangle{{0, 0}, {1, 0}, {0, 1}};
    ASSERT_TRUE(PolygonBuilder::build(triangle, &shape));
    EXPECT_EQ(shape.m_count, 3);

    // Clockwise input with a point inside: the hull keeps the four corners.
    const std::vector<b2Vec2> square{{0, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}, {1, 0}};
    ASSERT_TRUE(PolygonBuilder::build(square, &shape));
    EXPECT_EQ(shape.m_count, 4);
    // An inner point passes only if the normals face outwards, so this also shows that clockwise
    // input was turned counter-clockwise.
    EXPECT_TRUE(shape.TestPoint(b2Transform(b2Vec2_zero, b2Rot(0.0f)), {0.5f, 0.5f}));

    std::vector<b2Vec2> octagon;
    for (int i = 0; i < 8; ++i) {
        float a = 2.0f * b2_pi * static_cast<float>(i) / 8.0f;
        octagon.push_back({std::cos(a), std::sin(a)});
    }
    ASSERT_TRUE(PolygonBuilder::build(octagon, &shape));
    EXPECT_EQ(shape.m_count, 8);
    EXPECT_TRUE(PolygonBuilder::usable(shape));
}

TEST(PolygonBuilderTest, DropsDuplicateAndCollinearPointsThatBoxTwoDWouldChokeOn) {
    b2PolygonShape shape;
    const std::vector<b2Vec2> points{{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 1.0001f}};
    // Six points become three: the repeated (0, 0) goes, (1, 0) lies on the edge to (2, 0), and
    // the last two are 0.0001 apart.
    ASSERT_TRUE(PolygonBuilder::build(points, &shape));
    EXPECT_EQ(shape.m_count, 3);
}

TEST(PolygonBuilderTest, BuiltPolygonGoesIntoAFixture) {
    PhysicsWorld world{{0.0f, -10.0f}};
    b2BodyDef definition;
    b2Body* body = world.createBody(definition);
    b2PolygonShape shape;
    const std::vector<b2Vec2> points{{-0.5f, 0}, {0.5f, 0}, {0.5f, 0.3f}, {0, 0.6f}, {-0.5f, 0.3f}};
    ASSERT_TRUE(PolygonBuilder::build(points, &shape));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    EXPECT_NE(world.createFixture(body, fixture), nullptr);
}

// Box2D aborts the process on a polygon it cannot take, so any point set the builder accepts must go
// through Set and into a fixture with a positive mass. Random sets lean towards the hard cases: few
// points, tiny spreads, points on a line and repeated points.
TEST(PolygonBuilderTest, WhateverItAcceptsBoxTwoDTakes) {
    PhysicsWorld world{{0.0f, -10.0f}};
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    b2Body* body = world.createBody(definition);
    std::mt19937 random(99);
    // Refusals write a log line, which would flood the output over 20000 rounds.
    setLogToStderr(false);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        const int count = 1 + static_cast<int>(random() % 10);
        // The exponent is uniform from -3 to 1, so spreads from 0.001 to 10 get equal weight per
        // decade.
        const float spread = std::pow(10.0f, -3.0f + 4.0f * std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
        std::uniform_real_distribution<float> coordinate(-spread, spread);
        std::vector<b2Vec2> points;
        const bool onALine = random() % 4 == 0;
        for (int i = 0; i < count; ++i) {
            if (!points.empty() && random() % 5 == 0) {
                points.push_back(points[random() % points.size()]);
                continue;
            }
            const float x = coordinate(random);
            // Points on a line follow y = 0.5x with noise of at most spread * spread * 0.0001, so
            // 0.01 for a spread of 10.
            points.push_back({x, onALine ? 0.5f * x + spread * 1e-4f * coordinate(random) : coordinate(random)});
        }
        b2PolygonShape shape;
        if (!PolygonBuilder::build(points, &shape)) continue;
        ++accepted;
        ASSERT_GE(shape.m_count, 3);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        // With density 1 the mass equals the area, so a positive mass proves a positive area.
        fixture.density = 1.0f;
        b2Fixture* made = world.createFixture(body, fixture);
        ASSERT_NE(made, nullptr);
        b2MassData mass;
        made->GetMassData(&mass);
        EXPECT_GT(mass.mass, 0.0f);
        // Keeps fixtures from piling up on the shared body.
        body->DestroyFixture(made);
    }
    setLogToStderr(true);
    // Without this, a builder that refused everything would pass.
    EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace brisk
