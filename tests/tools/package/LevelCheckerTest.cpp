/*
 * Checks the level validator, which takes a level as text or as a compressed file and returns a
 * list of faults, each with a file, an element and a message. Most cases take a tiny level that
 * passes and break one thing in it, so exactly one fault must come back. The names a level may
 * refer to are scanned from the built package, which therefore has to exist before these tests
 * run. Some tests pass in a reduced copy of the names or another package folder instead.
 */
#include "tools/package/LevelChecker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SecretCodec.h"
#include "level/LevelLimits.h"
#include "tests/src/support/LevelFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/package/PackageTestSupport.h"
#include "tools/package/PackageBuilder.h"

namespace {

using Fault = LevelChecker::Fault;

// A small level that passes: a start bucket, a goal, and `extra` spliced into the root object.
std::string level(const std::string& startBucket = "", const std::string& extra = "") {
    // Both arguments are pasted in as raw JSON, startBucket after the progress of the first bucket
    // and extra after the closing bracket of the list, so each must be empty or begin with a
    // comma. The ball starts at the start bucket's own position, which keeps the check for a start
    // outside every bucket quiet.
    return R"({"name": "t", "starting": {"x": 360.0, "y": 200.0},
      "buckets": [{"name": "start", "position": {"x": 360.0, "y": 200.0}, "progress": 0)" + startBucket + R"(},
                  {"name": "goal", "position": {"x": 360.0, "y": 900.0}, "progress": 100}])" +
           extra + "}";
}

class LevelCheckerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a
    // half-filled set of names.
    void SetUp() override { ASSERT_TRUE(names_.scan(packagetest::packageDir())); }

    // Makes a new checker for each call, so nothing read for one text carries over to the next.
    // "t.json" is only the label that comes back in the faults; no such file is opened.
    std::vector<Fault> check(const std::string& text, const PackageNames* names = nullptr,
                             const std::string& packageDir = packagetest::packageDir()) {
        LevelChecker checker(names != nullptr ? *names : names_, PackageBuilder::languages());
        return checker.checkText("t.json", text, packageDir);
    }

    // Tests that take a name away do so on a copy and leave this set whole.
    PackageNames names_;
};

TEST_F(LevelCheckerTest, TheFixtureLevelAndThePackagesLevelsPass) {
    EXPECT_TRUE(check(level()).empty());
    LevelChecker checker(names_, PackageBuilder::languages());
    int levels = 0;
    for (const std::string& file : names_.files) {
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        if (file.rfind("Data/Res/Level/", 0) != 0) continue;
        ++levels;
        for (const Fault& f : checker.checkFile(packagetest::packageDir() + "/" + file, packagetest::packageDir())) {
            // Records the fault and goes on, so one run lists the faults of all the package's
            // levels.
            ADD_FAILURE() << LevelChecker::describe(f);
        }
    }
    // Without this the test would pass on a package in which no file matched the prefix.
    EXPECT_GE(levels, 8);
}

TEST_F(LevelCheckerTest, ReportsEachFaultWithItsElement) {
    // A path of one segment, switched on. The %s is not for printf: withMotion puts the segment's
    // time there, so "0.0" leads to "motionTime": 0.0.
    const std::string motion = R"(, "motionOn": 1, "motions": [{"name": "a", "motionType": 1, "motionTime": %s}])";
    auto withMotion = [&](const std::string& body) {
        // Works on a copy, because replace changes the string in place and the template is needed
        // again for the next time value.
        std::string m = motion;
        return m.replace(m.find("%s"), 2, body);
    };
    // The first argument of level() breaks the start bucket, the second adds to the root object.
    // The border case uses both: with the top border at 800 the goal at y = 900 lies outside,
    // while the start bucket at 200 stays inside, so only the goal is reported.
    const struct {
        const char* what;
        // Cases that need other buckets spell out the whole level. In the checkpoint case the
        // checkpoint at (600, 500) has only the moving bucket at (600, 420) below it, as the two
        // that stand still are at x = 360. In the case of the bad start the ball is at (100, 100)
        // and the only bucket at (360, 60).
        std::string text;
        // The list's name with the index and the element's own name in quotes, followed by the
        // motion segment where one is to blame. It is empty when the fault concerns the level as a
        // whole.
        const char* element;
        // Only a part of the message, so the wording around it may change without breaking the
        // case.
        const char* message;
    } cases[] = {
        {"unknown key", level(R"(, "bucktType": 1)"), "buckets[0] 'start'", "unknown key 'bucktType'"},
        {"integer for a float", level(R"(, "power": 2)"), "buckets[0] 'start'", "'power' must be a number written with a fraction"},
        {"float for an integer", level(R"(, "rotation": 2.5)"), "buckets[0] 'start'", "'rotation' must be an integer"},
        {"boolean flag", level(R"(, "cameraFollow": false)"), "buckets[0] 'start'", "'cameraFollow' must be an integer flag"},
        {"countdown above 9", level(R"(, "timer": 12)"), "buckets[0] 'start'", "timer 12 lies outside 0 to 9"},
        {"negative countdown", level(R"(, "timer": -1)"), "buckets[0] 'start'", "timer -1 lies outside 0 to 9"},
        {"zero motion time", level(withMotion("0.0")), "buckets[0] 'start' motions[0] 'a'", "motionTime must be above 0"},
        {"negative motion time", level(withMotion("-1.5")), "buckets[0] 'start' motions[0] 'a'", "motionTime must be above 0"},
        {"unknown motion type", level(R"(, "motions": [{"name": "a", "motionType": 5}])"),
         "buckets[0] 'start' motions[0] 'a'", "motionType 5 is none of"},
        {"path switched on without segments", level(R"(, "motionOn": 1)"), "buckets[0] 'start'", "motionOn is set but no segment"},
        {"unknown bucket kind", level(R"(, "bucketType": 9)"), "buckets[0] 'start'", "bucketType 9 is no bucket kind"},
        {"no goal", R"({"buckets": [{"name": "a", "position": {"x": 1.0, "y": 1.0}}]})", "", "no goal bucket"},
        {"repeated element name", level("", R"(, "foods": [{"name": "f", "position": {"x": 1.0, "y": 1.0}},
                                                           {"name": "f", "position": {"x": 2.0, "y": 1.0}}])"),
         "foods[1] 'f'", "name 'f' is used twice"},
        {"repeated key", level(R"(, "timer": 1, "timer": 2)"), "buckets[0] 'start'", "key 'timer' appears twice"},
        {"unknown monster", level("", R"(, "monsters": [{"name": "m", "monsterType": 9, "position": {"x": 1.0, "y": 1.0}}])"),
         "monsters[0] 'm'", "monsterType 9 has no body"},
        {"unknown wind frames", level("", R"(, "windSkin": 7, "winds": [{"name": "w", "position": {"x": 0.0, "y": 0.0}}])"),
         "", "no frame 'wind/7/0.png'"},
        {"no scene atlas", level("", R"(, "scene": 12)"), "", "the package has no Texture/Scene/12/cache.plist"},
        {"missing guide text", level("", R"(, "guides": [{"name": "g", "position": {"x": 1.0, "y": 1.0}, "text": "nope"}])"),
         "guides[0] 'g'", "text 'nope' is missing for language 'eng'"},
        {"checkpoint progress", level("", R"(, "checkpoints": [{"name": "c", "position": {"x": 360.0, "y": 300.0}}])"),
         "checkpoints[0] 'c'", "between 1 and 99"},
        {"repeated chest id", level("", R"(, "chests": [{"name": "a", "id": 4, "position": {"x": 1.0, "y": 1.0}},
                                                        {"name": "b", "id": 4, "position": {"x": 2.0, "y": 1.0}}])"),
         "chests[1] 'b'", "chest id 4 is used twice"},
        {"skill without effect", level("", R"(, "skills": [{"name": "s", "type": 3, "position": {"x": 1.0, "y": 1.0}}])"),
         "skills[0] 's'", "skill type 3 has no effect"},
        {"outside the borders", level(R"(, "camera": {"x": 0.0, "y": 0.0})", R"(, "borderT": 800)"), "buckets[1] 'goal'",
         "outside the level's borders"},
        {"colour out of range", level("", R"(, "sceneColor": {"r": 300, "g": 0, "b": 0})"), "", "'sceneColor.r' must be an integer from 0 to 255"},
        {"point part missing", level(R"(, "camera": {"x": 1.0})"), "buckets[0] 'start'", "'camera' needs both x and y"},
        {"start outside every bucket",
         R"({"starting": {"x": 100.0, "y": 100.0}, "buckets": [{"name": "goal", "position": {"x": 360.0, "y": 60.0}, "progress": 100}]})",
         "", "the ball starts outside every bucket"},
        {"checkpoint above a moving bucket only",
         R"({"starting": {"x": 360.0, "y": 200.0}, "buckets": [
             {"name": "start", "position": {"x": 360.0, "y": 200.0}},
             {"name": "m", "position": {"x": 600.0, "y": 420.0}, "motionOn": 1,
              "motions": [{"name": "a", "motionType": 1, "motionTime": 2.0, "motionSpeed": 50.0}]},
             {"name": "goal", "position": {"x": 360.0, "y": 900.0}, "progress": 100}],
           "checkpoints": [{"name": "c", "progress": 50, "position": {"x": 600.0, "y": 500.0}}]})",
         "checkpoints[0] 'c'", "falls past every bucket that stands still"},
        {"not JSON", "{\"buckets\": [", "", "is not JSON"},
        {"not an object", "[1]", "", "the root must be a JSON object"},
    };
    for (const auto& c : cases) {
        // One mistake must not set off others: text that is not JSON, for instance, may not be
        // reported as lacking a goal as well.
        const std::vector<Fault> faults = check(c.text);
        // The failure text shows up to two faults and has to handle the empty list itself, since
        // faults[0] does not exist then.
        ASSERT_EQ(faults.size(), 1u) << c.what << ":\n"
                                     << (faults.empty() ? std::string("no fault") : LevelChecker::describe(faults[0]) +
                                                                                         (faults.size() > 1 ? "\n" + LevelChecker::describe(faults[1]) : ""));
        EXPECT_EQ(faults[0].file, "t.json") << c.what;
        EXPECT_EQ(faults[0].element, c.element) << c.what;
        EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << c.what << ": " << faults[0].message;
    }
}

TEST_F(LevelCheckerTest, NamesThePackageDoesNotHold) {
    const std::string monster = R"(, "monsters": [{"name": "m", "monsterType": 2, "position": {"x": 1.0, "y": 1.0}}])";
    const std::string chest = R"(, "chests": [{"name": "c", "id": 1, "position": {"x": 1.0, "y": 1.0}}])";
    // Each removed entry is a kind, a space and a name, and the level beside it needs just that
    // name: monster type 2 its animation, a chest its collision sound, and bucket type 3 one of
    // its frames.
    const struct {
        const char* removed;
        std::string text;
        const char* message;
    } cases[] = {
        {"animation monster_2", level("", monster), "no animation 'monster_2'"},
        {"sound chest_collision", level("", chest), "no sound 'chest_collision'"},
        {"frame bucket/3/7.png", level(R"(, "bucketType": 3)"), "no frame 'bucket/3/7.png'"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so only one name is missing at a time.
        PackageNames names = names_;
        const std::string removed = c.removed;
        // Splits at the first space, so "frame bucket/3/7.png" becomes "frame" and
        // "bucket/3/7.png". A kind other than animation or sound is looked up among the frames.
        const std::string kind = removed.substr(0, removed.find(' '));
        const std::string name = removed.substr(removed.find(' ') + 1);
        (kind == "animation" ? names.animations : kind == "sound" ? names.sounds : names.frames).erase(name);
        const std::vector<Fault> faults = check(c.text, &names);
        // This also shows that the package held the name to begin with: had erase found nothing,
        // the level would pass with no fault.
        ASSERT_EQ(faults.size(), 1u) << c.removed;
        EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << faults[0].message;
    }
}

TEST_F(LevelCheckerTest, BodyPolygonsMustBeConvexAndSmall) {
    // Holds nothing but the outline of monster type 5. The names still come from the built
    // package, so the monster itself is known and only its outline is at fault.
    testsupport::TempFolder package;
    const std::string monster = R"(, "monsters": [{"name": "m", "monsterType": 5, "position": {"x": 1.0, "y": 1.0}}])";
    // Wraps the points as the one polygon of a property list, so each case differs only in its
    // corners.
    auto plist = [](const std::string& points) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>polygons</key><array><array>" +
               points + "</array></array></dict></plist>\n";
    };
    auto pts = [](std::initializer_list<const char*> list) {
        std::string out;
        for (const char* p : list) out += std::string("<string>") + p + "</string>";
        return out;
    };
    // In the dent, {50,20} lies inside the square of the other four corners, so the outline turns
    // inwards there. The nine points go evenly round a circle of radius 100 and are convex, which
    // leaves their number as the only mistake; Box2D takes 8 by default. Three points on a line
    // enclose no area and count as not convex.
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"a dent", plist(pts({"{0,0}", "{100,0}", "{50,20}", "{100,100}", "{0,100}"})), "not convex"},
        {"nine points", plist(pts({"{100,0}", "{77,64}", "{17,98}", "{-50,87}", "{-94,34}", "{-94,-34}", "{-50,-87}", "{17,-98}", "{77,-64}"})),
         "over 8 points"},
        {"a line", plist(pts({"{0,0}", "{50,0}", "{100,0}"})), "not convex"},
        {"two points", plist(pts({"{0,0}", "{50,0}"})), "fewer than 3 points"},
        {"no polygons", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", "holds no \"polygons\" array"},
    };
    // Each round overwrites the same file, and check makes a new checker, so the new outline is
    // the one that gets read.
    for (const auto& c : cases) {
        package.write("Physics/Polygon/monster_5.plist", c.file);
        PackageNames names = names_;
        const std::vector<Fault> faults = check(level("", monster), &names, package.path());
        // An outline may break more than one rule, so further faults are allowed and only the
        // first is compared.
        ASSERT_GE(faults.size(), 1u) << c.what;
        EXPECT_EQ(faults[0].element, "monsters[0] 'm'") << c.what;
        EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << c.what << ": " << faults[0].message;
    }
}

TEST_F(LevelCheckerTest, ALevelBeyondTheReadersLimitsIsOneFaultNamingTheLimit) {
    // 300 foods fit within the text limit and fail on their number. 100000 foods break both
    // limits, and the fault must name the text size, which shows that the length is judged before
    // the elements are counted.
    const std::pair<std::string, const char*> cases[] = {
        {testsupport::levelWithElements({{"foods", 300}}), "300 foods, beyond the limit of 256 elements of a kind"},
        {testsupport::levelWithElements({{"foods", 100000}}), "bytes of text, beyond the limit of 1048576"},
    };
    for (const auto& [text, limit] : cases) {
        const std::vector<Fault> faults = check(text);
        // Once the level is refused as a whole, no faults about its elements may be added.
        ASSERT_EQ(faults.size(), 1u) << limit;
        EXPECT_EQ(faults[0].file, "t.json");
        // The message must begin with this phrase, hence the comparison with position 0; the limit
        // itself may stand anywhere after it.
        EXPECT_EQ(faults[0].message.rfind("the game refuses this level: ", 0), 0u) << faults[0].message;
        EXPECT_NE(faults[0].message.find(limit), std::string::npos) << faults[0].message;
    }
}

TEST_F(LevelCheckerTest, FilesAreReadInTheCompressedEncoding) {
    testsupport::TempFolder folder;
    LevelChecker checker(names_, PackageBuilder::languages());
    // The content is a level that passes as text, so the fault can only come from its not being
    // compressed.
    const std::string plain = folder.write("plain.res", level());
    const std::vector<Fault> faults = checker.checkFile(plain, packagetest::packageDir());
    ASSERT_EQ(faults.size(), 1u);
    // Here the fault carries the full path that was passed in, not a short label.
    EXPECT_EQ(faults[0].file, plain);
    EXPECT_NE(faults[0].message.find("does not inflate"), std::string::npos);

    std::vector<std::uint8_t> packed;
    // A timer of 10 is one above the highest allowed value. Finding that fault shows that the file
    // was unpacked and then checked like plain text.
    ASSERT_TRUE(SecretCodec::compress(level(R"(, "timer": 10)"), packed));
    // Built from a range of bytes, so zero bytes in the compressed data do not cut the string
    // short.
    const std::string file = folder.write("packed.res", std::string(packed.begin(), packed.end()));
    const std::vector<Fault> packedFaults = checker.checkFile(file, packagetest::packageDir());
    ASSERT_EQ(packedFaults.size(), 1u);
    // The description joins file, element and message with a colon and a space between them.
    EXPECT_EQ(LevelChecker::describe(packedFaults[0]), file + ": buckets[0] 'start': timer 10 lies outside 0 to 9");
}

}  // namespace
