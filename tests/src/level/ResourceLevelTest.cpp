/*
 * Checks how a whole level tree is read, put into its normal form, written and saved. The first
 * tests build levels straight from JSON text in memory. The FullLevelTest cases pack a complete
 * level into a temporary package, load it through ResourceUnit::loadJson and build the tree from
 * the parsed document. Those trees are created with new and must be given back with release(),
 * because TearDown compares the number of live objects with the number before the test.
 */
#include "level/ResourceLevel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Animate/FrameResource.h"
#include "engine/base/Counted.h"
#include "engine/base/Log.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/JsonText.h"
#include "tests/src/support/LevelFiles.h"

using testsupport::parseJson;
using testsupport::writtenForm;

namespace {

// The complete text of a level of which nothing but the name is known. It is compared character by
// character, so a changed default, key or key order fails. The lists are written even when empty,
// and no start or goal bucket is added on reading.
constexpr const char* kEmptyLevelLine =
    R"({"name":"","buckets":[],"monsters":[],"foods":[],"winds":[],"checkpoints":[],"guides":[],"skills":[],)"
    R"("chests":[],"starting":{"x":0.0,"y":0.0},"finishing":{"x":0.0,"y":1280.0},"scene":0,"windSkin":0,)"
    R"("sceneAncher":{"x":0.0,"y":0.0},"sceneMoved":{"x":0.0,"y":0.0},"sceneColor":{"r":255,"g":255,"b":255},)"
    R"("cloud":2,"cloudSpeed":{"x":-32.0,"y":0.0},"cloudColor":{"r":255,"g":255,"b":255},)"
    R"("borderL":-1000,"borderR":1000,"borderB":-1000,"borderT":1000})";

// Reading a nearly empty object and constructing from a name must end in the same text.
TEST(ResourceLevelTest, ALevelWithOnlyANameIsWrittenInTheNormalForm) {
    rapidjson::Document doc = parseJson(R"({"name":""})");
    ResourceLevel level(doc);
    EXPECT_EQ(writtenForm(level), kEmptyLevelLine);
    EXPECT_EQ(writtenForm(ResourceLevel(std::string(""))), kEmptyLevelLine);
    EXPECT_STREQ(level.getResourceType(), "Level/");
    EXPECT_EQ(level.infoLevel, nullptr);
}

// Borders given the wrong way round are swapped, not clamped. Defaults are filled in before the
// comparison: borderT -2000 meets the default borderB -1000, so the result is bottom -2000 and top
// -1000. Equal borders stay as they are, and 100.0 is not an integer, so that border keeps its
// default.
TEST(ResourceLevelTest, BordersArePutInOrder) {
    struct Case {
        const char* members;
        std::int32_t l, r, b, t;
    };
    const std::vector<Case> cases = {
        {R"("borderL":500,"borderR":-500)", -500, 500, -1000, 1000},
        {R"("borderT":-2000)", -1000, 1000, -2000, -1000},
        {R"("borderB":300,"borderT":300)", -1000, 1000, 300, 300},
        {R"("borderL":100.0)", -1000, 1000, -1000, 1000},
        {R"("borderL":2000)", 1000, 2000, -1000, 1000},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = parseJson(std::string("{") + c.members + "}");
        ResourceLevel level(doc);
        EXPECT_EQ(level.borderL, c.l) << c.members;
        EXPECT_EQ(level.borderR, c.r) << c.members;
        EXPECT_EQ(level.borderB, c.b) << c.members;
        EXPECT_EQ(level.borderT, c.t) << c.members;
    }
    // The swap is done on the members themselves, so a level saved after loading has its borders
    // in order in the file too.
    rapidjson::Document reversed = parseJson(R"({"name":"r","borderL":500,"borderR":-500})");
    const std::string written = writtenForm(ResourceLevel(reversed));
    EXPECT_NE(written.find(R"("borderL":-500,"borderR":500)"), std::string::npos) << written;
}

// A vector that is present replaces the default as a whole: finishing with only an x gets y 0, not
// the default 1280. An explicit cloud 0 must win over the default 2. The string "white" is not
// read as a colour; the result is white only because that is the default.
TEST(ResourceLevelTest, SettingsReadByKind) {
    rapidjson::Document doc = parseJson(R"({"finishing":{"x":10},"scene":3,"cloudSpeed":{"x":-10},
        "sceneColor":{"r":0,"g":64,"b":255},"cloudColor":"white","windSkin":"1","cloud":0})");
    ResourceLevel level(doc);
    EXPECT_EQ(level.finishing, brisk::Vec2(10.0f, 0.0f));
    EXPECT_EQ(level.scene, 3);
    EXPECT_EQ(level.cloudSpeed, brisk::Vec2(-10.0f, 0.0f));
    EXPECT_EQ(level.sceneColor, brisk::Rgb8(0, 64, 255));
    EXPECT_EQ(level.cloudColor, brisk::Rgb8(255, 255, 255));
    EXPECT_EQ(level.windSkin, 0);
    EXPECT_EQ(level.cloud, 0);
}

// The timers tell elements of equal name apart. In the second text the first x is dropped and its
// successor goes to the end, so the order becomes timer 3, then timer 2. The element without a
// name is an entry of its own under the empty name.
TEST(ResourceLevelTest, ListsKeepTheLastOfANameAtTheEnd) {
    rapidjson::Document a = parseJson(R"({"buckets":[{"name":"x","timer":1},{"name":"x","timer":2},{"timer":3}]})");
    ResourceLevel first(a);
    ASSERT_EQ(first.buckets.size(), 2u);
    EXPECT_EQ(first.buckets[0]->timer, 2u);
    EXPECT_EQ(first.buckets[1]->timer, 3u);
    rapidjson::Document b = parseJson(R"({"buckets":[{"name":"x","timer":1},{"timer":3},{"name":"x","timer":2}]})");
    ResourceLevel second(b);
    ASSERT_EQ(second.buckets.size(), 2u);
    EXPECT_EQ(second.buckets[0]->timer, 3u);
    EXPECT_EQ(second.buckets[1]->timer, 2u);
    const std::string written = writtenForm(first);
    EXPECT_EQ(written.find(R"("timer":1)"), std::string::npos) << "the replaced element is not written";
}

class FullLevelTest : public testsupport::GameDataRoot {
protected:
    // The animation cache is emptied before the live objects are counted. An animation left from
    // an earlier test would otherwise be in the starting count and gone in TearDown, which would
    // hide a leak of the same size. The polygon file must be in place before a level loads, since
    // monsters read their outlines while they are built.
    void SetUp() override {
        GameDataRoot::SetUp();
        FrameResource::clearCachedAnimation();
        liveBefore_ = brisk::Counted::liveObjects();
        package_.write("Physics/Polygon/monster_6.plist",
                       testsupport::readSourceFile("tests/src/world/fixtures/monster_6.plist"));
        testsupport::writePackedLevel(package_.path(), "Level/", "full_level", ".res",
                                      testsupport::readSourceFile("tests/src/level/fixtures/full_level.json"));
    }
    // The cache is emptied before the comparison, because a cached animation is still a live
    // object and would look like a leak. The base class comes last, so the package is still there
    // during the check.
    void TearDown() override {
        FrameResource::clearCachedAnimation();  // the monsters' animations stay cached after the tree
        EXPECT_EQ(brisk::Counted::liveObjects(), liveBefore_) << "the tree leaked";
        GameDataRoot::TearDown();
    }
    // Gives nullptr when the file cannot be loaded; otherwise the caller owns the level and must
    // call release(). The document is destroyed on return, so whatever the tests look at
    // afterwards has to live in the tree itself.
    static ResourceLevel* load(const std::string& name) {
        rapidjson::Document document;
        if (!ResourceUnit::loadJson(document, ResourceLevel::resourceType, name)) return nullptr;
        return new ResourceLevel(document);
    }
    std::int64_t liveBefore_ = 0;
};

// Sizes are asserted before elements are indexed. A failing ASSERT leaves the test before
// release(), so TearDown then reports a leak too; the first message is the one that matters.
TEST_F(FullLevelTest, EveryElementKindLoadsFromThePackedFile) {
    ResourceLevel* level = load("full_level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, "full_level");
    ASSERT_EQ(level->buckets.size(), 3u);
    const ResourceBucket* start = level->buckets[0];
    EXPECT_EQ(start->bucketType, 3);
    EXPECT_FALSE(start->cameraFollow);
    EXPECT_EQ(start->rotation, -1);
    EXPECT_EQ(start->position, brisk::Vec2(360.0f, 200.5f));
    ASSERT_EQ(start->motions.size(), 2u);
    EXPECT_EQ(start->motions[0]->speedType, 3);
    EXPECT_EQ(start->motions[1]->motionRadius, 64.0f);
    EXPECT_EQ(level->buckets[1]->timer, 4294967295u);
    // The goal's power of 2.0 is the value forced by the goal rule, while otherValue passes
    // through it untouched.
    const ResourceBucket* goal = level->buckets[2];
    EXPECT_EQ(goal->bucketType, ResourceBucket::kGoalBucketType);
    EXPECT_EQ(goal->progress, 100u);
    EXPECT_EQ(goal->power, 2.0f);
    EXPECT_EQ(goal->otherValue, 9);

    ASSERT_EQ(level->monsters.size(), 4u);
    // 40 / 96 is about 0.4167, the circle radius of a type 0 monster.
    EXPECT_EQ(level->monsters[0]->fixtureDef.shape->m_radius, 40.0f / 96.0f);
    EXPECT_EQ(level->monsters[1]->rotation, 45.0f);
    EXPECT_EQ(level->monsters[2]->polygons.size(), 2u);
    // A monster without a body stays in the list; having no shape does not make the level fail.
    EXPECT_FALSE(level->monsters[3]->hasBodyShape());

    ASSERT_EQ(level->foods.size(), 2u);
    EXPECT_EQ(level->foods[1]->motions[0]->motionType, 2);
    ASSERT_EQ(level->winds.size(), 1u);
    EXPECT_EQ(level->winds[0]->force, brisk::Vec2(0.5f, 2.0f));
    ASSERT_EQ(level->checkpoints.size(), 1u);
    EXPECT_EQ(level->checkpoints[0]->progress, 50);
    ASSERT_EQ(level->guides.size(), 1u);
    EXPECT_EQ(level->guides[0]->text, "guide_tap_to_shoot");
    ASSERT_EQ(level->skills.size(), 1u);
    ASSERT_EQ(level->chests.size(), 1u);
    EXPECT_EQ(level->chests[0]->id, 12);

    EXPECT_EQ(level->starting, brisk::Vec2(360.0f, 200.0f));
    EXPECT_EQ(level->finishing, brisk::Vec2(360.0f, 1800.0f));
    EXPECT_EQ(level->borderL, -500);
    EXPECT_EQ(level->borderR, 500);
    EXPECT_EQ(level->cloudSpeed, brisk::Vec2(-10.0f, 0.0f));
    EXPECT_EQ(level->sceneColor, brisk::Rgb8(200, 220, 255));
    level->release();
}

TEST_F(FullLevelTest, WrittenBackAndReadAgainItGivesTheSameTree) {
    ResourceLevel* level = load("full_level");
    ASSERT_NE(level, nullptr);
    const std::string written = writtenForm(*level);
    // Writing goes by the members the records hold, so a key they do not know is lost in a load
    // and save.
    EXPECT_EQ(written.find("unknownKey"), std::string::npos);

    rapidjson::Document again = parseJson(written);
    ResourceLevel* reread = new ResourceLevel(again);
    EXPECT_EQ(writtenForm(*reread), written);
    ASSERT_EQ(reread->monsters.size(), level->monsters.size());
    // Equal text does not prove equal bodies, because a monster's shapes are not written. They are
    // rebuilt from its type on reading, so they are compared separately.
    for (std::size_t i = 0; i < level->monsters.size(); ++i) {
        EXPECT_EQ(reread->monsters[i]->polygons.size(), level->monsters[i]->polygons.size());
        EXPECT_EQ(reread->monsters[i]->hasBodyShape(), level->monsters[i]->hasBodyShape());
    }
    reread->release();
    level->release();
}

TEST_F(FullLevelTest, TheEditorSaveWritesThePackedAndThePlainFile) {
    ResourceLevel* level = load("full_level");
    ASSERT_NE(level, nullptr);
    // Both folders must exist beforehand, since saving does not create them.
    std::filesystem::create_directories(dataRoot() + "Res/Level");
    std::filesystem::create_directories(dataRoot() + "Res/Default");
    EXPECT_TRUE(level->saveData());
    const std::string expected = writtenForm(*level);
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "Res/Level/full_level.json"), expected);
    // The packed file has to unpack to the same text as the plain one, so either of them can
    // restore the level.
    std::string unpacked;
    GameIOTools::unzipSecretFromFullPath(unpacked, dataRoot() + "Res/Level/full_level.res");
    EXPECT_EQ(unpacked, expected);

    // A single element can be saved as well. It goes to the Default folder under its own name, in
    // the same two forms.
    EXPECT_TRUE(level->chests[0]->saveData());
    EXPECT_TRUE(std::filesystem::exists(dataRoot() + "Res/Default/ch1.json"));
    EXPECT_TRUE(std::filesystem::exists(dataRoot() + "Res/Default/ch1.res"));
    level->release();
}

// With no Res folder present the save fails and leaves the disk as it was.
TEST_F(FullLevelTest, TheEditorSaveCreatesNoFolderAndRefusesNamesThatLeaveIt) {
    ResourceLevel level(std::string("lonely"));
    EXPECT_FALSE(level.saveData());
    EXPECT_FALSE(std::filesystem::exists(dataRoot() + "Res"));

    std::filesystem::create_directories(dataRoot() + "Res/Level");
    // The folder exists by now, so these failures come from the names alone. The check looks at
    // the text and not at the resulting path: x..y would stay inside the folder but is refused for
    // its two dots.
    for (const char* name : {"../escape", "a/b", "..", "x..y"}) {
        // The braces matter: with round brackets this line would declare a function called bad
        // instead of creating a level.
        ResourceLevel bad{std::string(name)};
        brisk::LogCapture log;
        EXPECT_FALSE(bad.saveData()) << name;
        EXPECT_TRUE(log.contains("refused")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dataRoot() + "Res/escape.json"));
    // An empty listing shows that no refused save left a file behind, not even a partial one.
    std::vector<std::string> left;
    brisk::Files::shared().listFolder(dataRoot() + "Res/Level", left);
    EXPECT_TRUE(left.empty());
}

}  // namespace
