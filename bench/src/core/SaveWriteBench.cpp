// Writing a save through the game's writer (stamp the device code, write compact JSON, compress,
// substitute, compare with the file, write a temporary file, sync it, rename it over the old save, and
// the folder sync that the FolderSyncer makes, waited for here) against the bare baseline that is just as
// durable: `compress` of the same document's text, write a temporary file, fsync it, rename it over the
// old file, fsync the folder. Both alternate two documents that differ in one number, so every save
// changes the file (a save of the bytes the file holds writes nothing). Target: at most 1.15 times the
// baseline.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "core/GameIOTools.h"
#include "core/SaveFileFormat.h"
#include "engine/platform/Files.h"
#include "engine/platform/FolderSyncer.h"

namespace {

constexpr int kRepetitions = 9;
constexpr double kTargetRatio = 1.15;
constexpr int kLevels = 300;

struct Fixture {
    std::string writable;
    rapidjson::Document documents[2];
    std::string texts[2];  // what the game writes for each document
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture();
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-save-XXXXXX").string();
        made->writable = std::string(::mkdtemp(pattern.data())) + "/";
        brisk::Files::shared().setWritablePath(made->writable);
        GameIOTools::destoryInstance();
        GameIOTools::getInstance();

        for (int which = 0; which < 2; ++which) {
            // A level progress document: one record per level.
            rapidjson::Document& d = made->documents[which];
            d.SetObject();
            auto& a = d.GetAllocator();
            d.AddMember("lastPlay", 42 + which, a);
            d.AddMember("firstPlay", false, a);
            rapidjson::Value levels(rapidjson::kArrayType);
            for (int i = 0; i < kLevels; ++i) {
                rapidjson::Value level(rapidjson::kObjectType);
                level.AddMember("id", 1001 + i, a);
                level.AddMember("best", 900 + (i * 7919) % 5000, a);
                level.AddMember("stars", i % 4, a);
                level.AddMember("plays", (i * 31) % 17, a);
                level.AddMember("unlocked", i < 120, a);
                levels.PushBack(level, a);
            }
            d.AddMember("levels", levels, a);
            std::vector<std::uint8_t> encoded;
            if (!SaveFileFormat::encode(d, GameIOTools::getInstance()->getDeviceCode(), encoded)) {
                std::fprintf(stderr, "SaveWriteBench: the sample save does not encode\n");
                std::abort();
            }
            made->texts[which] = SaveFileFormat::compactText(d);
        }
        return made;
    }();
    return *f;
}

void BM_GameSave(benchmark::State& state) {
    Fixture& f = fixture();
    int which = 0;
    for (auto _ : state) {
        if (!GameIOTools::getInstance()->writeSavingData("Level", f.documents[which])) state.SkipWithError("save failed");
        brisk::FolderSyncer::shared().flush();
        which ^= 1;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.texts[0].size()));
}

void BM_BareCompressWriteSync(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string path = f.writable + "bare.sav";
    const std::string temporary = path + ".tmp";
    int which = 0;
    for (auto _ : state) {
        const std::string& text = f.texts[which];
        which ^= 1;
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::vector<Bytef> bytes(size);
        ::compress(bytes.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
        const int folder = ::open(f.writable.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && folder >= 0 && ::fsync(folder) == 0;
        if (folder >= 0) ::close(folder);
        if (!ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.texts[0].size()));
}

BENCHMARK(BM_BareCompressWriteSync)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_GameSave)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double bare = reporter.nanoseconds("BM_BareCompressWriteSync");
    const double game = reporter.nanoseconds("BM_GameSave");
    std::printf("save: %zu bytes of JSON\n", fixture().texts[0].size());
    brisk::printRatio("save / bare compress + temp write + fsync + rename + folder fsync", game, bare, kTargetRatio);
    GameIOTools::destoryInstance();
    std::filesystem::remove_all(fixture().writable);
});

}  // namespace
