// Loading a large level (several hundred elements) through ResourceUnit::loadJson into the level tree,
// against the bare work underneath it: reading the same compressed file, inflating it and parsing the
// JSON. Reported as the ratio of the two, measured in the same run. Target: at most 3 times the baseline,
// building the tree (and the polygon monsters' outline reads) included.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "core/GameIOTools.h"
#include "core/SecretCodec.h"
#include "engine/platform/Files.h"
#include "level/ResourceLevel.h"

namespace {

constexpr double kTargetRatio = 3.0;
constexpr int kBuckets = 120;
constexpr int kMonsters = 120;   // one in ten has body polygons read from its property list
constexpr int kFoods = 200;
constexpr int kOthers = 40;      // of each of winds, checkpoints, guides, skills and chests

std::string point(double x, double y) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}

std::string motions(int i) {
    return "[{\"name\":\"a" + std::to_string(i) + "\",\"motionType\":1,\"motionTime\":2.0,\"motionOrigin\":" +
           point(i, 2 * i) + ",\"motionAngle\":30.0,\"motionSpeed\":120.0},{\"name\":\"b\",\"motionType\":2,"
           "\"speedType\":3,\"motionTime\":1.5,\"motionRadius\":64.0,\"rotateSpeed\":45.5}]";
}

std::string largeLevel() {
    std::string text = "{\"name\":\"large\",\"buckets\":[";
    for (int i = 0; i < kBuckets; ++i) {
        text += (i ? "," : "") + std::string("{\"name\":\"b") + std::to_string(i) + "\",\"bucketType\":" +
                std::to_string(i % 8) + ",\"progress\":" + std::to_string(i * 100 / kBuckets) +
                ",\"position\":" + point(i * 3.5, i * 40.25) + ",\"camera\":" + point(0, 300) +
                ",\"power\":1.25,\"gravity\":0.5,\"motionOn\":1,\"motions\":" + motions(i) + "}";
    }
    text += "],\"monsters\":[";
    for (int i = 0; i < kMonsters; ++i) {
        const int type = i % 10 == 9 ? 6 : i % 5;
        text += (i ? "," : "") + std::string("{\"name\":\"m") + std::to_string(i) + "\",\"monsterType\":" +
                std::to_string(type) + ",\"position\":" + point(i * 5.0, i * 30.0) +
                ",\"rotation\":45.0,\"autoRotate\":1,\"autoSpeed\":90.0,\"flipX\":" + std::to_string(i % 2) +
                ",\"motions\":" + motions(i) + "}";
    }
    text += "],\"foods\":[";
    for (int i = 0; i < kFoods; ++i) {
        text += (i ? "," : "") + std::string("{\"name\":\"f") + std::to_string(i) + "\",\"position\":" +
                point(i * 2.0, i * 20.0) + ",\"motionOn\":" + std::to_string(i % 2) + "}";
    }
    const char* kinds[] = {"winds", "checkpoints", "guides", "skills", "chests"};
    for (const char* kind : kinds) {
        text += std::string("],\"") + kind + "\":[";
        for (int i = 0; i < kOthers; ++i) {
            text += (i ? "," : "") + std::string("{\"name\":\"") + kind[0] + std::to_string(i) +
                    "\",\"position\":" + point(i, i * 50.0) + ",\"size\":" + point(720, 300) + ",\"force\":" +
                    point(0.5, 2) + ",\"progress\":" + std::to_string(i) + ",\"text\":\"guide_tag\",\"id\":" +
                    std::to_string(i) + ",\"type\":0}";
        }
    }
    text += "],\"starting\":" + point(360, 200) + ",\"borderL\":-500,\"borderR\":1200,\"borderT\":20000}";
    return text;
}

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
        written = written && GameIOTools::zipSecretToFullPath(largeLevel(), root + "Data/Res/Level/large.res");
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
};

Package& package() {
    static Package made;
    return made;
}

void BM_BareInflateAndParse(benchmark::State& state) {
    const std::string path = package().root + "Data/Res/Level/large.res";
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        if (!brisk::Files::shared().readBytes(path, bytes)) state.SkipWithError("the sample level is gone");
        std::string text;
        SecretCodec::decompress(bytes.data(), bytes.size(), text);
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.MemberCount());
    }
}
BENCHMARK(BM_BareInflateAndParse)->Unit(benchmark::kMicrosecond);

void BM_LoadLevelTree(benchmark::State& state) {
    package();
    std::size_t elements = 0;
    for (auto _ : state) {
        rapidjson::Document document;
        if (!ResourceUnit::loadJson(document, ResourceLevel::resourceType, "large")) {
            state.SkipWithError("the level did not load");
            break;
        }
        ResourceLevel* level = new ResourceLevel(document);
        elements = level->buckets.size() + level->monsters.size() + level->foods.size() + level->winds.size() +
                   level->checkpoints.size() + level->guides.size() + level->skills.size() + level->chests.size();
        benchmark::DoNotOptimize(level);
        level->release();
    }
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_LoadLevelTree)->Unit(benchmark::kMicrosecond);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double bare = reporter.nanoseconds("BM_BareInflateAndParse");
    const double tree = reporter.nanoseconds("BM_LoadLevelTree");
    brisk::printRatio("level tree load / bare inflate + parse", tree, bare, kTargetRatio);
});

}  // namespace
