// Reading a level file into the level tree (the steps of ResourceUnit::loadJson, then the ResourceLevel
// built from the document and released again) against the bare work any reader of the same level must do: the
// same text as a plain zlib file, read whole, `uncompress`ed into a buffer of the known size and parsed
// by RapidJSON with its default flags. Levels of 640, 2,560 and 10,240 elements (buckets, monsters,
// foods and the five smaller kinds in fixed shares; one monster in ten has body polygons read from its
// property list). Goal: at most 1.5 times the baseline at every size, and a cost per element as flat
// as the baseline's from the smallest level to the largest. Figures are the medians of the CPU time
// of each half (single-threaded work on a shared machine: waiting for a core would otherwise count).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "core/GameIOTools.h"
#include "core/SecretCodec.h"
#include "engine/platform/Files.h"
#include "level/LevelLimits.h"
#include "level/ResourceLevel.h"

namespace {

constexpr double kTargetRatio = 1.5;
// Elements per unit of scale: 120 buckets, 120 monsters, 200 foods and 40 of each other kind.
constexpr int kBuckets = 120;
constexpr int kMonsters = 120;
constexpr int kFoods = 200;
constexpr int kOthers = 40;
constexpr int kElementsPerScale = kBuckets + kMonsters + kFoods + 5 * kOthers;
constexpr int kScales[] = {1, 4, 16};
constexpr int kRepetitions = 5;

std::string point(double x, double y) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}

std::string motions(int i) {
    return "[{\"name\":\"a" + std::to_string(i) + "\",\"motionType\":1,\"motionTime\":2.0,\"motionOrigin\":" +
           point(i, 2 * i) + ",\"motionAngle\":30.0,\"motionSpeed\":120.0},{\"name\":\"b\",\"motionType\":2,"
           "\"speedType\":3,\"motionTime\":1.5,\"motionRadius\":64.0,\"rotateSpeed\":45.5}]";
}

std::string levelText(int scale) {
    std::string text = "{\"name\":\"large\",\"buckets\":[";
    for (int i = 0; i < kBuckets * scale; ++i) {
        text += (i ? "," : "") + std::string("{\"name\":\"b") + std::to_string(i) + "\",\"bucketType\":" +
                std::to_string(i % 8) + ",\"progress\":" + std::to_string(i * 100 / (kBuckets * scale)) +
                ",\"position\":" + point(i * 3.5, i * 40.25) + ",\"camera\":" + point(0, 300) +
                ",\"power\":1.25,\"gravity\":0.5,\"motionOn\":1,\"motions\":" + motions(i) + "}";
    }
    text += "],\"monsters\":[";
    for (int i = 0; i < kMonsters * scale; ++i) {
        const int type = i % 10 == 9 ? 6 : i % 5;
        text += (i ? "," : "") + std::string("{\"name\":\"m") + std::to_string(i) + "\",\"monsterType\":" +
                std::to_string(type) + ",\"position\":" + point(i * 5.0, i * 30.0) +
                ",\"rotation\":45.0,\"autoRotate\":1,\"autoSpeed\":90.0,\"flipX\":" + std::to_string(i % 2) +
                ",\"motions\":" + motions(i) + "}";
    }
    text += "],\"foods\":[";
    for (int i = 0; i < kFoods * scale; ++i) {
        text += (i ? "," : "") + std::string("{\"name\":\"f") + std::to_string(i) + "\",\"position\":" +
                point(i * 2.0, i * 20.0) + ",\"motionOn\":" + std::to_string(i % 2) + "}";
    }
    const char* kinds[] = {"winds", "checkpoints", "guides", "skills", "chests"};
    for (const char* kind : kinds) {
        text += std::string("],\"") + kind + "\":[";
        for (int i = 0; i < kOthers * scale; ++i) {
            text += (i ? "," : "") + std::string("{\"name\":\"") + kind[0] + std::to_string(i) +
                    "\",\"position\":" + point(i, i * 50.0) + ",\"size\":" + point(720, 300) + ",\"force\":" +
                    point(0.5, 2) + ",\"progress\":" + std::to_string(i) + ",\"text\":\"guide_tag\",\"id\":" +
                    std::to_string(i) + ",\"type\":0}";
        }
    }
    text += "],\"starting\":" + point(360, 200) + ",\"borderL\":-500,\"borderR\":1200,\"borderT\":20000}";
    return text;
}

std::string levelName(int elements) { return "level" + std::to_string(elements); }

struct Level {
    std::string zlibPath;  // the same text as a plain zlib stream
    std::size_t textSize = 0;
    std::size_t compressedSize = 0;
};

struct Package {
    Package() {
        std::string pattern = (std::filesystem::temp_directory_path() / "level-bench-XXXXXX").string();
        root = std::string(::mkdtemp(pattern.data())) + "/";
        brisk::Files::shared().setSearchPaths({root});
        brisk::Files::shared().setWritablePath(root + "writable/");
        std::filesystem::create_directories(root + "writable");
        // The sample package stands beside the writable folder: the file layer writes only where it is told.
        brisk::Files::shared().addOutputRoot(root);
        std::filesystem::create_directories(root + "Data/Res/Level");
        std::filesystem::create_directories(root + "Physics/Polygon");
        bool written = brisk::Files::shared().writeText(root + "Physics/Polygon/monster_6.plist",
            "<plist><dict><key>polygons</key><array>"
            "<array><string>{-48,-48}</string><string>{48,-48}</string>"
            "<string>{48,48}</string><string>{-48,48}</string></array>"
            "<array><string>{0,96}</string><string>{96,96}</string><string>{48,192}</string></array>"
            "</array></dict></plist>");
        for (int scale : kScales) {
            const int elements = scale * kElementsPerScale;
            const std::string text = levelText(scale);
            std::vector<std::uint8_t> coded;
            written = written && SecretCodec::compress(text, coded) &&
                      GameIOTools::zipSecretToFullPath(text, root + "Data/Res/Level/" + levelName(elements) + ".res");
            std::vector<std::uint8_t> plain(coded.size());
            for (std::size_t i = 0; i < coded.size(); ++i) plain[i] = SecretCodec::uncodedByte(coded[i]);
            Level& level = levels[elements];
            level.zlibPath = root + levelName(elements) + ".zlib";
            level.textSize = text.size();
            level.compressedSize = plain.size();
            std::FILE* file = std::fopen(level.zlibPath.c_str(), "wb");
            written = written && file != nullptr && std::fwrite(plain.data(), 1, plain.size(), file) == plain.size();
            if (file != nullptr) written = std::fclose(file) == 0 && written;
        }
        if (!written) {
            std::fprintf(stderr, "LevelLoadBench: the sample package cannot be written under %s\n", root.c_str());
            std::abort();
        }
        GameIOTools::getInstance();
    }
    ~Package() {
        GameIOTools::destoryInstance();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    std::map<int, Level> levels;
};

Package& package() {
    static Package made;
    return made;
}

void BM_BareUncompressAndParse(benchmark::State& state) {
    const Level& level = package().levels.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<Bytef> bytes(level.compressedSize);
        std::FILE* file = std::fopen(level.zlibPath.c_str(), "rb");
        const std::size_t got = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (file != nullptr) std::fclose(file);
        std::string text(level.textSize, '\0');
        uLongf size = static_cast<uLongf>(text.size());
        if (got != bytes.size() || ::uncompress(reinterpret_cast<Bytef*>(text.data()), &size, bytes.data(),
                                                 static_cast<uLong>(bytes.size())) != Z_OK) {
            state.SkipWithError("uncompress failed");
            break;
        }
        rapidjson::Document document;
        document.Parse(text.data(), size);
        benchmark::DoNotOptimize(document.MemberCount());
    }
}

// The steps of ResourceUnit::loadJson (find the file, inflate, check the size limits, parse, check the
// element limits), with the limits' checks made but not obeyed: the two larger levels lie beyond what
// the game reads on purpose, to show the cost per element as a level grows.
bool readLevelPastTheLimits(rapidjson::Document& document, const std::string& name) {
    GameIOTools* io = GameIOTools::getInstance();
    const std::string path = io->getCorrectFilePath(std::string(ResourceUnit::kResourceFolder) + ResourceLevel::resourceType +
                                                    name + ResourceUnit::kPackedExtension);
    if (path.empty()) return false;
    std::string text;
    GameIOTools::unzipSecretFromFullPath(text, path);
    std::string reason;
    benchmark::DoNotOptimize(LevelLimits::documentWithinLimit(text.size(), reason));
    if (!ResourceUnit::parseLevelText(document, text)) return false;
    benchmark::DoNotOptimize(LevelLimits::elementsWithinLimits(document, reason));
    return true;
}

void BM_LoadLevelTree(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    package();
    std::size_t read = 0;
    for (auto _ : state) {
        rapidjson::Document document;
        if (!readLevelPastTheLimits(document, levelName(elements))) {
            state.SkipWithError("the level did not load");
            break;
        }
        ResourceLevel* level = new ResourceLevel(document);
        read = level->buckets.size() + level->monsters.size() + level->foods.size() + level->winds.size() +
               level->checkpoints.size() + level->guides.size() + level->skills.size() + level->chests.size();
        benchmark::DoNotOptimize(level);
        level->release();
    }
    state.counters["elements"] = static_cast<double>(read);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    for (int scale : kScales) benchmark->Arg(scale * kElementsPerScale);
    benchmark->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_BareUncompressAndParse)->Apply(sizes);
BENCHMARK(BM_LoadLevelTree)->Apply(sizes);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    double firstTree = 0.0, firstBare = 0.0, lastTree = 0.0, lastBare = 0.0;
    int firstElements = 0, lastElements = 0;
    for (int scale : kScales) {
        const int elements = scale * kElementsPerScale;
        const std::string arg = "/" + std::to_string(elements);
        const double bare = reporter.cpuNanoseconds("BM_BareUncompressAndParse" + arg);
        const double tree = reporter.cpuNanoseconds("BM_LoadLevelTree" + arg);
        if (bare <= 0.0 || tree <= 0.0) continue;
        const Level& level = package().levels.at(elements);
        std::printf("%5d elements (%zu bytes compressed, %zu of JSON): tree %.0f ns, bare %.0f ns per element\n",
                    elements, level.compressedSize, level.textSize, tree / elements, bare / elements);
        const std::string what = "level read into the tree / bare uncompress + parse, " + std::to_string(elements) + " elements";
        brisk::printRatio(what.c_str(), tree, bare, kTargetRatio);
        if (firstElements == 0) firstTree = tree / elements, firstBare = bare / elements, firstElements = elements;
        lastTree = tree / elements, lastBare = bare / elements, lastElements = elements;
    }
    if (lastElements != firstElements) {
        std::printf("per element at %d / at %d elements: tree %.2fx, bare %.2fx\n", lastElements, firstElements,
                    lastTree / firstTree, lastBare / firstBare);
    }
});

}  // namespace
