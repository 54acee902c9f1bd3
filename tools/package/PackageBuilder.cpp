/*
 * Turns a source folder of JSON recipes, texts and fonts into the finished package folder. build()
 * empties the output and then runs its stages in a fixed order, because later stages use what
 * earlier ones leave behind: polygon outlines feed the atlas art, animations add frames to the
 * atlases before these are packed, and the level check and the covers work on the written folder.
 * Faults go through fail(), which prints them and clears the shared ok_ flag, so many stages carry
 * on and report several faults in one run while the build as a whole still ends in false. Recipes
 * may hold "for" loops, which expand() turns into sets of variables and substitute() writes into
 * the strings.
 */
#include "tools/package/PackageBuilder.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "core/SecretCodec.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"
#include "tools/package/AtlasPacker.h"
#include "tools/package/CoverRenderer.h"
#include "tools/package/LevelChecker.h"
#include "tools/package/PackageNames.h"
#include "tools/package/SoundSynth.h"

namespace fs = std::filesystem;

namespace {

// A folder is only emptied when it carries this mark, so a wrong output path never loses anyone's files.
constexpr const char* kMarkFile = ".package";
// Looked up in the font folder given to the constructor; build() stops before touching the output
// when the painter cannot open it.
constexpr const char* kDrawingFont = "DejaVuSans-Bold.ttf";
// A quarter of the largest side a normal map may have: 256 * 4 = 1024.
constexpr int kNormalMapSide = 256;

// Gives bare file names, so callers put the folder back in front. Directory iteration has no
// defined order, and sorting keeps the order of work and of messages the same from run to run. A
// missing folder gives an empty list; whether that is a fault is left to the caller. The extension
// includes its dot and is compared with case.
std::vector<std::string> sortedFiles(const fs::path& dir, const std::string& extension) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Writes the value without white space, so the layout of a source file does not reach the package.
std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

// Walks arrays and objects down to their strings and replaces the variables there. Member names
// stay as they are, and a replaced string stays a string: with i = 3, "{i}" becomes "3" and not
// the number 3. The allocator must be the one of the document that owns the value.
void substituteValue(rapidjson::Value& v, rapidjson::Document::AllocatorType& alloc, const PackageBuilder::Vars& vars) {
    if (v.IsString()) {
        const std::string text = PackageBuilder::substitute(v.GetString(), vars);
        // The overload with an allocator copies the characters, which is needed because the local
        // text is gone after this block.
        v.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), alloc);
    } else if (v.IsArray()) {
        for (auto& e : v.GetArray()) substituteValue(e, alloc, vars);
    } else if (v.IsObject()) {
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) substituteValue(m->value, alloc, vars);
    }
}

bool readSize(const rapidjson::Value& item, int& w, int& h) {
    if (!item.HasMember("size") || !item["size"].IsArray() || item["size"].Size() != 2) return false;
    double a = 0, b = 0;
    if (!evaluateNumber(item["size"][0], a) || !evaluateNumber(item["size"][1], b)) return false;
    w = static_cast<int>(std::lround(a));
    h = static_cast<int>(std::lround(b));
    return w > 0 && h > 0;
}

}  // namespace

// These names serve as source folders under text/, as package folders under Text/, and as the
// languages in which the level checker looks for guide tags. A new entry therefore needs its own
// config.json and texts.json.
const std::vector<std::string>& PackageBuilder::languages() {
    static const std::vector<std::string> list = {"eng", "deu"};
    return list;
}

// The painter's initialiser reads fontDir_, and members are initialised in the order of their
// declaration, so fontDir_ must stay declared before painter_ in the class.
PackageBuilder::PackageBuilder(std::string sourceDir, std::string fontDir, std::string outputDir)
    : sourceDir_(std::move(sourceDir)),
      fontDir_(std::move(fontDir)),
      outputDir_(std::move(outputDir)),
      painter_(fontDir_ + "/" + kDrawingFont) {}

// Returns false so that a caller can report and leave in one statement, or ignore the result and
// go on with the next item. Nothing here sets ok_ back to true, so a stage that returns ok_ also
// gives false for a fault of an earlier stage.
bool PackageBuilder::fail(const std::string& message) {
    std::fprintf(stderr, "makepackage: %s\n", message.c_str());
    ok_ = false;
    return false;
}

// Copies the text and replaces {name} where the name is a known variable. Unknown names and braces
// without an end stay as written: with i = "2", "a_{i}_{x}" becomes "a_2_{x}". After a miss just
// the one brace is copied and the search resumes behind it, so "{{i}" gives "{2". Inserted values
// are not searched again.
std::string PackageBuilder::substitute(const std::string& text, const Vars& vars) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i);
            if (close != std::string::npos) {
                auto found = vars.find(text.substr(i + 1, close - i - 1));
                if (found != vars.end()) {
                    out += found->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// Builds the cross product of all loop variables on top of the outer ones. With "for": {"a": [1,
// 2], "b": ["x", "y"]} the result is 1x, 1y, 2x, 2y, the last member changing fastest. An item
// without "for" gives exactly one set, a copy of the outer variables. A loop variable hides an
// outer one of the same name.
bool PackageBuilder::expand(const rapidjson::Value& item, const Vars& outer, std::vector<Vars>& out, std::string& error) {
    out.assign(1, outer);
    if (!item.IsObject() || !item.HasMember("for")) return true;
    const rapidjson::Value& loops = item["for"];
    if (!loops.IsObject()) {
        error = "'for' must be an object";
        return false;
    }
    for (auto m = loops.MemberBegin(); m != loops.MemberEnd(); ++m) {
        std::vector<std::string> values;
        const rapidjson::Value& v = m->value;
        if (v.IsObject() && v.HasMember("from") && v.HasMember("to") && v["from"].IsInt() && v["to"].IsInt()) {
            // Both ends count: from 1 to 3 gives "1", "2", "3". When from is greater than to there
            // are no values.
            for (int i = v["from"].GetInt(); i <= v["to"].GetInt(); ++i) values.push_back(std::to_string(i));
        } else if (v.IsArray()) {
            for (const auto& e : v.GetArray()) {
                if (e.IsString()) values.emplace_back(e.GetString());
                else if (e.IsInt()) values.push_back(std::to_string(e.GetInt()));
                else {
                    error = "'for' lists hold strings or integers";
                    return false;
                }
            }
        } else {
            error = std::string("'for' variable '") + m->name.GetString() + "' is neither a list nor {from, to}";
            return false;
        }
        // Each loop variable multiplies the sets collected so far. If it has no values, next stays
        // empty, and so does the final result however many values the other variables have: the
        // item is then left out without an error.
        std::vector<Vars> next;
        for (const Vars& base : out) {
            for (const std::string& value : values) {
                Vars vars = base;
                vars[m->name.GetString()] = value;
                next.push_back(std::move(vars));
            }
        }
        out = std::move(next);
    }
    return true;
}

// Leaves an empty output folder that holds just the mark file. It accepts a path that does not
// exist, an empty folder, or a folder with the mark; anything else is refused before a single file
// is removed.
bool PackageBuilder::clearOutput() {
    std::error_code ec;
    const fs::path out(outputDir_);
    if (fs::exists(out, ec)) {
        // An iterator equal to the default one means that there are no entries. A plain file at
        // this path counts as not empty, and as it cannot contain the mark it is refused below.
        const bool empty = fs::is_directory(out, ec) && fs::directory_iterator(out, ec) == fs::directory_iterator();
        if (!empty && !fs::exists(out / kMarkFile, ec)) {
            return fail(outputDir_ + " exists and is not a package folder; refusing to empty it");
        }
        // This removes the folder itself along with its contents, which is why it is created again
        // afterwards.
        fs::remove_all(out, ec);
        if (ec) return fail("cannot empty " + outputDir_ + ": " + ec.message());
    }
    fs::create_directories(out, ec);
    if (ec) return fail("cannot create " + outputDir_ + ": " + ec.message());
    // The mark is written before any content, so a build that fails halfway leaves a folder which
    // the next run may empty.
    return writeFile(kMarkFile, std::string("made by makepackage from assets/src\n"));
}

// Creates the folders in between as needed and replaces a file that is already there. A failure is
// reported here, so callers may ignore the result and rely on ok_.
bool PackageBuilder::writeFile(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = fs::path(outputDir_) / relative;
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // the check after close() reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test that follows also sees write errors that
    // show up late, such as a full disk.
    out.close();
    if (!out) return fail("cannot write " + path.string());
    return true;
}

// Takes the length from the string and not from a terminator, so zero bytes inside the text are
// written too; the tag files of buildTexts() depend on this.
bool PackageBuilder::writeFile(const std::string& relative, const std::string& text) {
    return writeFile(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Reports a missing file and a parse error itself, with the path. Callers just skip the file or
// leave, without a second message.
bool PackageBuilder::readJson(const std::string& relative, rapidjson::Document& out) {
    const std::string path = sourceDir_ + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    if (!brisk::JsonReader::parse(out, text, &reason)) return fail(path + ": " + reason);
    return true;
}

// The stem is a package path without extension: "Data/Static/Pool/X" gives X.xson with the encoded
// text and, when asked for, X.json with the same text unencoded. If the encoded file cannot be
// written the plain one is not tried.
bool PackageBuilder::writeEncodedJson(const std::string& relativeStem, const std::string& text, bool withPlainTwin) {
    std::vector<std::uint8_t> encoded;
    SecretCodec::encodeChained(text, kEncodingSeed, encoded);
    if (!writeFile(relativeStem + ".xson", encoded)) return false;
    return !withPlainTwin || writeFile(relativeStem + ".json", text);
}

bool PackageBuilder::build() {
    // Tested before clearOutput(), so a missing font leaves an existing package untouched.
    if (!painter_.ready()) return fail("cannot open the drawing font " + fontDir_ + "/" + kDrawingFont);
    if (!clearOutput()) return false;
    // Polygons first: monster art draws their outlines.
    buildPolygons();
    buildAtlases();
    buildAnimations();
    // Packing waits until both stages above have added their frames, since an animation may draw
    // into an atlas that a manifest already made. After a fault the frame lists may be incomplete,
    // so nothing is packed.
    if (ok_) writeAtlases();
    buildPictures();
    buildSounds();
    buildFonts();
    buildTables();
    buildTexts();
    buildAds();
    buildPlainFiles();
    buildLevels();
    // The check lists the files in the output folder, so it has to follow the stages that write
    // what levels refer to. It is skipped after a fault, because a file that was not written would
    // bring further faults about missing names.
    if (ok_) checkLevels();
    // Covers are drawn from the written package, so they need all earlier output and levels that
    // passed the check.
    if (ok_) buildCovers();
    return ok_;
}

// Keeps each polygon in two forms: as text points in the .plist of the package, and as numbers in
// polygons_, where drawFrames() finds the outline for "polygon:" references.
bool PackageBuilder::buildPolygons() {
    rapidjson::Document doc;
    if (!readJson("polygons.json", doc)) return false;
    if (!doc.IsObject()) return fail("polygons.json: the root must be an object of polygon lists");
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        const std::string name = m->name.GetString();
        if (!m->value.IsArray() || m->value.Empty()) return fail("polygons.json: '" + name + "' needs a list of polygons");
        brisk::ValueList polygons;
        for (const auto& polygon : m->value.GetArray()) {
            brisk::ValueList points;
            if (!polygon.IsArray()) return fail("polygons.json: '" + name + "': a polygon is a list of [x, y]");
            for (const auto& pt : polygon.GetArray()) {
                if (!pt.IsArray() || pt.Size() != 2 || !pt[0].IsNumber() || !pt[1].IsNumber()) {
                    return fail("polygons.json: '" + name + "': a point is [x, y]");
                }
                char text[64];
                // A point [1.5, -20] becomes the text "{1.5,-20}". %g keeps six significant
                // digits, so 1234.567 is written as 1234.57, while the outline kept below has the
                // full value.
                std::snprintf(text, sizeof(text), "{%g,%g}", pt[0].GetDouble(), pt[1].GetDouble());
                points.emplace_back(std::string(text));
            }
            std::vector<std::pair<double, double>> outline;
            // The loop above has already checked that each point is a pair of numbers, which these
            // reads require.
            for (const auto& pt : polygon.GetArray()) outline.emplace_back(pt[0].GetDouble(), pt[1].GetDouble());
            polygons_[name].push_back(std::move(outline));
            polygons.emplace_back(std::move(points));
        }
        brisk::ValueMap root;
        root["polygons"] = brisk::Value(std::move(polygons));
        writeFile("Physics/Polygon/" + name + ".plist", brisk::PropertyList::toText(root));
    }
    return ok_;
}

// Expands, draws and appends frames to an atlas whose flags the caller has already set. The outer
// variables let the frames of an animation use the loop variables of that animation. When names is
// given it receives the new frame names in drawing order. The first fault ends the call, and
// frames drawn before it stay in the atlas.
bool PackageBuilder::drawFrames(const rapidjson::Value& items, const Vars& outerVars, const std::string& atlas,
                                std::vector<std::string>* names) {
    if (!items.IsArray()) return fail(atlas + ": 'frames' must be an array");
    AtlasSpec& spec = atlases_[atlas];
    // Starts with the frames of earlier calls, so two animations that share an atlas cannot both
    // bring a frame of the same name.
    std::set<std::string> known;
    for (const auto& frame : spec.frames) known.insert(frame.first);
    for (const auto& item : items.GetArray()) {
        std::vector<Vars> expansions;
        std::string error;
        if (!expand(item, outerVars, expansions, error)) return fail(atlas + ": " + error);
        for (const Vars& vars : expansions) {
            // Each expansion works on its own deep copy, because substitution overwrites the
            // strings and the next set of variables needs the original placeholders.
            rapidjson::Document copy;
            copy.CopyFrom(item, copy.GetAllocator());
            substituteValue(copy, copy.GetAllocator(), vars);
            if (!copy.HasMember("name") || !copy["name"].IsString()) return fail(atlas + ": a frame without a name");
            const std::string name = copy["name"].GetString();
            int w = 0, h = 0;
            if (!readSize(copy, w, h)) return fail(atlas + ": frame '" + name + "' needs \"size\": [w, h]");
            if (!copy.HasMember("draw")) return fail(atlas + ": frame '" + name + "' has no \"draw\" recipe");
            rapidjson::Value& draw = copy["draw"];
            if (draw.IsObject() && draw.HasMember("points") && draw["points"].IsString()) {
                // "points": "polygon:<file>" draws a body polygon of polygons.json.
                const std::string ref = draw["points"].GetString();
                // rfind with position 0 tests for the prefix alone, and 8 is its length:
                // "polygon:rock" looks up "rock". Without the prefix the result is end(), so a
                // wrong reference and an unknown polygon share one message.
                auto found = ref.rfind("polygon:", 0) == 0 ? polygons_.find(ref.substr(8)) : polygons_.end();
                if (found == polygons_.end()) return fail(atlas + ": frame '" + name + "' names an unknown polygon " + ref);
                rapidjson::Value polygons(rapidjson::kArrayType);
                for (const auto& outline : found->second) {
                    rapidjson::Value points(rapidjson::kArrayType);
                    for (const auto& p : outline) {
                        rapidjson::Value pt(rapidjson::kArrayType);
                        pt.PushBack(p.first, copy.GetAllocator()).PushBack(p.second, copy.GetAllocator());
                        points.PushBack(pt, copy.GetAllocator());
                    }
                    polygons.PushBack(points, copy.GetAllocator());
                }
                // The string is replaced by a list of outlines, each a list of [x, y] pairs.
                // Assignment in rapidjson moves the value and does not copy it, so everything
                // built above has to come from the allocator of the same copy.
                draw["points"] = polygons;
            }
            Picture picture;
            if (!painter_.paint(draw, w, h, picture, error)) return fail(atlas + ": frame '" + name + "': " + error);
            // insert() tests and records the name in one step, which also catches a "for" loop
            // whose variable does not appear in the frame name.
            if (!known.insert(name).second) return fail(atlas + ": frame '" + name + "' is listed twice");
            spec.frames.emplace_back(name, std::move(picture));
            if (names != nullptr) names->push_back(name);
        }
    }
    return true;
}

// A faulty manifest is reported and the next one is still read. The folder must hold at least one
// manifest, unlike tables/ and plain/, which may be missing.
bool PackageBuilder::buildAtlases() {
    const fs::path dir = fs::path(sourceDir_) / "atlases";
    const auto files = sortedFiles(dir, ".json");
    if (files.empty()) return fail("no atlas manifests under " + dir.string());
    for (const std::string& file : files) {
        rapidjson::Document doc;
        if (!readJson("atlases/" + file, doc)) continue;
        if (!doc.IsObject() || !doc.HasMember("atlas") || !doc["atlas"].IsString() || !doc.HasMember("frames")) {
            fail("atlases/" + file + ": needs \"atlas\" and \"frames\"");
            continue;
        }
        const std::string atlas = doc["atlas"].GetString();
        // Two manifests for one atlas are refused here, while animations may add frames to it
        // later and then keep the flags set below.
        if (atlases_.count(atlas) != 0) {
            fail("atlases/" + file + ": atlas " + atlas + " is made twice");
            continue;
        }
        AtlasSpec& spec = atlases_[atlas];
        // The two flags differ in their defaults: pvr is off unless it is the JSON value true,
        // rotate is on unless it is the JSON value false. Values of another type count as absent.
        spec.pvr = doc.HasMember("pvr") && doc["pvr"].IsBool() && doc["pvr"].GetBool();
        spec.rotate = !doc.HasMember("rotate") || !doc["rotate"].IsBool() || doc["rotate"].GetBool();
        drawFrames(doc["frames"], {}, atlas, nullptr);
    }
    return ok_;
}

// Draws the frames of each animation into its atlas and writes a description that ties the frame
// names to texture and delay. The sheets themselves are packed later by writeAtlases().
bool PackageBuilder::buildAnimations() {
    rapidjson::Document doc;
    if (!readJson("animations.json", doc)) return false;
    if (!doc.IsObject() || !doc.HasMember("animations") || !doc["animations"].IsArray()) {
        return fail("animations.json: needs an \"animations\" array");
    }
    constexpr const char* kFolder = "Animation/Frame/";
    std::set<std::string> done;
    for (const auto& item : doc["animations"].GetArray()) {
        std::vector<Vars> expansions;
        std::string error;
        if (!expand(item, {}, expansions, error)) return fail("animations.json: " + error);
        for (const Vars& vars : expansions) {
            if (!item.HasMember("name") || !item["name"].IsString() || !item.HasMember("atlas") || !item["atlas"].IsString() ||
                !item.HasMember("delay") || !item["delay"].IsNumber() || !item.HasMember("frames")) {
                return fail("animations.json: an animation needs \"name\", \"atlas\", \"delay\" and \"frames\"");
            }
            // The item itself is not substituted, so name and atlas are handled here one by one
            // and the frames inside drawFrames(). The delay is taken as it stands and is therefore
            // the same for all expansions.
            const std::string name = substitute(item["name"].GetString(), vars);
            const std::string atlas = substitute(item["atlas"].GetString(), vars);
            if (atlas.rfind(kFolder, 0) != 0) return fail("animation " + name + ": its atlas must lie under " + kFolder);
            if (!done.insert(name).second) return fail("animation " + name + " is described twice");
            // The first animation that names an atlas without a manifest creates it with these
            // defaults; later ones add to the same sheet.
            if (atlases_.count(atlas) == 0) {
                atlases_[atlas].pvr = false;
                atlases_[atlas].rotate = true;
            }
            std::vector<std::string> frames;
            if (!drawFrames(item["frames"], vars, atlas, &frames)) return false;
            if (frames.empty()) return fail("animation " + name + " has no frames");

            rapidjson::Document description(rapidjson::kObjectType);
            auto& alloc = description.GetAllocator();
            // The description names the texture relative to the folder: "Animation/Frame/ball"
            // becomes "ball". The prefix test above makes this cut valid.
            const std::string texture = atlas.substr(std::string(kFolder).size());
            description.AddMember("texture", rapidjson::Value(texture.c_str(), alloc), alloc);
            description.AddMember("delay", item["delay"].GetDouble(), alloc);
            rapidjson::Value list(rapidjson::kArrayType);
            for (const std::string& frame : frames) list.PushBack(rapidjson::Value(frame.c_str(), alloc), alloc);
            description.AddMember("frames", list, alloc);
            writeEncodedJson(kFolder + name, compact(description), true);
        }
    }
    return ok_;
}

// Packs each collected atlas into one sheet and writes it with its frame list. An atlas that does
// not fit or encode is reported and the others are still written.
bool PackageBuilder::writeAtlases() {
    for (auto& entry : atlases_) {
        const std::string& atlas = entry.first;
        AtlasPacker packer;
        for (const auto& frame : entry.second.frames) packer.add(frame.first, frame.second);
        std::string error;
        if (!packer.pack(entry.second.rotate, error)) {
            fail(atlas + ": " + error);
            continue;
        }
        // The .plist names its picture without a folder, as both lie side by side: atlas
        // "Animation/Frame/ball" refers to "ball.png". That stays the .png name when a .pvr.ccz is
        // written as well.
        const std::string base = fs::path(atlas).filename().string();
        std::vector<std::uint8_t> bytes;
        if (!imagefiles::encodePng(packer.sheet(), bytes)) {
            fail(atlas + ": PNG encoding failed");
            continue;
        }
        writeFile(atlas + ".png", bytes);
        writeFile(atlas + ".plist", packer.plistText(base + ".png"));
        if (entry.second.pvr) {
            if (!imagefiles::encodePvrCcz(packer.sheet(), true, bytes)) {
                fail(atlas + ": .pvr.ccz encoding failed");
                continue;
            }
            writeFile(atlas + ".pvr.ccz", bytes);
        }
    }
    return ok_;
}

// Writes single pictures, either drawn from a recipe or computed as a normal map. The ending of
// the file name picks the format: ".pvr.ccz" gives that one, any other name gives PNG. A fault
// ends the stage, while build() goes on with the next.
bool PackageBuilder::buildPictures() {
    rapidjson::Document doc;
    if (!readJson("pictures.json", doc)) return false;
    if (!doc.IsObject() || !doc.HasMember("pictures") || !doc["pictures"].IsArray()) {
        return fail("pictures.json: needs a \"pictures\" array");
    }
    for (const auto& item : doc["pictures"].GetArray()) {
        std::vector<Vars> expansions;
        std::string error;
        if (!expand(item, {}, expansions, error)) return fail("pictures.json: " + error);
        for (const Vars& vars : expansions) {
            rapidjson::Document copy;
            copy.CopyFrom(item, copy.GetAllocator());
            substituteValue(copy, copy.GetAllocator(), vars);
            if (!copy.HasMember("file") || !copy["file"].IsString()) return fail("pictures.json: a picture needs \"file\"");
            const std::string file = copy["file"].GetString();
            int w = 0, h = 0;
            if (!readSize(copy, w, h)) return fail("pictures.json: " + file + " needs \"size\": [w, h]");
            Picture picture;
            const bool normalMap = copy.HasMember("normalMap") && copy["normalMap"].IsBool() && copy["normalMap"].GetBool();
            if (normalMap) {
                // A tiling normal map of gentle waves: the sum of a few sines whose periods divide the side.
                if (w != h || w > kNormalMapSide * 4) return fail(file + ": a normal map is square, at most 1024");
                picture.width = w;
                picture.height = h;
                picture.rgba.resize(static_cast<std::size_t>(w) * h * 4);
                // Scales pixels so that one side is a full turn; whole multiples of x and y then
                // meet at the opposite edge without a seam. With a side of 256, the term k * 2 * x
                // repeats after 128 pixels.
                const double k = 2 * 3.14159265358979323846 / w;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        double dx = 0.6 * std::cos(k * 2 * x) + 0.3 * std::cos(k * (3 * x + 2 * y)) + 0.2 * std::cos(k * (5 * x - 4 * y));
                        double dy = 0.6 * std::cos(k * 3 * y) + 0.2 * std::cos(k * (3 * x + 2 * y)) - 0.25 * std::cos(k * (5 * x - 4 * y));
                        // dx and dy act as slopes, and the normal leans against them. The factors
                        // keep it mostly upright: dx is at most 1.1, so nx stays within 0.385
                        // while nz is 1 before the division by the length.
                        double nx = -dx * 0.35, ny = -dy * 0.35, nz = 1.0;
                        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
                        std::uint8_t* px = &picture.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                        // Maps -1..1 to 0..255, so a zero component gives 128. At x = y = 0 dx is
                        // 1.1 and dy is 0.55, the length is about 1.089, and the pixel becomes 82,
                        // 105, 245.
                        px[0] = static_cast<std::uint8_t>(std::lround((nx / len * 0.5 + 0.5) * 255));
                        px[1] = static_cast<std::uint8_t>(std::lround((ny / len * 0.5 + 0.5) * 255));
                        px[2] = static_cast<std::uint8_t>(std::lround((nz / len * 0.5 + 0.5) * 255));
                        px[3] = 255;
                    }
                }
            } else if (!copy.HasMember("draw") || !painter_.paint(copy["draw"], w, h, picture, error)) {
                // When "draw" is missing, paint() is not called and error is still empty, which
                // selects the other message.
                return fail("pictures.json: " + file + ": " + (error.empty() ? "no \"draw\" recipe" : error));
            }
            std::vector<std::uint8_t> bytes;
            // ".pvr.ccz" has 8 characters; the size test makes sure that compare() starts inside
            // the name and that something stands before the ending.
            const bool pvr = file.size() > 8 && file.compare(file.size() - 8, 8, ".pvr.ccz") == 0;
            const bool opaque = copy.HasMember("opaque") && copy["opaque"].IsBool() && copy["opaque"].GetBool();
            // The flag is false for pictures marked opaque and for normal maps, whose fourth byte
            // is 255 throughout. The PNG branch does not look at "opaque".
            if (pvr ? !imagefiles::encodePvrCcz(picture, !(opaque || normalMap), bytes) : !imagefiles::encodePng(picture, bytes)) {
                return fail(file + ": encoding failed");
            }
            writeFile(file, bytes);
        }
    }
    return ok_;
}

// Both groups must be present, and each member is a recipe whose name becomes the file name: "pop"
// under "effects" gives Audio/Effect/pop.wav. A recipe that cannot be rendered is reported and the
// rest still follow.
bool PackageBuilder::buildSounds() {
    rapidjson::Document doc;
    if (!readJson("sounds.json", doc)) return false;
    const struct {
        const char* member;
        const char* folder;
    } groups[] = {{"effects", "Audio/Effect/"}, {"music", "Audio/Music/"}};
    for (const auto& group : groups) {
        if (!doc.HasMember(group.member) || !doc[group.member].IsObject()) {
            return fail(std::string("sounds.json: needs an object \"") + group.member + "\"");
        }
        for (auto m = doc[group.member].MemberBegin(); m != doc[group.member].MemberEnd(); ++m) {
            std::vector<std::uint8_t> wav;
            std::string error;
            if (!SoundSynth::render(m->value, wav, error)) {
                fail(std::string("sounds.json: ") + m->name.GetString() + ": " + error);
                continue;
            }
            writeFile(std::string(group.folder) + m->name.GetString() + ".wav", wav);
        }
    }
    return ok_;
}

// The member name is the path inside the package and the value is a file in the font folder, so
// the package can hold a font under another name. The bytes are copied unchanged.
bool PackageBuilder::buildFonts() {
    rapidjson::Document doc;
    if (!readJson("fonts.json", doc)) return false;
    if (!doc.IsObject()) return fail("fonts.json: an object of package name -> font file");
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        if (!m->value.IsString()) return fail("fonts.json: font file names are strings");
        const std::string from = fontDir_ + "/" + m->value.GetString();
        std::ifstream in(from, std::ios::binary);
        if (!in) {
            fail("cannot read font " + from);
            continue;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeFile(m->name.GetString(), bytes);
    }
    return ok_;
}

// The file name decides the array that the root must have: InfoLevel.json needs "InfoLevel". The
// whole root is written, including members beside that array. Without a tables folder there is
// nothing to do and no fault.
bool PackageBuilder::buildTables() {
    for (const std::string& file : sortedFiles(fs::path(sourceDir_) / "tables", ".json")) {
        rapidjson::Document doc;
        if (!readJson("tables/" + file, doc)) continue;
        const std::string pool = fs::path(file).stem().string();
        if (!doc.IsObject() || !doc.HasMember(pool.c_str()) || !doc[pool.c_str()].IsArray()) {
            fail("tables/" + file + ": the root needs the array \"" + pool + "\"");
            continue;
        }
        writeEncodedJson("Data/Static/Pool/" + pool, compact(doc), true);
    }
    return ok_;
}

// Writes one file for each tag and language, named by the tag without an extension. A language
// whose files are faulty is reported, and the next one is still done.
bool PackageBuilder::buildTexts() {
    for (const std::string& language : languages()) {
        const std::string folder = "text/" + language + "/";
        rapidjson::Document config;
        if (readJson(folder + "config.json", config)) writeFile("Text/" + language + "/config.json", compact(config));
        rapidjson::Document texts;
        if (!readJson(folder + "texts.json", texts)) continue;
        if (!texts.IsObject()) {
            fail(folder + "texts.json: an object of tag -> text");
            continue;
        }
        for (auto m = texts.MemberBegin(); m != texts.MemberEnd(); ++m) {
            if (!m->value.IsString()) {
                fail(folder + "texts.json: the text of '" + m->name.GetString() + "' is not a string");
                continue;
            }
            // A tag file: 0x00, the text, 0x00, line feed.
            std::string file(1, '\0');
            file += m->value.GetString();
            // Appended as a character, because the string literal "\0" counts as empty and would
            // add nothing. The text "Hi" thus becomes the five bytes 00 48 69 00 0A.
            file += '\0';
            file += '\n';
            writeFile("Text/" + language + "/" + m->name.GetString(), file);
        }
    }
    std::ifstream in(sourceDir_ + "/text/default_text.txt", std::ios::binary);
    if (!in) return fail("cannot read text/default_text.txt");
    // The package name has no extension, unlike the source.
    writeFile("default_text", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return ok_;
}

// All four files must exist in the source. They are written as plain JSON, without an encoded
// form.
bool PackageBuilder::buildAds() {
    for (const char* name : {"ads_setting", "ads_scene", "ads_group", "ads_units"}) {
        rapidjson::Document doc;
        if (!readJson(std::string("ads/") + name + ".json", doc)) continue;
        writeFile(std::string("res/ads/") + name + ".json", compact(doc));
    }
    return ok_;
}

bool PackageBuilder::buildPlainFiles() {
    // Copied as they are, under the same relative path.
    const fs::path root = fs::path(sourceDir_) / "plain";
    std::error_code ec;
    // The folder is optional, so its absence is no fault.
    if (!fs::is_directory(root, ec)) return ok_;
    std::vector<std::string> files;
    // Stepping with increment(ec) reports errors through ec, whereas ++ would throw.
    // generic_string() gives forward slashes on each platform, as the other package paths have.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& relative : files) {
        std::ifstream in(root / relative, std::ios::binary);
        if (!in) {
            fail("cannot read plain/" + relative);
            continue;
        }
        // writeFile() replaces what is there, so a plain file with the path of an earlier output
        // takes its place.
        writeFile(relative, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    return ok_;
}

// Stores each level as compressed JSON under the stem of its source: levels/a.json becomes
// Data/Res/Level/a.res. At least one level is required.
bool PackageBuilder::buildLevels() {
    const auto files = sortedFiles(fs::path(sourceDir_) / "levels", ".json");
    if (files.empty()) return fail("no level sources under levels/");
    for (const std::string& file : files) {
        rapidjson::Document doc;
        if (!readJson("levels/" + file, doc)) continue;
        std::vector<std::uint8_t> bytes;
        if (!SecretCodec::compress(compact(doc), bytes)) {
            fail("levels/" + file + ": compression failed");
            continue;
        }
        const std::string relative = "Data/Res/Level/" + fs::path(file).stem().string() + ".res";
        // Just the files that were written are remembered, and checkLevels() goes through this
        // list.
        if (writeFile(relative, bytes)) levelFiles_.push_back(relative);
    }
    return ok_;
}

// Reads the levels back from the written .res files, so the check covers the compressed form as
// well as the content. All faults of all levels are reported, not just the first.
bool PackageBuilder::checkLevels() {
    PackageNames names;
    if (!names.scan(outputDir_)) return fail("cannot list " + outputDir_);
    // The checker keeps a reference to names, so names must be filled first and must live as long
    // as the checker.
    LevelChecker checker(names, languages());
    for (const std::string& relative : levelFiles_) {
        for (const auto& fault : checker.checkFile(outputDir_ + "/" + relative, outputDir_)) {
            fail("level check: " + LevelChecker::describe(fault));
        }
    }
    return ok_;
}

bool PackageBuilder::buildCovers() {
    // Each level of the level tables gets the cover its entry names, drawn from the level itself.
    std::vector<std::pair<std::string, std::string>> covers;  // level name, cover name
    for (const char* table : {"InfoLevel", "InfoLevelS"}) {
        const std::string relative = std::string("tables/") + table + ".json";
        // Either table may be missing; levels without a table entry simply get no cover.
        if (!fs::exists(fs::path(sourceDir_) / relative)) continue;
        rapidjson::Document doc;
        if (!readJson(relative, doc)) return false;
        if (!doc.IsObject() || !doc.HasMember(table) || !doc[table].IsArray()) continue;
        for (const auto& entry : doc[table].GetArray()) {
            // Entries without a level name or a cover name are passed over without a fault.
            if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString() || !entry.HasMember("cover") ||
                !entry["cover"].IsString())
                continue;
            covers.emplace_back(entry["name"].GetString(), entry["cover"].GetString());
        }
    }
    // Leaves before the renderer is made, so a package without covers can be built where no GL
    // view is available.
    if (covers.empty()) return ok_;
    CoverRenderer renderer(outputDir_);
    if (!renderer.ready()) return fail("covers: no offscreen GL view to draw them on");
    for (const auto& [level, name] : covers) {
        Picture picture;
        std::string error;
        if (!renderer.render(level, picture, error)) {
            // A level that cannot be drawn costs its own cover alone; the others are still made,
            // and ok_ makes the build fail in the end.
            fail("covers: " + error);
            continue;
        }
        std::vector<std::uint8_t> bytes;
        // Passes false, as buildPictures() does for opaque pictures.
        if (!imagefiles::encodePvrCcz(picture, false, bytes)) {
            fail("covers: " + name + ": encoding failed");
            continue;
        }
        // The file is named after the cover and not the level, so when two entries share a cover
        // name the later one replaces the earlier.
        writeFile("Texture/face/" + name + ".pvr.ccz", bytes);
    }
    return ok_;
}
