/*
 * Exercises the path from property list files to collision polygons that Box2D takes. The two pure
 * steps come first, parsing one point string and judging one list of points; then whole files go
 * through the shared builder, which refills the caller's list. Files are placed in the package
 * folder or the data root, and the checks look at the resulting points, the list sizes and the log
 * lines. The builder does not read a file again once it has it, so the file tests use paths of
 * their own.
 */
#include "world/PhysicsPolygonBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/PropertyList.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/LevelFiles.h"

namespace {

TEST(PhysicsPolygonBuilderTest, PointStringsMustBeBracedPairsOfFiniteNumbers) {
    struct Case {
        const char* text;
        bool ok;
        float x, y;
    };
    // Spaces and exponents are fine, but nothing may follow the closing brace. 1e300 is finite as
    // a double and overflows a float, so it has to be refused just like inf.
    const std::vector<Case> cases = {
        {"{1,2}", true, 1, 2},          {" { -48.5 , 3e1 } ", true, -48.5f, 30},
        {"{1,2", false, 0, 0},          {"1,2}", false, 0, 0},         {"{1;2}", false, 0, 0},
        {"{1,2,3}", false, 0, 0},       {"{1,2}x", false, 0, 0},       {"{nan,1}", false, 0, 0},
        {"{inf,1}", false, 0, 0},       {"{1e300,1}", false, 0, 0},    {"{,}", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts away from the expected values, so a parse that reports success without storing
        // anything still fails the comparison.
        b2Vec2 point(7, 7);
        EXPECT_EQ(PhysicsPolygonBuilder::parsePoint(c.text, point), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(point.x, c.x) << c.text;
            EXPECT_FLOAT_EQ(point.y, c.y) << c.text;
        }
    }
}

TEST(PhysicsPolygonBuilderTest, OnlyPolygonsThePhysicsEngineAcceptsAreUsable) {
    struct Case {
        const char* what;
        PhysicsPolygon points;
        bool usable;
    };
    // Box2D builds the hull itself, so the winding does not matter, and it takes 8 corners at
    // most. It also merges points closer than half its linear slop (0.0025 by default): the welded
    // corners lie 0.001 apart and collapse into one. The sliver has an area of 0.5 * 1 * 1e-7 =
    // 5e-8, below float epsilon, and -5e25 overflows a float once squared.
    const std::vector<Case> cases = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"octagon", {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}},
         true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"nine points", {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1},
                         {0.7f, -0.7f}, {0.9f, -0.3f}}, false},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, false},
        {"repeated corner", {{0, 0}, {0, 0}, {1, 0}}, false},
        {"welded corners", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false},
        {"sliver", {{0, 0}, {1, 0}, {0.5f, 1e-7f}}, false},
        {"not finite", {{0, 0}, {1, 0}, {0, std::numeric_limits<float>::infinity()}}, false},
        {"too far out", {{0, 0}, {1, 0}, {0, -5e25f}}, false},
        {"far but in range", {{0, 0}, {10000, 0}, {0, -10000}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhysicsPolygonBuilder::isUsablePolygon(c.points), c.usable) << c.what;
        // The shape maker has to agree with the predicate on each list, so that a polygon judged
        // usable can really become a fixture.
        b2PolygonShape shape;
        EXPECT_EQ(PhysicsPolygonBuilder::makeShape(c.points, shape), c.usable) << c.what;
    }
}

class PolygonFileTest : public testsupport::GameDataRoot {};

TEST_F(PolygonFileTest, ReadsOutlinesInMetresMirroredAsAsked) {
    package_.write("Physics/Polygon/monster_6.plist",
                   testsupport::readSourceFile("tests/src/world/fixtures/monster_6.plist"));
    // The list starts with a stale polygon. A size of 2 after the call shows that the old content
    // was replaced, as appending would give 3.
    PhysicsPolygonList polygons = {{{9, 9}}};
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/monster_6.plist", polygons, false, false);
    ASSERT_EQ(polygons.size(), 2u);
    ASSERT_EQ(polygons[0].size(), 4u);
    EXPECT_FLOAT_EQ(polygons[0][0].x, -0.5f);
    EXPECT_FLOAT_EQ(polygons[0][0].y, -0.5f);
    ASSERT_EQ(polygons[1].size(), 3u);
    EXPECT_FLOAT_EQ(polygons[1][2].x, 0.5f);
    EXPECT_FLOAT_EQ(polygons[1][2].y, 2.0f);

    // Each flag negates one axis, so (0.5, 2.0) turns into (-0.5, -2.0). The list from the first
    // call is passed again and must not grow to four.
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/monster_6.plist", polygons, true, true);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_FLOAT_EQ(polygons[1][2].x, -0.5f);
    EXPECT_FLOAT_EQ(polygons[1][2].y, -2.0f);
}

// A level of many monsters of one kind reads their outline file once.
TEST_F(PolygonFileTest, AFileIsReadOnceForEveryLaterCall) {
    package_.write("Physics/Polygon/once.plist", testsupport::readSourceFile("tests/src/world/fixtures/monster_6.plist"));
    PhysicsPolygonList first;
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/once.plist", first, false, false);
    // The new content has no polygons at all. Had the second call gone back to the file, later
    // would come out empty.
    package_.write("Physics/Polygon/once.plist", "<plist><array/></plist>");
    PhysicsPolygonList later;
    // The mirror flag differs from the first call on purpose: what is kept must be the unmirrored
    // data, with the flags applied anew on each call.
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/once.plist", later, true, false);
    ASSERT_EQ(later.size(), first.size());
    ASSERT_EQ(later.size(), 2u);
    EXPECT_FLOAT_EQ(later[1][2].x, -first[1][2].x) << "mirrored from the dictionary read the first time";
    EXPECT_FLOAT_EQ(later[1][2].y, first[1][2].y);
}

TEST_F(PolygonFileTest, AFileInTheDataRootWinsOverThePackage) {
    package_.write("Physics/Polygon/p.plist", testsupport::readSourceFile("tests/src/world/fixtures/monster_6.plist"));
    brisk::ValueMap root;
    // One triangle here against the two polygons of the package's file, so the size of the result
    // tells which of them was read.
    root["polygons"] = brisk::ValueList{brisk::Value(brisk::ValueList{"{0,0}", "{96,0}", "{0,96}"})};
    ASSERT_TRUE(brisk::PropertyList::writeFile(writeData("Physics/Polygon/p.plist", ""), root));
    PhysicsPolygonList polygons;
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/p.plist", polygons, false, false);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].size(), 3u);
}

TEST_F(PolygonFileTest, MissingFilesAndUnusableOutlinesGiveNothingAndOutlinesAreSkippedWithALogLine) {
    // Filled beforehand, because a missing file must also clear what the caller had; otherwise a
    // monster could end up with the outline of another.
    PhysicsPolygonList polygons = {{{1, 1}, {2, 2}, {3, 1}}};
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/none.plist", polygons, false, false);
    EXPECT_TRUE(polygons.empty());

    // This list parses, but its root is an array and not a dictionary, so there is no place to
    // look for polygons.
    package_.write("Physics/Polygon/bad.plist", "<plist><array/></plist>");
    PhysicsPolygonBuilder::getInstance()->createPolygon("Physics/Polygon/bad.plist", polygons, false, false);
    EXPECT_TRUE(polygons.empty());

    brisk::ValueMap root;
    // Each entry but the last fails for a reason of its own. The survivor moves to index 0 of the
    // result, while the log lines count by the position in this source list.
    root["polygons"] = brisk::ValueList{
        brisk::Value(brisk::ValueList{"{0,0}", "{96,0}"}),                    // too few
        brisk::Value(brisk::ValueList{"{0,0}", "{96,96}", "{192,192}"}),      // collinear
        brisk::Value(brisk::ValueList{"{0,0}", "{96,0}", "(0,96)"}),          // unreadable point
        brisk::Value(brisk::ValueList{"{0,0}", "{96,0}", brisk::Value(3)}),   // not a string
        brisk::Value("{0,0}"),                                                // not a list
        brisk::Value(brisk::ValueList{"{0,0}", "{96,0}", "{0,96}"}),          // the one kept
    };
    // Has to exist before the call, since the lines checked below are written while the map is
    // converted.
    brisk::LogCapture log;
    PhysicsPolygonBuilder::getInstance()->createPolygonFromMap(root, polygons, false, false, "test.plist");
    ASSERT_EQ(polygons.size(), 1u);
    // 96 units make one metre, so {96,0} is read as x = 1.0.
    EXPECT_FLOAT_EQ(polygons[0][1].x, 1.0f);
    EXPECT_TRUE(log.contains("test.plist: polygon 0 has 2 points")) << log.text();
    EXPECT_TRUE(log.contains("polygon 1 is degenerate")) << log.text();
    EXPECT_TRUE(log.contains("polygon 2 holds a point")) << log.text();
    EXPECT_TRUE(log.contains("polygon 3 holds a point")) << log.text();
    EXPECT_TRUE(log.contains("polygon 4 is not a list")) << log.text();

    // The list still holds the triangle from the call above, so this also shows that a value of
    // the wrong kind empties it.
    root["polygons"] = brisk::Value("not a list");
    PhysicsPolygonBuilder::getInstance()->createPolygonFromMap(root, polygons, false, false, "test.plist");
    EXPECT_TRUE(polygons.empty());
    EXPECT_TRUE(log.contains("test.plist: \"polygons\" is not an array")) << log.text();
}

}  // namespace
