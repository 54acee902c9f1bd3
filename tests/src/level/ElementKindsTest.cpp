// Defaults, reading rules and written forms of the element kinds of a level tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/ResourceBucket.h"
#include "level/ResourceCheckPoint.h"
#include "level/ResourceChest.h"
#include "level/ResourceFood.h"
#include "level/ResourceGuide.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceSkill.h"
#include "level/ResourceWind.h"
#include "tests/src/support/JsonText.h"

using testsupport::parseJson;
using testsupport::writtenForm;

namespace {

// Takes one record through a full cycle: parse the text, build the record, write it, then read
// that output into a second record and write it again. The two written texts must match, so each
// default checked through this helper also proves that the written form is stable. The first
// written text is returned even when that check fails, because EXPECT_EQ does not leave the
// function.
template <typename Record>
std::string roundTrip(const std::string& text) {
    rapidjson::Document doc = parseJson(text);
    Record record(doc);
    const std::string written = writtenForm(record);
    rapidjson::Document again = parseJson(written);
    Record reread(again);
    EXPECT_EQ(writtenForm(reread), written) << "reading the written form back changed the record";
    return written;
}

// Each comparison is against the whole written text, so key order and number form count as well as
// the values: floats carry a decimal point and flags are written as 0 or 1. Some defaults are not
// zero: a segment lasts 1.0, a bucket follows the camera with power and gravity 1.0, and a wind is
// 720 by 480.
TEST(ElementKindsTest, EachKindWritesEveryKeyInItsOrderWithDefaults) {
    EXPECT_EQ(roundTrip<ResourceObjectMotion>(R"({"name":"s"})"),
              R"({"name":"s","autoRotate":0,"rotateOrigin":0.0,"rotateSpeed":0.0,"motionType":0,"speedType":0,)"
              R"("motionTime":1.0,"motionOrigin":{"x":0.0,"y":0.0},"motionAngle":0.0,"motionSpeed":0.0,)"
              R"("motionRadius":0.0})");
    EXPECT_EQ(roundTrip<ResourceBucket>(R"({"name":"b"})"),
              R"({"name":"b","bucketType":0,"timer":0,"progress":0,"position":{"x":0.0,"y":0.0},)"
              R"("camera":{"x":0.0,"y":0.0},"cameraFollow":1,"rotation":0,"autoRotate":0,"autoOrigin":0.0,)"
              R"("autoSpeed":0.0,"power":1.0,"gravity":1.0,"motionOn":0,"motionTimeFix":0.0,"motions":[],)"
              R"("otherValue":0})");
    EXPECT_EQ(roundTrip<ResourceFood>(R"({"name":"f"})"),
              R"({"name":"f","position":{"x":0.0,"y":0.0},"motionOn":0,"motionTimeFix":0.0,"motions":[]})");
    // The chest writes its id between motionTimeFix and motions, and the default is -1, so 0 stays
    // usable as a real id.
    EXPECT_EQ(roundTrip<ResourceChest>(R"({"name":"c"})"),
              R"({"name":"c","position":{"x":0.0,"y":0.0},"motionOn":0,"motionTimeFix":0.0,"id":-1,"motions":[]})");
    EXPECT_EQ(roundTrip<ResourceSkill>(R"({"name":"k"})"),
              R"({"name":"k","type":0,"position":{"x":0.0,"y":0.0},"motionOn":0,"motionTimeFix":0.0,"motions":[]})");
    EXPECT_EQ(roundTrip<ResourceCheckPoint>(R"({"name":"p"})"),
              R"({"name":"p","progress":0,"position":{"x":0.0,"y":0.0}})");
    EXPECT_EQ(roundTrip<ResourceGuide>(R"({"name":"g"})"),
              R"({"name":"g","position":{"x":0.0,"y":0.0},"text":"guide_tag_default"})");
    EXPECT_EQ(roundTrip<ResourceWind>(R"({"name":"w"})"),
              R"({"name":"w","position":{"x":0.0,"y":0.0},"size":{"x":720.0,"y":480.0},"force":{"x":0.0,"y":0.0}})");
}

// The name constructor and the JSON constructor are two ways to the same defaults. A default
// changed in only one of them shows up here as a difference in the written text.
TEST(ElementKindsTest, NameConstructorsGiveTheSameDefaultsAsAnEmptyObject) {
    EXPECT_EQ(writtenForm(ResourceBucket(std::string("b"))), roundTrip<ResourceBucket>(R"({"name":"b"})"));
    EXPECT_EQ(writtenForm(ResourceChest(std::string("c"))), roundTrip<ResourceChest>(R"({"name":"c"})"));
    EXPECT_EQ(writtenForm(ResourceGuide(std::string("g"))), roundTrip<ResourceGuide>(R"({"name":"g"})"));
    EXPECT_EQ(writtenForm(ResourceWind(std::string("w"))), roundTrip<ResourceWind>(R"({"name":"w"})"));
    EXPECT_EQ(writtenForm(ResourceObjectMotion(std::string("m"))), roundTrip<ResourceObjectMotion>(R"({"name":"m"})"));
}

// A float member accepts only a number written with a fraction or an exponent: 1.5 and 2e0 are
// taken, the integer 2 is not. Integer members and flags want an integer, so true leaves
// autoRotate off. A string is never converted. Values are not range-checked either, so motionType
// -1 and speedType 9 are kept.
TEST(ElementKindsTest, MotionSegmentsKeepWhatTheyReadByKind) {
    rapidjson::Document doc = parseJson(R"({"autoRotate":true,"rotateOrigin":2,"rotateSpeed":1.5,
        "motionType":-1,"speedType":9,"motionTime":2e0,"motionOrigin":{"x":100},"motionAngle":"30",
        "motionSpeed":3.25,"motionRadius":64.0})");
    ResourceObjectMotion motion(doc);
    EXPECT_FALSE(motion.autoRotate);
    EXPECT_EQ(motion.rotateOrigin, 0.0f);
    EXPECT_EQ(motion.rotateSpeed, 1.5f);
    EXPECT_EQ(motion.motionType, -1);
    EXPECT_EQ(motion.speedType, 9);
    EXPECT_EQ(motion.motionTime, 2.0f);
    // Vector components do accept integers, unlike plain float members, and a component left out
    // of the object becomes 0.
    EXPECT_EQ(motion.motionOrigin, brisk::Vec2(100.0f, 0.0f));
    EXPECT_EQ(motion.motionAngle, 0.0f);
    EXPECT_EQ(motion.motionSpeed, 3.25f);
    EXPECT_EQ(motion.motionRadius, 64.0f);

    // A member of the wrong kind must leave its default, which for motionTime is 1.0 and not 0.
    // The second text shows the opposite mix-up, 1.0 for an integer member, and that a two-number
    // array does not count as a vector.
    for (const char* kept : {R"({"motionTime":2})", R"({"motionType":1.0,"motionOrigin":[100,200]})"}) {
        rapidjson::Document other = parseJson(kept);
        ResourceObjectMotion segment(other);
        EXPECT_EQ(segment.motionTime, 1.0f) << kept;
        EXPECT_EQ(segment.motionType, 0) << kept;
        EXPECT_EQ(segment.motionOrigin, brisk::Vec2()) << kept;
    }
}

// A progress of 100 or more turns the bucket into the goal: progress is cut to 100, the type
// becomes 100 and several settings are overwritten. The value -1 also lands on the goal side,
// since progress is unsigned and -1 is 4294967295 there. 100.0 and "100" are not integers, so
// progress stays 0 and the bucket stays ordinary.
TEST(ElementKindsTest, TheGoalBucketRuleRunsOnProgressAlone) {
    struct Case {
        const char* extra;
        bool goal;
        std::int32_t bucketType;
        std::uint32_t progress;
    };
    const std::vector<Case> cases = {
        {R"("progress":99)", false, 3, 99},          {R"("progress":100)", true, 100, 100},
        {R"("progress":150)", true, 100, 100},       {R"("progress":-1)", true, 100, 100},
        {R"("progress":100.0)", false, 3, 0},        {R"("progress":"100")", false, 3, 0},
    };
    for (const Case& c : cases) {
        // The members the rule overwrites get values here that differ from what the goal forces,
        // such as power 3.0 against 2.0 and gravity 2.0 against 0.0, so an override that was
        // skipped cannot pass by chance. The fixed part ends in a comma; each case adds its
        // progress and the closing brace.
        const std::string text = std::string(R"({"name":"b","bucketType":3,"timer":4,"power":3.0,"gravity":2.0,)"
                                             R"("rotation":5,"autoRotate":1,"cameraFollow":0,"motionOn":1,)"
                                             R"("position":{"x":1,"y":2},"camera":{"x":3,"y":4},"otherValue":6,)"
                                             R"("autoOrigin":1.5,"autoSpeed":2.5,"motionTimeFix":0.5,)") +
                                 c.extra + "}";
        rapidjson::Document doc = parseJson(text);
        ResourceBucket bucket(doc);
        EXPECT_EQ(bucket.bucketType, c.bucketType) << c.extra;
        EXPECT_EQ(bucket.progress, c.progress) << c.extra;
        EXPECT_EQ(bucket.timer, c.goal ? 0u : 4u) << c.extra;
        EXPECT_EQ(bucket.power, c.goal ? 2.0f : 3.0f) << c.extra;
        EXPECT_EQ(bucket.gravity, c.goal ? 0.0f : 2.0f) << c.extra;
        EXPECT_EQ(bucket.rotation, c.goal ? 0 : 5) << c.extra;
        EXPECT_EQ(bucket.autoRotate, !c.goal) << c.extra;
        EXPECT_EQ(bucket.cameraFollow, c.goal) << c.extra;
        EXPECT_EQ(bucket.motionOn, !c.goal) << c.extra;
        // kept as read either way
        EXPECT_EQ(bucket.position, brisk::Vec2(1.0f, 2.0f));
        EXPECT_EQ(bucket.camera, brisk::Vec2(3.0f, 4.0f));
        EXPECT_EQ(bucket.otherValue, 6);
        EXPECT_EQ(bucket.autoOrigin, 1.5f);
        EXPECT_EQ(bucket.autoSpeed, 2.5f);
        EXPECT_EQ(bucket.motionTimeFix, 0.5f);
    }
    // Type 100 in the text does not make a goal. With progress 50 the power stays at 3.0 instead
    // of being forced to 2.0.
    rapidjson::Document typed = parseJson(R"({"bucketType":100,"progress":50,"power":3.0})");
    ResourceBucket notGoal(typed);
    EXPECT_EQ(notGoal.bucketType, 100);
    EXPECT_EQ(notGoal.progress, 50u);
    EXPECT_EQ(notGoal.power, 3.0f);
}

// Each of the first four members has the wrong kind, so its default must survive. For cameraFollow
// that default is true, which means a JSON false cannot switch it off; only the integer 0 does.
TEST(ElementKindsTest, BucketMembersFollowTheirKinds) {
    rapidjson::Document doc = parseJson(R"({"cameraFollow":false,"power":2,"rotation":2.5,"timer":3.0,
        "gravity":0.5,"otherValue":-4,"motions":[{"name":"x"},{"name":"y"}]})");
    ResourceBucket bucket(doc);
    EXPECT_TRUE(bucket.cameraFollow);
    EXPECT_EQ(bucket.power, 1.0f);
    EXPECT_EQ(bucket.rotation, 0);
    EXPECT_EQ(bucket.timer, 0u);
    EXPECT_EQ(bucket.gravity, 0.5f);
    EXPECT_EQ(bucket.otherValue, -4);
    ASSERT_EQ(bucket.motions.size(), 2u);
    EXPECT_EQ(bucket.motions[1]->name, "y");
    // The timer is unsigned, so -1 wraps to 2^32 - 1 = 4294967295 and is also written that way,
    // not as -1. The rotation is signed and may be negative.
    rapidjson::Document negative = parseJson(R"({"timer":-1,"rotation":18})");
    ResourceBucket wrapped(negative);
    EXPECT_EQ(wrapped.timer, 4294967295u);
    EXPECT_EQ(wrapped.rotation, 18);
    EXPECT_NE(writtenForm(wrapped).find(R"("timer":4294967295)"), std::string::npos);
}

// One document feeds a food, a chest and a skill, so the keys they share must be read alike, while
// id concerns only the chest and type only the skill.
TEST(ElementKindsTest, PickupsReadTheirKeysByKind) {
    struct Case {
        const char* text;
        brisk::Vec2 position;
        bool motionOn;
        float motionTimeFix;
        std::int32_t chestId;
        std::int32_t skillType;
        std::size_t motions;
    };
    // The motionOn flag is on for any nonzero integer, so -3 counts, while true and 1.0 do not.
    // The id 2147483648 is one past the largest signed 32-bit value and falls back to -1. Segments
    // without a name share the empty name, so three of them leave one.
    const std::vector<Case> cases = {
        {R"({"motionOn":true,"motionTimeFix":2,"id":7.0,"type":"1"})", {}, false, 0.0f, -1, 0, 0},
        {R"({"motionOn":1,"motionTimeFix":2.0,"id":-5,"type":3})", {}, true, 2.0f, -5, 3, 0},
        {R"({"motionOn":-3,"motionTimeFix":2e0,"id":"7","position":[10,20]})", {}, true, 2.0f, -1, 0, 0},
        {R"({"motionOn":1.0,"id":2147483648,"position":{"x":10}})", {10, 0}, false, 0.0f, -1, 0, 0},
        {R"({"position":{"x":10,"y":20},"motions":[]})", {10, 20}, false, 0.0f, -1, 0, 0},
        {R"({"motions":{}})", {}, false, 0.0f, -1, 0, 0},
        {R"({"motions":[{"name":"a","motionTime":2.0},{"name":"a"}]})", {}, false, 0.0f, -1, 0, 1},
        {R"({"motions":[{},{},{"motionType":2}]})", {}, false, 0.0f, -1, 0, 1},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = parseJson(c.text);
        ResourceFood food(doc);
        ResourceChest chest(doc);
        ResourceSkill skill(doc);
        EXPECT_EQ(food.position, c.position) << c.text;
        EXPECT_EQ(chest.position, c.position) << c.text;
        EXPECT_EQ(skill.position, c.position) << c.text;
        EXPECT_EQ(food.motionOn, c.motionOn) << c.text;
        EXPECT_EQ(chest.motionOn, c.motionOn) << c.text;
        EXPECT_EQ(skill.motionOn, c.motionOn) << c.text;
        EXPECT_EQ(food.motionTimeFix, c.motionTimeFix) << c.text;
        EXPECT_EQ(chest.id, c.chestId) << c.text;
        EXPECT_EQ(skill.type, c.skillType) << c.text;
        EXPECT_EQ(food.motions.size(), c.motions) << c.text;
        EXPECT_EQ(chest.motions.size(), c.motions) << c.text;
    }
    // Only the earlier segment carries motionTime 2.0. Finding the default 1.0 therefore proves
    // that the survivor is the second one and that it took nothing over from the one it replaced.
    rapidjson::Document later = parseJson(R"({"motions":[{"name":"a","motionTime":2.0},{"name":"a"}]})");
    EXPECT_EQ(ResourceFood(later).motions[0]->motionTime, 1.0f);  // the later segment stayed
    rapidjson::Document third = parseJson(R"({"motions":[{},{},{"motionType":2}]})");
    EXPECT_EQ(ResourceSkill(third).motions[0]->motionType, 2);
}

// The three documents mix the keys of all three kinds, and each record picks out its own and
// ignores the rest. An empty text is a valid value and is kept, whereas a number leaves the
// default tag.
TEST(ElementKindsTest, CheckpointsGuidesAndWindsReadTheirKeysByKind) {
    rapidjson::Document a = parseJson(R"({"progress":50,"text":"","size":{"x":100},"force":{"y":-1}})");
    rapidjson::Document b = parseJson(R"({"progress":50.5,"text":12,"size":{},"force":{"x":0.5,"y":2}})");
    // The raw literal hands the escape to the JSON parser, which turns it into a zero character
    // inside the string. The guide's text ends there, giving "ab".
    rapidjson::Document c = parseJson(R"({"progress":"50","text":"ab\u0000c","size":[100,50]})");
    EXPECT_EQ(ResourceCheckPoint(a).progress, 50);
    EXPECT_EQ(ResourceCheckPoint(b).progress, 0);
    EXPECT_EQ(ResourceCheckPoint(c).progress, 0);
    EXPECT_EQ(ResourceGuide(a).text, "");
    EXPECT_EQ(ResourceGuide(b).text, "guide_tag_default");
    EXPECT_EQ(ResourceGuide(c).text, "ab");
    EXPECT_EQ(ResourceWind(a).size, brisk::Vec2(100.0f, 0.0f));
    // An empty object still counts as a vector and sets both components to 0. Only a value that is
    // not an object, such as the array in the third document, leaves the 720 by 480 default.
    EXPECT_EQ(ResourceWind(b).size, brisk::Vec2(0.0f, 0.0f));
    EXPECT_EQ(ResourceWind(c).size, brisk::Vec2(720.0f, 480.0f));
    EXPECT_EQ(ResourceWind(a).force, brisk::Vec2(0.0f, -1.0f));
    EXPECT_EQ(ResourceWind(b).force, brisk::Vec2(0.5f, 2.0f));
}

// The view is the bucket's own address under another type. It must only be stored and compared: a
// bucket that used or destroyed its view would be acting on a stack object of the wrong type.
TEST(ElementKindsTest, EditorViewsAreStoredButNeverOwned) {
    ResourceBucket bucket(std::string("b"));
    auto* view = reinterpret_cast<EditorBucketView*>(&bucket);
    bucket.setEditorView(view);
    EXPECT_EQ(bucket.editorView, view);
    ResourceWind wind(std::string("w"));
    EXPECT_EQ(wind.editorView, nullptr);
}

}  // namespace
