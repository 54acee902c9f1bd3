/*
 * Checks how a level document is found, decoded and accepted, and how lists of elements treat
 * equal names. loadJson looks for the packed file first and the plain one second, then refuses
 * text that does not parse, has no usable root or goes beyond the level limits. A document may
 * also be read ahead on a worker thread, and the next loadJson either takes it or drops it. The
 * list tests need no files and count live objects to find leaks.
 */
#include "level/ResourceUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/WorkerQueue.h"
#include "level/LevelLimits.h"
#include "level/ResourceFood.h"
#include "level/ResourceLevel.h"
#include "level/ResourceVector.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/JsonText.h"
#include "tests/src/support/LevelFiles.h"

using testsupport::parseJson;
using testsupport::writePackedLevel;

namespace {

class LevelLoadTest : public testsupport::GameDataRoot {
protected:
    // Loads the level `name` and gives its "name" member ("" when loading failed).
    std::string loadedName(const std::string& name, bool* loaded = nullptr) {
        rapidjson::Document document;
        const bool ok = ResourceUnit::loadJson(document, ResourceLevel::resourceType, name);
        if (loaded) *loaded = ok;
        if (!ok) return "";
        // RapidJSON asserts when the member is absent or not a string, so any text that is
        // expected to load through this helper must carry a string name.
        return document["name"].GetString();
    }
};

// The form of the file weighs more than its place: a .res in the package beats a .json in the data
// root. Between two .res files the data root wins, so a level saved there replaces the one shipped
// in the package.
TEST_F(LevelLoadTest, ThePackedFileWinsOverThePlainOneWhereverEachLies) {
    writePackedLevel(package_.path(), "Level/", "both", ".res", R"({"name":"package res"})");
    writePackedLevel(package_.path(), "Level/", "both", ".json", R"({"name":"package json"})");
    EXPECT_EQ(loadedName("both"), "package res");

    writePackedLevel(package_.path(), "Level/", "mixed", ".res", R"({"name":"package res"})");
    writePackedLevel(dataRoot(), "Level/", "mixed", ".json", R"({"name":"data root json"})");
    EXPECT_EQ(loadedName("mixed"), "package res");

    writePackedLevel(package_.path(), "Level/", "override", ".res", R"({"name":"package res"})");
    writePackedLevel(dataRoot(), "Level/", "override", ".res", R"({"name":"data root res"})");
    EXPECT_EQ(loadedName("override"), "data root res");

    // The .json is tried only when no .res exists. It has to be packed like the other one, as the
    // plain text file in the next test shows.
    writePackedLevel(package_.path(), "Level/", "only_json", ".json", R"({"name":"packed json"})");
    EXPECT_EQ(loadedName("only_json"), "packed json");
}

TEST_F(LevelLoadTest, FilesThatDoNotDecodeOrHoldNoUsableRootFail) {
    // Written directly and not through writePackedLevel, so the file is found but does not decode.
    // Its row in the table has no text for that reason.
    package_.write("Data/Res/Level/plain.json", R"({"name":"plain text is not the level form"})");
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        bool loads;
    };
    // The text is 300000 bytes long, well under the limit of 1048576, so its length is not what
    // gets it refused. Nesting this deep can exhaust the stack of a recursive parser; the load has
    // to fail in an orderly way instead of crashing.
    const std::string deep = std::string(150000, '[') + std::string(150000, ']');
    // White space around the root is fine, but a second value or a comment after it is not. An
    // empty object is valid JSON and still fails, because it gives the level nothing to work with.
    const std::vector<Case> cases = {
        {"plain", nullptr, false},           {"missing", nullptr, false},
        {"deep", deep.c_str(), false},
        {"empty_object", "{}", false},       {"only_name", R"({"name":"only_name"})", true},
        {"array", "[1]", false},             {"trailing", R"({"name":"x"} {})", false},
        {"comment", R"({"name":"x"} // no)", false}, {"empty", "", false},
        {"spaced", " \n{\"name\":\"spaced\"}\t ", true},
    };
    for (const Case& c : cases) {
        if (c.text) writePackedLevel(package_.path(), "Level/", c.name, ".res", c.text);
        bool loaded = false;
        loadedName(c.name, &loaded);
        EXPECT_EQ(loaded, c.loads) << c.name;
    }
    // These three fail at different stages: no file, a file that does not decode, and text that
    // does not parse. In each case the caller's document must still be null, not half filled.
    for (const char* untouched : {"missing", "plain", "trailing"}) {
        rapidjson::Document document;
        EXPECT_FALSE(ResourceUnit::loadJson(document, ResourceLevel::resourceType, untouched));
        EXPECT_TRUE(document.IsNull()) << untouched << ": a failed read or parse leaves the document as it was";
    }
}

TEST_F(LevelLoadTest, ALevelBeyondTheLimitsIsRefusedWithALogLineNamingTheFileAndTheLimit) {
    const std::size_t perKind = LevelLimits::kMaxElementsPerKind;
    struct Case {
        const char* name;
        std::string text;
        const char* limit;  // in the log line; nullptr: the level loads
    };
    using testsupport::levelWithElements;
    // levelWithElements adds a start and a goal bucket to whatever is asked for. So 255 buckets
    // become 257, one past 256, and four full kinds make 4 * 256 + 2 = 1026 elements, although no
    // single kind is over its limit. In the last row the name alone has as many bytes as a
    // document may have, so the surrounding JSON pushes it over.
    const std::vector<Case> cases = {
        {"foods_at_limit", levelWithElements({{"foods", perKind}}), nullptr},
        {"foods_past", levelWithElements({{"foods", perKind + 1}}), "257 foods, beyond the limit of 256"},
        {"buckets_past", levelWithElements({{"buckets", perKind - 1}}), "257 buckets"},
        // Four kinds at their limit each, and the start and goal buckets: past the limit in all.
        {"crowded", levelWithElements({{"foods", perKind}, {"monsters", perKind}, {"winds", perKind}, {"skills", perKind}}),
         "1026 elements, beyond the limit of 1024"},
        {"long", R"({"name": ")" + std::string(LevelLimits::kMaxDocumentBytes, 'x') + R"("})", "beyond the limit of 1048576"},
    };
    for (const Case& c : cases) {
        writePackedLevel(package_.path(), "Level/", c.name, ".res", c.text);
        // Created anew for each case, so a line logged for an earlier level cannot satisfy the
        // checks of this one.
        brisk::LogCapture log;
        rapidjson::Document document;
        EXPECT_EQ(ResourceUnit::loadJson(document, ResourceLevel::resourceType, c.name), c.limit == nullptr) << c.name;
        if (c.limit == nullptr) continue;
        EXPECT_TRUE(document.IsNull()) << c.name;
        EXPECT_TRUE(log.contains(std::string("Level/") + c.name + ".res")) << log.text();
        EXPECT_TRUE(log.contains(c.limit)) << log.text();
    }
}

// Among repeated keys of one object the first counts, the reverse of lists, where the later
// element of a name wins. A name that is not a string is treated as empty.
TEST(ResourceUnitTest, TheNameIsTheFirstStringMember) {
    rapidjson::Document first = parseJson(R"({"name":"a","name":"b"})");
    EXPECT_EQ(ResourceUnit(first).name, "a");
    rapidjson::Document number = parseJson(R"({"name":12})");
    EXPECT_EQ(ResourceUnit(number).name, "");
    EXPECT_EQ(ResourceUnit(std::string("given")).name, "given");
    EXPECT_STREQ(ResourceUnit(first).getResourceType(), "Default/");
}

std::vector<std::string> listNames(const ResourceVector<ResourceFood>& list) {
    std::vector<std::string> names;
    for (const ResourceFood* food : list) names.push_back(food->name);
    return names;
}

// The fourth case shows the rule at work: p1 q2, then p3 gives q2 p3, r4 is added, p5 gives q2 r4
// p5, and q6 gives r4 p5 q6. Names are compared exactly, so case and a trailing space make them
// different. Entries that are not objects are skipped, and a value that is not an array gives an
// empty list.
TEST(ResourceVectorTest, ALaterElementOfTheSameNameReplacesTheEarlierAndMovesToTheEnd) {
    struct Case {
        const char* array;
        std::vector<std::string> names;
        std::vector<float> xs;  // the position x of each element left, to tell equal names apart
    };
    const std::vector<Case> cases = {
        {R"([{"name":"p","position":{"x":1}},{"name":"q","position":{"x":2}},{"name":"p","position":{"x":3}}])",
         {"q", "p"}, {2, 3}},
        {R"([{"position":{"x":1}},{"position":{"x":2}},{"position":{"x":3}}])", {""}, {3}},
        {R"([{"name":"n","position":{"x":1}},{"position":{"x":2}},{"name":"n","position":{"x":3}}])",
         {"", "n"}, {2, 3}},
        {R"([{"name":"p","position":{"x":1}},{"name":"q","position":{"x":2}},{"name":"p","position":{"x":3}},)"
         R"({"name":"r","position":{"x":4}},{"name":"p","position":{"x":5}},{"name":"q","position":{"x":6}}])",
         {"r", "p", "q"}, {4, 5, 6}},
        {R"([{"name":"P"},{"name":"p"},{"name":"p "}])", {"P", "p", "p "}, {0, 0, 0}},
        // Long enough for the list to index its names rather than compare them one by one.
        {R"([{"name":"p","position":{"x":1}},{"name":"q","position":{"x":2}},{"name":"r","position":{"x":3}},)"
         R"({"name":"s","position":{"x":4}},{"name":"t","position":{"x":5}},{"name":"u","position":{"x":6}},)"
         R"({"name":"v","position":{"x":7}},{"name":"w","position":{"x":8}},{"name":"p","position":{"x":9}},)"
         R"({"position":{"x":10}},{"name":"q","position":{"x":11}},{"position":{"x":12}}])",
         {"r", "s", "t", "u", "v", "w", "p", "q", ""}, {3, 4, 5, 6, 7, 8, 9, 11, 12}},
        {R"([1,"x",null,[],{"name":"kept"}])", {"kept"}, {0}},
        {"[]", {}, {}},
        {"{}", {}, {}},
        {"\"list\"", {}, {}},
    };
    // Each list in the loop is destroyed before the final count. An element that was replaced but
    // not released, or released twice, therefore shows up as a difference.
    const std::int64_t liveBefore = brisk::Counted::liveObjects();
    for (const Case& c : cases) {
        rapidjson::Document doc = parseJson(std::string("{\"foods\":") + c.array + "}");
        ResourceVector<ResourceFood> list;
        list.read(JsonMembers::find(doc, "foods"));
        EXPECT_EQ(listNames(list), c.names) << c.array;
        // Bounded by both sizes, so a list that came out too short fails on its names above and is
        // not read past its end.
        for (std::size_t i = 0; i < c.xs.size() && i < list.size(); ++i) EXPECT_EQ(list[i]->position.x, c.xs[i]);
    }
    EXPECT_EQ(brisk::Counted::liveObjects(), liveBefore) << "a replaced or listed element leaked";
}

// A second read adds to the list instead of clearing it, with the same replacement rule. From a b
// c, reading b d gives a c b d, and appending a new a gives c b d a.
TEST(ResourceVectorTest, LaterReadsAndAppendsReplaceElementsAlreadyListed) {
    const std::int64_t liveBefore = brisk::Counted::liveObjects();
    {
        ResourceVector<ResourceFood> list;
        rapidjson::Document first = parseJson(R"({"foods":[{"name":"a"},{"name":"b"},{"name":"c"}]})");
        list.read(JsonMembers::find(first, "foods"));
        rapidjson::Document second = parseJson(R"({"foods":[{"name":"b","position":{"x":7}},{"name":"d"}]})");
        list.read(JsonMembers::find(second, "foods"));
        EXPECT_EQ(listNames(list), (std::vector<std::string>{"a", "c", "b", "d"}));
        EXPECT_EQ(list[2]->position.x, 7);
        rapidjson::Document one = parseJson(R"({"name":"a","position":{"x":9}})");
        // The list takes over the reference that new created. The test does not release the food,
        // and the count after the block shows that nothing is left over.
        list.append(new ResourceFood(one));
        EXPECT_EQ(listNames(list), (std::vector<std::string>{"c", "b", "d", "a"}));
        EXPECT_EQ(list[3]->position.x, 9);
    }
    EXPECT_EQ(brisk::Counted::liveObjects(), liveBefore);
}

}  // namespace

namespace {

// A level document read on a worker thread while the screen fades: the next loadJson of that level takes
// it, once; any other level's loadJson drops it. Runs under ThreadSanitizer too.
class LevelReadAhead : public LevelLoadTest {};

TEST_F(LevelReadAhead, TheNextLoadOfThatLevelTakesTheDocumentReadAheadOnce) {
    writePackedLevel(package_.path(), "Level/", "ahead", ".res", R"({"name":"read ahead"})");
    const std::string file = package_.path() + "Data/Res/Level/ahead.res";
    ResourceUnit::loadJsonAhead(ResourceLevel::resourceType, "ahead");
    // The worker must have finished reading before the file is removed, or the read ahead itself
    // could find nothing.
    brisk::WorkerQueue::shared().waitIdle();
    // Gone from disk: only what was read ahead can still give the level.
    ASSERT_TRUE(std::filesystem::remove(file));
    EXPECT_EQ(loadedName("ahead"), "read ahead");
    // Starts as true, so the check below holds only if the load really reported a failure.
    bool loaded = true;
    EXPECT_EQ(loadedName("ahead", &loaded), "");
    EXPECT_FALSE(loaded) << "taken once; the second load reads the (missing) file";
}

TEST_F(LevelReadAhead, AnotherLevelsLoadDropsItAndFailuresStayFailures) {
    writePackedLevel(package_.path(), "Level/", "first", ".res", R"({"name":"first"})");
    writePackedLevel(package_.path(), "Level/", "second", ".res", R"({"name":"second v1"})");
    ResourceUnit::loadJsonAhead(ResourceLevel::resourceType, "second");
    // This load runs while the worker may still be reading the second level, so dropping has to
    // work for an unfinished read as well as for a finished one.
    EXPECT_EQ(loadedName("first"), "first");
    // Waiting here keeps the worker from reading the file while it is being rewritten. It also
    // lets the dropped read complete, so a result that was wrongly kept would appear as v1 below.
    brisk::WorkerQueue::shared().waitIdle();
    writePackedLevel(package_.path(), "Level/", "second", ".res", R"({"name":"second v2"})");
    EXPECT_EQ(loadedName("second"), "second v2") << "the read ahead was dropped by the other level's load";

    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
    };
    // There is no wait between the two calls, so loadJson may meet the read either pending or
    // done. Both ways, a missing file, cut-off JSON and an empty object must fail just as they do
    // without reading ahead.
    for (const Case& c : {Case{"absent", nullptr}, Case{"broken", "{\"name\":"}, Case{"hollow", "{}"}}) {
        if (c.text) writePackedLevel(package_.path(), "Level/", c.name, ".res", c.text);
        ResourceUnit::loadJsonAhead(ResourceLevel::resourceType, c.name);
        bool loaded = true;
        loadedName(c.name, &loaded);
        EXPECT_FALSE(loaded) << c.name;
    }
}

}  // namespace
