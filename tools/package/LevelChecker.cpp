/*
 * Checks one level's JSON against what the game can read and what the package contains, and
 * collects the faults as text with the element they belong to. checkFile decodes the bytes and
 * hands them to checkText, which applies the size limit, parses, applies the element limits and
 * then walks the document with a Run. In a Run, an object's keys and JSON types are matched
 * against a table first, because the checks behind it read values by type without testing again.
 * Elements are visited before the whole-level questions (a bucket, a goal, a reachable restart),
 * since those use counts and places gathered on the way. The level loader is tried last, and only
 * if no fault was found.
 */
#include "tools/package/LevelChecker.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/GameIOTools.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"
#include "level/LevelLimits.h"
#include "level/ResourceBucket.h"
#include "level/ResourceUnit.h"
#include "world/BucketKinds.h"

namespace {

// The member kinds of the level reader; each accepts exactly one kind of JSON value.
enum class Kind { Integer, Flag, Float, Point, Colour, Text, List };

// The texts complete the sentence "'key' must be ...", so a new kind needs a phrase that fits
// there.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Integer: return "an integer";
        case Kind::Flag: return "an integer flag (0 or 1)";
        case Kind::Float: return "a number written with a fraction (like 1.0)";
        case Kind::Point: return "an object {\"x\", \"y\"}";
        case Kind::Colour: return "an object {\"r\", \"g\", \"b\"}";
        case Kind::Text: return "a string";
        case Kind::List: return "an array";
    }
    // Reached only by a value outside the enumeration; the return gives the function a result on
    // that path too.
    return "?";
}

using KeyTable = std::map<std::string, Kind>;

// The tables list what is allowed, not what is required: an absent key is no fault here, and the
// checks that need one ask for it themselves. A key missing from its table is reported as unknown,
// so a key added to the level format must be added here as well.
const KeyTable kMotionKeys = {
    {"name", Kind::Text},          {"autoRotate", Kind::Flag},  {"rotateOrigin", Kind::Float},
    {"rotateSpeed", Kind::Float},  {"motionType", Kind::Integer}, {"speedType", Kind::Integer},
    {"motionTime", Kind::Float},   {"motionOrigin", Kind::Point}, {"motionAngle", Kind::Float},
    {"motionSpeed", Kind::Float},  {"motionRadius", Kind::Float},
};
// Here rotation is an Integer, while the monsters' rotation is a Float: 90 passes for a bucket and
// is refused for a monster, which needs 90.0.
const KeyTable kBucketKeys = {
    {"name", Kind::Text},        {"motions", Kind::List},      {"bucketType", Kind::Integer}, {"timer", Kind::Integer},
    {"progress", Kind::Integer}, {"position", Kind::Point},    {"camera", Kind::Point},     {"cameraFollow", Kind::Flag},
    {"rotation", Kind::Integer}, {"autoRotate", Kind::Flag},   {"autoOrigin", Kind::Float}, {"autoSpeed", Kind::Float},
    {"power", Kind::Float},      {"gravity", Kind::Float},     {"motionOn", Kind::Flag},    {"motionTimeFix", Kind::Float},
    {"otherValue", Kind::Integer},
};
const KeyTable kMonsterKeys = {
    {"name", Kind::Text},          {"motions", Kind::List},   {"monsterType", Kind::Integer}, {"position", Kind::Point},
    {"motionOn", Kind::Flag},      {"motionTimeFix", Kind::Float}, {"autoRotate", Kind::Flag}, {"rotation", Kind::Float},
    {"autoOrigin", Kind::Float},   {"autoSpeed", Kind::Float}, {"flipX", Kind::Flag},          {"flipY", Kind::Flag},
};
const KeyTable kFoodKeys = {
    {"name", Kind::Text}, {"motions", Kind::List}, {"position", Kind::Point}, {"motionOn", Kind::Flag},
    {"motionTimeFix", Kind::Float},
};
const KeyTable kChestKeys = {
    {"name", Kind::Text},       {"motions", Kind::List},        {"position", Kind::Point},
    {"motionOn", Kind::Flag},   {"motionTimeFix", Kind::Float}, {"id", Kind::Integer},
};
const KeyTable kSkillKeys = {
    {"name", Kind::Text},       {"motions", Kind::List},        {"type", Kind::Integer},
    {"position", Kind::Point},  {"motionOn", Kind::Flag},       {"motionTimeFix", Kind::Float},
};
const KeyTable kCheckPointKeys = {{"name", Kind::Text}, {"progress", Kind::Integer}, {"position", Kind::Point}};
const KeyTable kGuideKeys = {{"name", Kind::Text}, {"position", Kind::Point}, {"text", Kind::Text}};
const KeyTable kWindKeys = {{"name", Kind::Text}, {"position", Kind::Point}, {"size", Kind::Point}, {"force", Kind::Point}};
// The list names must match those passed to elements() in Run::level. Being typed as List here is
// what lets elements() and the wind check treat them as arrays without asking.
const KeyTable kLevelKeys = {
    {"name", Kind::Text},          {"buckets", Kind::List},     {"monsters", Kind::List},   {"foods", Kind::List},
    {"winds", Kind::List},         {"checkpoints", Kind::List}, {"guides", Kind::List},     {"skills", Kind::List},
    {"chests", Kind::List},        {"starting", Kind::Point},   {"finishing", Kind::Point}, {"scene", Kind::Integer},
    {"windSkin", Kind::Integer},   {"sceneAncher", Kind::Point}, {"sceneMoved", Kind::Point}, {"sceneColor", Kind::Colour},
    {"cloud", Kind::Integer},      {"cloudSpeed", Kind::Point}, {"cloudColor", Kind::Colour}, {"borderL", Kind::Integer},
    {"borderR", Kind::Integer},    {"borderB", Kind::Integer},  {"borderT", Kind::Integer},
};

// Converted to int so it compares directly with the integer progress of the elements. A bucket at
// this value counts as a goal, and a checkpoint has to stay below it.
constexpr int kGoalProgress = static_cast<int>(ResourceBucket::kGoalProgress);

// The "bucketType" numbers of the bucket kinds, as a reader of a fault wants them: "0, 1, ..., 100".
std::string kindNumbers() {
    std::string numbers;
    // The empty test keeps the separator off the front, so kinds 0, 1 and 100 give "0, 1, 100".
    for (const BucketKind& kind : BucketKinds::all()) numbers += (numbers.empty() ? "" : ", ") + std::to_string(kind.type);
    return numbers;
}
// A ball (radius 45 points) touches a bucket's sensor (radius 25) within this distance of its centre.
constexpr double kCatchReach = 70.0;

// Doubles in level coordinates, with y growing upwards (borderB lies below borderT). The zero
// defaults matter: an absent position or part is read as 0.
struct Point {
    double x = 0, y = 0;
};

// One check run over one file.
class Run {
public:
    // Keeps references to its arguments, so a Run must not outlive the call that makes it.
    // Counters and sets start empty and are never reset, so each file needs a new Run.
    Run(const std::string& file, const PackageNames& names, const std::vector<std::string>& languages,
        const std::string& packageDir, std::vector<LevelChecker::Fault>& faults)
        : file_(file), names_(names), languages_(languages), packageDir_(packageDir), faults_(faults) {}

    // Checks the root, then the elements, then the level as a whole. The order is fixed by the
    // data: borders must be known before a position is judged, and the bucket and checkpoint lists
    // must be filled before restarts are.
    void level(const rapidjson::Value& root) {
        if (!root.IsObject() || root.MemberCount() == 0) {
            fault("", "the root must be a JSON object with at least one member (the game refuses anything else)");
            return;
        }
        // A mistyped root key ends the run here, because the GetInt calls and array reads below
        // would trip on a wrong type. Unknown or repeated keys are reported but do not stop it.
        if (!keys(root, kLevelKeys, "")) return;
        // Each border has its own default, so giving one alone can still clash: borderL 1200
        // without borderR is compared with 1000 and faulted.
        int borders[4] = {-1000, 1000, -1000, 1000};
        const char* borderKeys[4] = {"borderL", "borderR", "borderB", "borderT"};
        for (int i = 0; i < 4; ++i) {
            if (root.HasMember(borderKeys[i])) borders[i] = root[borderKeys[i]].GetInt();
        }
        if (borders[0] >= borders[1]) fault("", "borderL must lie left of borderR");
        if (borders[2] >= borders[3]) fault("", "borderB must lie below borderT");
        // Stored even when the pair is the wrong way round. With borderL above borderR no point
        // can be inside, so outside-the-borders faults then follow for the start and the placed
        // elements.
        borderL_ = borders[0], borderR_ = borders[1], borderB_ = borders[2], borderT_ = borders[3];

        // Without a "starting" key the start is (0, 0), which is still tested: borders from 100 to
        // 900 across would put it outside.
        Point start = point(root, "starting");
        if (!inside(start)) fault("", "the starting point lies outside the borders");
        if (root.HasMember("scene")) scene_ = root["scene"].GetInt();
        const std::string sceneAtlas = "Texture/Scene/" + std::to_string(scene_) + "/cache.plist";
        if (!names_.hasFile(sceneAtlas)) fault("", "scene " + std::to_string(scene_) + ": the package has no " + sceneAtlas);
        // Read here but used only at the end, and only when the level lists winds; a style without
        // frames is no fault in a level without wind.
        int windSkin = root.HasMember("windSkin") ? root["windSkin"].GetInt() : 0;
        if (root.HasMember("cloud") && root["cloud"].GetInt() < 0) fault("", "cloud must be 0 or more");

        // Each lambda runs for an element whose keys had usable types. The order of the lists
        // decides the order of the faults, and which element is named for a missing resource that
        // several share.
        elements(root, "buckets", kBucketKeys, [this](const rapidjson::Value& v, const std::string& e) { bucket(v, e); });
        elements(root, "monsters", kMonsterKeys, [this](const rapidjson::Value& v, const std::string& e) { monster(v, e); });
        elements(root, "foods", kFoodKeys, [this](const rapidjson::Value& v, const std::string& e) { pickup(v, e); });
        elements(root, "winds", kWindKeys, [this](const rapidjson::Value& v, const std::string& e) { wind(v, e); });
        elements(root, "checkpoints", kCheckPointKeys,
                 [this](const rapidjson::Value& v, const std::string& e) { checkpoint(v, e); });
        elements(root, "guides", kGuideKeys, [this](const rapidjson::Value& v, const std::string& e) { guide(v, e); });
        elements(root, "skills", kSkillKeys, [this](const rapidjson::Value& v, const std::string& e) { skill(v, e); });
        elements(root, "chests", kChestKeys, [this](const rapidjson::Value& v, const std::string& e) { chest(v, e); });

        // Counts only buckets that passed the key check, so a level whose single bucket has a
        // mistyped key gets this fault in addition to the one for the key.
        if (buckets_ == 0) fault("", "the level has no bucket");
        // Only on an otherwise sound level: a bucket dropped for a bad key would count as missing here.
        if (faults_.empty()) {
            restartReachesABucket("starting", start);
            // The places hold the element's printed name, such as "checkpoints[0]", so the fault
            // points at the right checkpoint. A failing start does not keep the checkpoints from
            // being tried.
            for (const auto& [element, at] : checkpointPlaces_) restartReachesABucket(element, at);
        }
        if (goals_ == 0) fault("", "the level has no goal bucket (progress 100)");
        // This return leaves the whole method, not just the wind check, so a check that applies to
        // levels without wind has to stand above it.
        if (!root.HasMember("winds") || root["winds"].Empty()) return;
        // One fault for a missing wind style, not one per frame.
        for (int n = 0; n < LevelChecker::kWindFrames; ++n) {
            const std::string frame = "wind/" + std::to_string(windSkin) + "/" + std::to_string(n) + ".png";
            if (names_.frames.count(frame) == 0) {
                fault("", "the package has no frame '" + frame + "' of wind style " + std::to_string(windSkin));
                break;
            }
        }
    }

private:
    // Adds the file name itself. An empty element means the fault belongs to the level as a whole.
    void fault(const std::string& element, const std::string& message) { faults_.push_back({file_, element, message}); }

    // Gives the index from zero and the name if there is one, as in "buckets[2] 'lift'". It runs
    // before the element is checked, hence its own tests for an object and a string name.
    static std::string elementName(const std::string& list, unsigned index, const rapidjson::Value& v) {
        std::string name = list + "[" + std::to_string(index) + "]";
        if (v.IsObject() && v.HasMember("name") && v["name"].IsString()) name += std::string(" '") + v["name"].GetString() + "'";
        return name;
    }

    // False means the value has the wrong JSON type and its object must not be read further.
    // Faults inside a value of the right type are reported here, yet the answer stays true, so the
    // remaining checks of that object still run.
    bool accepts(const rapidjson::Value& v, Kind kind, const std::string& element, const std::string& key) {
        switch (kind) {
            // Takes whole numbers in the int range only: 5 passes, while 5.0 and 3000000000 do
            // not.
            case Kind::Integer: return v.IsInt();
            case Kind::Flag:
                // A flag of 2 is reported but accepted, and later code that compares with 0 treats
                // it as set.
                if (v.IsInt() && v.GetInt() != 0 && v.GetInt() != 1) fault(element, "'" + key + "' is a flag: write 0 or 1");
                return v.IsInt();
            // RapidJSON keeps 1 as an integer and 1.0 as a double, and IsDouble is true only for
            // the latter. Using IsNumber instead would let through values this check means to
            // refuse.
            case Kind::Float: return v.IsDouble();
            case Kind::Text: return v.IsString();
            case Kind::List: return v.IsArray();
            case Kind::Point: {
                if (!v.IsObject()) return false;
                for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
                    const std::string part = m->name.GetString();
                    if (part != "x" && part != "y") fault(element, "'" + key + "' has an unknown part '" + part + "'");
                    else if (!m->value.IsNumber() || !std::isfinite(m->value.GetDouble()))
                        fault(element, "'" + key + "." + part + "' must be a number");
                }
                // A missing part leaves the value usable: point() reads it as 0, and the rest of
                // the element is checked with that.
                if (!v.HasMember("x") || !v.HasMember("y")) fault(element, "'" + key + "' needs both x and y");
                return true;
            }
            // Unlike a point, a colour may leave parts out. {"r": 255} passes, while an "a" part
            // is reported as unknown.
            case Kind::Colour: {
                if (!v.IsObject()) return false;
                for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
                    const std::string part = m->name.GetString();
                    if (part != "r" && part != "g" && part != "b") {
                        fault(element, "'" + key + "' has an unknown part '" + part + "'");
                    } else if (!m->value.IsInt() || m->value.GetInt() < 0 || m->value.GetInt() > 255) {
                        fault(element, "'" + key + "." + part + "' must be an integer from 0 to 255");
                    }
                }
                return true;
            }
        }
        // A Kind added without a case above ends here and refuses each value given for it.
        return false;
    }

    // Unknown, repeated and mistyped keys; true when the object can be read further.
    bool keys(const rapidjson::Value& object, const KeyTable& table, const std::string& element) {
        // RapidJSON keeps repeated members, and its lookup by name returns the first.
        // Type-checking only the first occurrence therefore covers the one that later reads will
        // fetch.
        std::set<std::string> seen;
        bool usable = true;
        for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
            const std::string key = m->name.GetString();
            if (!seen.insert(key).second) {
                fault(element, "key '" + key + "' appears twice (only the first counts)");
                continue;
            }
            auto known = table.find(key);
            if (known == table.end()) {
                fault(element, "unknown key '" + key + "'");
                continue;
            }
            // The loop goes on after a mistyped key, so one pass lists each of them before the
            // object is refused.
            if (!accepts(m->value, known->second, element, key)) {
                fault(element, "'" + key + "' must be " + kindName(known->second) + " (the game keeps the default)");
                usable = false;
            }
        }
        // Remove what is mistyped from further checks by refusing the object.
        return usable;
    }

    // Visits one list of the level: names the element, looks for repeated names, checks its keys
    // and only then calls the given check. The list must already be known to be an array, or
    // absent, which the root's key check ensures.
    template <class Check>
    void elements(const rapidjson::Value& root, const char* list, const KeyTable& table, Check check) {
        if (!root.HasMember(list)) return;
        const rapidjson::Value& array = root[list];
        std::set<std::string> names;
        for (unsigned i = 0; i < array.Size(); ++i) {
            const rapidjson::Value& v = array[i];
            const std::string element = elementName(list, i, v);
            if (!v.IsObject()) {
                fault(element, "an element must be a JSON object");
                continue;
            }
            const std::string name = v.HasMember("name") && v["name"].IsString() ? v["name"].GetString() : "";
            // An element without a name takes part as the empty name, so the second nameless one
            // in a list is a fault. Names are compared within one list; a bucket and a monster may
            // share one.
            if (!names.insert(name).second) {
                fault(element, name.empty() ? "two elements without a name: only the last one stays"
                                            : "name '" + name + "' is used twice: only the last one stays");
            }
            // A repeated name does not skip the check, so the element's other faults appear in the
            // same run.
            if (keys(v, table, element)) check(v, element);
        }
    }

    // The fallback counts only when the key is absent altogether. With fallback (720, 480), a size
    // of {"x": 100} gives (100, 0), not (100, 480).
    static Point point(const rapidjson::Value& object, const char* key, Point fallback = {}) {
        if (!object.HasMember(key)) return fallback;
        const rapidjson::Value& v = object[key];
        Point p;
        if (v.HasMember("x") && v["x"].IsNumber()) p.x = v["x"].GetDouble();
        if (v.HasMember("y") && v["y"].IsNumber()) p.y = v["y"].GetDouble();
        return p;
    }

    // GetInt needs a value that is an int, so call this only on an object that keys() has
    // accepted, with a key its table lists as Integer or Flag. The same holds for number() and
    // Float keys.
    static int integer(const rapidjson::Value& o, const char* key, int fallback) {
        return o.HasMember(key) ? o[key].GetInt() : fallback;
    }
    static double number(const rapidjson::Value& o, const char* key, double fallback) {
        return o.HasMember(key) ? o[key].GetDouble() : fallback;
    }

    // The borders themselves count as inside: with the defaults, x = 1000 is accepted and x =
    // 1000.5 is not.
    bool inside(const Point& p) const { return p.x >= borderL_ && p.x <= borderR_ && p.y >= borderB_ && p.y <= borderT_; }

    // Only the first element that needs a missing frame is named, so ten buckets without the same
    // picture give one fault. The prefix keeps kinds of resource apart in the shared set:
    // "bucket_boom" is asked for both as an animation and as a sound, and each can be reported.
    void needFrame(const std::string& element, const std::string& name) {
        if (names_.frames.count(name) == 0 && reported_.insert("frame " + name).second) {
            fault(element, "the package has no frame '" + name + "'");
        }
    }
    void needAnimation(const std::string& element, const std::string& name) {
        if (names_.animations.count(name) == 0 && reported_.insert("animation " + name).second) {
            fault(element, "the package has no animation '" + name + "'");
        }
    }
    void needSound(const std::string& element, const std::string& name) {
        if (names_.sounds.count(name) == 0 && reported_.insert("sound " + name).second) {
            fault(element, "the package has no sound '" + name + "'");
        }
    }

    // The path keys shared by buckets, monsters, foods, chests and skills.
    void motions(const rapidjson::Value& v, const std::string& element) {
        // The flag and the segments have to agree, so both are gathered first and compared after
        // the loop.
        const bool on = v.HasMember("motionOn") && v["motionOn"].GetInt() != 0;
        int known = 0;
        if (v.HasMember("motions")) {
            const rapidjson::Value& list = v["motions"];
            std::set<std::string> segmentNames;
            for (unsigned i = 0; i < list.Size(); ++i) {
                const rapidjson::Value& s = list[i];
                const std::string segment = element + " " + elementName("motions", i, s);
                if (!s.IsObject()) {
                    fault(segment, "a segment must be a JSON object");
                    continue;
                }
                const std::string name = s.HasMember("name") && s["name"].IsString() ? s["name"].GetString() : "";
                if (!segmentNames.insert(name).second) {
                    fault(segment, name.empty() ? "two segments without a name: only the last one stays"
                                                : "segment name '" + name + "' is used twice: only the last one stays");
                }
                // A segment refused here is not counted as known. If it was the only one and
                // motionOn is set, the fault about having no segment follows as well.
                if (!keys(s, kMotionKeys, segment)) continue;
                const int type = integer(s, "motionType", 0);
                if (type < 0 || type > 2) fault(segment, "motionType " + std::to_string(type) + " is none of 0 (fixed), 1 (line), 2 (circle)");
                else ++known;
                const int speedType = integer(s, "speedType", 0);
                if (speedType < 0 || speedType > 3) fault(segment, "speedType " + std::to_string(speedType) + " is none of 0 to 3");
                // An absent time counts as 1.0 and passes, whereas an absent radius counts as 0,
                // so a circle without motionRadius is faulted below.
                if (number(s, "motionTime", 1.0) <= 0) fault(segment, "motionTime must be above 0");
                if (type == 2 && number(s, "motionRadius", 0) <= 0) fault(segment, "a circle segment needs a motionRadius above 0");
            }
        }
        // The two faults exclude each other. With motionOn 1 and a single segment of type 5, the
        // segment is faulted for its type and the element for having no known segment.
        if (on && known == 0) fault(element, "motionOn is set but no segment of a known motionType is listed");
        if (!on && known > 0) fault(element, "segments are listed but motionOn is not set");
    }

    // A missing position is a fault of its own and is not also tested against the borders. Winds
    // and guides don't use this method and aren't held to the borders.
    void position(const rapidjson::Value& v, const std::string& element) {
        if (!v.HasMember("position")) fault(element, "no position: the element stands at (0, 0)");
        else if (!inside(point(v, "position"))) fault(element, "the position lies outside the level's borders");
    }

    // The ball is built at the start and at every checkpoint reached; it falls from there. Unless it
    // overlaps a bucket at once or falls into one that stands still, it is lost at every (re)start.
    void restartReachesABucket(const std::string& element, const Point& at) {
        // One bucket is enough. From a start at (0, 100), a bucket at (50, -200) is 304 away but
        // only 50 to the side and below, so the fall ends in it. At (80, -200) it would be missed,
        // 80 being over the reach of 70.
        for (const Point& b : stillBuckets_) {
            const double dx = b.x - at.x, dy = b.y - at.y;
            if (std::hypot(dx, dy) < kCatchReach || (std::fabs(dx) < kCatchReach && dy < 0)) return;
        }
        if (element == "starting") fault("", "the ball starts outside every bucket and falls past them all");
        else fault(element, "a ball restarting at this checkpoint falls past every bucket that stands still");
    }

    // Whether the game gives the element a path: motionOn with at least one segment it can play.
    static bool movesOnAPath(const rapidjson::Value& v) {
        // Tests types itself because bucket() calls it before motions(), when the segments have
        // not been through keys() yet. Absent values get the same defaults as there, type 0 and
        // time 1.0.
        if (!v.HasMember("motionOn") || !v["motionOn"].IsInt() || v["motionOn"].GetInt() == 0) return false;
        if (!v.HasMember("motions") || !v["motions"].IsArray()) return false;
        for (const rapidjson::Value& s : v["motions"].GetArray()) {
            if (!s.IsObject()) continue;
            const int type = s.HasMember("motionType") && s["motionType"].IsInt() ? s["motionType"].GetInt() : 0;
            const double time = s.HasMember("motionTime") && s["motionTime"].IsNumber() ? s["motionTime"].GetDouble() : 1.0;
            if (type >= 0 && type <= 2 && time > 0) return true;
        }
        return false;
    }

    // Records the bucket for the whole-level checks, then tests its values and the resources it
    // needs. Faults do not end it early, so one run reports as much as it can about the bucket.
    void bucket(const rapidjson::Value& v, const std::string& element) {
        ++buckets_;
        // A bucket on a path is left out, as it may be elsewhere when the ball falls. One without
        // a position is recorded at (0, 0).
        if (!movesOnAPath(v)) stillBuckets_.push_back(point(v, "position"));
        position(v, element);
        motions(v, element);
        const int type = integer(v, "bucketType", 0);
        if (BucketKinds::find(type) == nullptr) fault(element, "bucketType " + std::to_string(type) + " is no bucket kind (" + kindNumbers() + ")");
        const int timer = integer(v, "timer", 0);
        if (timer < 0 || timer > LevelChecker::kMaxTimer) fault(element, "timer " + std::to_string(timer) + " lies outside 0 to 9");
        const int progress = integer(v, "progress", 0);
        if (progress < 0 || progress > kGoalProgress) fault(element, "progress " + std::to_string(progress) + " lies outside 0 to 100");
        // Counts by progress, not by type. A progress of 150 is faulted as out of range but still
        // counts, which avoids a second, misleading fault about a missing goal.
        if (progress >= kGoalProgress) ++goals_;
        if (type == BucketKinds::kGoal && progress < kGoalProgress) fault(element, "a goal bucket (type 100) needs progress 100");
        if (number(v, "power", 1.0) <= 0) fault(element, "power must be above 0");
        if (number(v, "gravity", 1.0) < 0) fault(element, "gravity must not be negative");
        if (type == 7 && integer(v, "otherValue", 0) <= 0) fault(element, "a rocket bucket needs a rise (otherValue) above 0");
        // Either sign of a goal selects the gold resources, so a bucket of type 0 with progress
        // 100 needs bucket/gold.png and none of the step pictures.
        if (progress >= kGoalProgress || type == BucketKinds::kGoal) {
            needFrame(element, "bucket/gold.png");
            needSound(element, "gold_prepare");
            needSound(element, "gold_shoot");
        } else {
            // Types outside 0 to 7 are looked up in set 0. A mistyped number thus gets its
            // bucketType fault without a row of missing frames under a directory of that number.
            const int set = type >= 0 && type <= 7 ? type : 0;
            for (int step = 0; step < LevelChecker::kRotationSteps; ++step) {
                needFrame(element, "bucket/" + std::to_string(set) + "/" + std::to_string(step) + ".png");
            }
            needFrame(element, "bucket/flag/" + std::to_string(set) + ".png");
        }
        // A timer of 3 asks for the pictures of every digit from 0 to kMaxTimer, not just its own.
        if (timer > 0) {
            for (int d = 0; d <= LevelChecker::kMaxTimer; ++d) needFrame(element, "bucket/timer/" + std::to_string(d) + ".png");
        }
        needSound(element, "bucket_enter");
        needSound(element, "bucket_shoot");
        needAnimation(element, "player_bucket_catch");
        needAnimation(element, "player_bucket_shoot");
        if (type == 7) needAnimation(element, "player_bucket_rocket");
        if (type == 6) {
            needAnimation(element, "bucket_boom");
            needSound(element, "bucket_boom");
        }
        if (type == 3 || type == 5) needSound(element, "bucket_rotate");
    }

    // Position and path are tested before the type, so an unknown type, which ends the method,
    // does not hide their faults.
    void monster(const rapidjson::Value& v, const std::string& element) {
        position(v, element);
        motions(v, element);
        const int type = integer(v, "monsterType", 0);
        if (type < 0 || type > LevelChecker::kLastMonsterType) {
            fault(element, "monsterType " + std::to_string(type) + " has no body (0 to 8)");
            return;
        }
        needAnimation(element, "monster_" + std::to_string(type));
        needSound(element, "player_die");
        // Only types from kFirstPolygonMonster up have their body outline read from a file; lower
        // ones need no polygon file.
        if (type >= LevelChecker::kFirstPolygonMonster) polygons(element, type);
    }

    // Reads the body outlines of one monster type and holds each to the rules of a physics
    // polygon: 3 to 8 points, convex, with an area.
    void polygons(const std::string& element, int type) {
        const std::string relative = "Physics/Polygon/monster_" + std::to_string(type) + ".plist";
        if (!names_.hasFile(relative)) {
            fault(element, "the package has no body polygon file " + relative);
            return;
        }
        // The contents are the same for each monster of a type, so they are read once per run and
        // their faults carry the name of the first such monster. The test for the file comes
        // before this, so a missing file is reported for each monster that needs it.
        if (!checkedPolygons_.insert(type).second) return;
        brisk::ValueMap plist;
        std::error_code ec;
        const std::string path = std::filesystem::absolute(std::filesystem::path(packageDir_) / relative, ec).string();
        if (!brisk::PropertyList::readFile(path, plist)) {
            fault(element, relative + " is not a property list");
            return;
        }
        auto found = plist.find("polygons");
        if (found == plist.end() || found->second.type() != brisk::Value::Type::List || found->second.asList().empty()) {
            fault(element, relative + " holds no \"polygons\" array");
            return;
        }
        unsigned index = 0;
        for (const brisk::Value& polygon : found->second.asList()) {
            const std::string where = relative + " polygon " + std::to_string(index++);
            std::vector<Point> points;
            for (const brisk::Value& text : polygon.asList()) {
                Point p;
                // Both coordinates must convert, as in "{12.5,-3}". The first point that fails
                // ends the check of the whole file, and later polygons are not looked at.
                if (std::sscanf(text.asString().c_str(), "{%lf,%lf}", &p.x, &p.y) != 2) {
                    fault(element, where + ": a point is not written {x,y}");
                    return;
                }
                points.push_back(p);
            }
            if (points.size() < 3) fault(element, where + ": fewer than 3 points");
            if (points.size() > static_cast<std::size_t>(LevelChecker::kMaxPolygonPoints))
                fault(element, where + ": over 8 points (the physics engine takes at most 8)");
            // The count is tested again because convex() takes its corners in threes, which has no
            // meaning for fewer points.
            if (points.size() >= 3 && !convex(points)) fault(element, where + ": not convex");
        }
    }

    // Strictly convex, in either winding, with an area: what a physics polygon shape accepts.
    static bool convex(const std::vector<Point>& p) {
        // Walks the corners a, b, c with the index wrapping round, and requires the turn at b to
        // have the same sign each time. For the square (0,0), (1,0), (1,1), (0,1) each cross
        // product is 1; listed the other way round, each is -1.
        int sign = 0;
        double area = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Point& a = p[i];
            const Point& b = p[(i + 1) % p.size()];
            const Point& c = p[(i + 2) % p.size()];
            const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            area += a.x * b.y - b.x * a.y;
            // A cross product near zero means three points in a line or a repeated point, which
            // strict convexity rules out.
            if (std::fabs(cross) < 1e-9) return false;
            const int s = cross > 0 ? 1 : -1;
            if (sign == 0) sign = s;
            else if (s != sign) return false;
        }
        // The sum is twice the signed area, 2 for the unit square, so its absolute value serves
        // both windings.
        return std::fabs(area) > 1e-6;
    }

    void pickup(const rapidjson::Value& v, const std::string& element) {
        position(v, element);
        motions(v, element);
        needAnimation(element, "game_food_0");
        needAnimation(element, "game_food_die");
        needSound(element, "collect");
    }

    void wind(const rapidjson::Value& v, const std::string& element) {
        if (!v.HasMember("position")) fault(element, "no position: the zone starts at (0, 0)");
        // A wind without a size covers 720 by 480, so only a size that is written down can fail
        // the next test.
        const Point size = point(v, "size", {720, 480});
        if (size.x <= 0 || size.y <= 0) fault(element, "the zone's size must be above 0 both ways");
        const Point force = point(v, "force");
        // Measures the length of the force, not its parts: (6, 6) is about 8.49 and is faulted,
        // while (8, 0) is just allowed.
        if (std::hypot(force.x, force.y) > 8) fault(element, "a force beyond 8 (units of 16 m/s^2) throws the ball out of any level");
    }

    void checkpoint(const rapidjson::Value& v, const std::string& element) {
        position(v, element);
        // Only a checkpoint with a position of its own is kept for the restart check. One without
        // is already faulted by position(), and that fault alone keeps the restart check from
        // running.
        if (v.HasMember("position")) checkpointPlaces_.emplace_back(element, point(v, "position"));
        const int progress = integer(v, "progress", 0);
        // An absent progress reads as 0 and is faulted, so a checkpoint has to state it.
        if (progress <= 0 || progress >= kGoalProgress) fault(element, "a checkpoint's progress must lie between 1 and 99");
        needFrame(element, "checkpoint/main.png");
        needFrame(element, "checkpoint/light.png");
        needAnimation(element, "checkpoint_fade");
        needSound(element, "checkpoint");
    }

    void guide(const rapidjson::Value& v, const std::string& element) {
        if (!v.HasMember("position")) fault(element, "no position: the text stands at (0, 0)");
        // Without a "text" key the default tag is looked up in the same way, so it too must exist
        // for each language.
        const std::string tag = v.HasMember("text") ? v["text"].GetString() : "guide_tag_default";
        std::string missing;
        for (const std::string& language : languages_) {
            // Gathers the languages into one fault, written as 'en', 'de', instead of raising one
            // for each.
            if (!names_.hasFile("Text/" + language + "/" + tag)) missing += (missing.empty() ? "'" : ", '") + language + "'";
        }
        if (!missing.empty()) fault(element, "text '" + tag + "' is missing for language " + missing + " (the tag itself would show)");
    }

    void skill(const rapidjson::Value& v, const std::string& element) {
        position(v, element);
        motions(v, element);
        // An absent type reads as 0 and passes. For another type the shield's resources are still
        // asked for below.
        if (integer(v, "type", 0) != 0) fault(element, "skill type " + std::to_string(integer(v, "type", 0)) + " has no effect (only 0, the shield)");
        needFrame(element, "skill/view/shield.png");
        needFrame(element, "shield/shield.png");
        needSound(element, "shield_on");
    }

    void chest(const rapidjson::Value& v, const std::string& element) {
        position(v, element);
        motions(v, element);
        // The fallback of -1 turns a missing id into the same fault as a negative one. Negative
        // ids never enter the set, so they are not reported as repeated too.
        const int id = integer(v, "id", -1);
        if (id < 0) fault(element, "a chest needs an id of 0 or more");
        else if (!chestIds_.insert(id).second) fault(element, "chest id " + std::to_string(id) + " is used twice");
        needSound(element, "chest_collision");
    }

    // These five refer to objects owned by the caller; faults_ is the list that checkText returns,
    // and it also tells level() whether anything has gone wrong so far.
    const std::string& file_;
    const PackageNames& names_;
    const std::vector<std::string>& languages_;
    const std::string& packageDir_;
    std::vector<LevelChecker::Fault>& faults_;
    int borderL_ = -1000, borderR_ = 1000, borderB_ = -1000, borderT_ = 1000;
    int scene_ = 0;
    int buckets_ = 0, goals_ = 0;
    // Filled by bucket() and checkpoint(), and read only after the lists have been visited.
    std::vector<Point> stillBuckets_;
    std::vector<std::pair<std::string, Point>> checkpointPlaces_;
    // These sets span the whole run: chest ids must differ across the level, a polygon file is
    // examined once per type, and a missing resource is named once.
    std::set<int> chestIds_;
    std::set<int> checkedPolygons_;
    std::set<std::string> reported_;
};

}  // namespace

LevelChecker::LevelChecker(const PackageNames& names, std::vector<std::string> languages)
    : names_(names), languages_(std::move(languages)) {}

// The path is used both to open the file and as the file name in the faults. Reading or decoding
// failures come back as a single fault, so the caller has one kind of result to handle.
std::vector<LevelChecker::Fault> LevelChecker::checkFile(const std::string& path, const std::string& packageDir) const {
    // Binary mode matters: the contents are compressed, and translating line ends on some
    // platforms would change the bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{path, "", "cannot be read"}};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The game's own read: substitution undone, then inflated; anything else gives empty text.
    std::string text;
    GameIOTools::unzipSecretFromBytes(text, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()));
    if (text.empty()) return {{path, "", "does not inflate: the game reads level files only in the compressed encoding"}};
    return checkText(path, text, packageDir);
}

// An empty result means the level passed. The steps go from cheap to thorough, and each relies on
// the one before it: the length is limited before parsing, and the element limits need a parsed
// document.
std::vector<LevelChecker::Fault> LevelChecker::checkText(const std::string& file, const std::string& text,
                                                         const std::string& packageDir) const {
    std::vector<Fault> faults;
    rapidjson::Document document;
    std::string reason;
    // The limits fill in the reason. Refusals for size return alone, since the finer checks would
    // not change the outcome.
    if (!LevelLimits::documentWithinLimit(text.size(), reason)) return {{file, "", "the game refuses this level: " + reason}};
    if (!brisk::JsonReader::parse(document, text, &reason)) {
        faults.push_back({file, "", "is not JSON: " + reason});
        return faults;
    }
    if (!LevelLimits::elementsWithinLimits(document, reason)) return {{file, "", "the game refuses this level: " + reason}};
    Run(file, names_, languages_, packageDir, faults).level(document);
    // Whatever the checks above say, the level loader itself must take the text.
    rapidjson::Document loaded;
    // Asked only when nothing else was found, so its general message does not pile onto a fault
    // that already says what is wrong.
    if (faults.empty() && !ResourceUnit::parseLevelText(loaded, text)) faults.push_back({file, "", "the level loader refuses this text"});
    return faults;
}

// Leaves out the element and its colon for whole-level faults: "a.json: buckets[1]: power must be
// above 0", but "a.json: the level has no bucket".
std::string LevelChecker::describe(const Fault& fault) {
    return fault.file + (fault.element.empty() ? "" : ": " + fault.element) + ": " + fault.message;
}
