// Reading a compressed level of about 30 KB through the game's reader (read the file, substitute,
// inflate with a capped growing buffer, then parse as the level loader does) against the bare baseline:
// the same level as a plain zlib file, read, `uncompress`ed into a buffer of the known size and parsed.
// Target: at most 1.3 times the baseline.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "core/GameIOTools.h"
#include "core/SecretCodec.h"

namespace {

// The fixture lengthens the level until its coded form reaches at least 30 * 1024 = 30,720 bytes,
// so the real size lies at or a little above this.
constexpr std::size_t kTargetCompressedBytes = 30 * 1024;
constexpr int kRepetitions = 9;
constexpr double kTargetRatio = 1.3;

// Both files carry the same deflated data. The zlib file is made by undoing the byte substitution
// of the level file, so neither side gains from a better compressed input.
struct Fixture {
    std::string folder;
    std::string levelPath;  // the game's ".res" form
    std::string zlibPath;   // the same text as a plain zlib stream
    std::size_t textSize = 0;
    // Holds for both files, because the substitution maps one byte to one byte. The baseline uses
    // it as its exact read size, and both cases use it for throughput.
    std::size_t compressedSize = 0;
};

// A level-like document: elements with positions, motions and names, random enough to compress about
// as well as a hand-built level does.
std::string makeLevelText(std::size_t elements) {
    // The fixed seed restarts the same sequence on each call, so a longer level begins with the
    // same elements as a shorter one and runs are comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 1280.0);
    std::uniform_int_distribution<int> kind(0, 9);
    const char* kinds[] = {"bucket", "monster", "food", "wind", "checkpoint", "guide", "skill", "chest", "motion", "goal"};
    std::string text = "{\"id\":1001,\"name\":\"level\",\"elements\":[";
    for (std::size_t i = 0; i < elements; ++i) {
        if (i) text += ',';
        // An element takes a little over 100 characters even with the longest kind and four-digit
        // coordinates, so 256 bytes leave room.
        char element[256];
        std::snprintf(element, sizeof element,
                      "{\"type\":\"%s\",\"x\":%.2f,\"y\":%.2f,\"rotation\":%d,\"motion\":[%.1f,%.1f,%.1f],\"speed\":%.3f}",
                      kinds[kind(random)], coordinate(random), coordinate(random), kind(random) * 36,
                      coordinate(random), coordinate(random), coordinate(random), coordinate(random) / 640.0);
        text += element;
    }
    return text + "]}";
}

void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

Fixture& fixture() {
    static Fixture f = [] {
        Fixture made;
        // mkdtemp replaces the X characters in place, so the pattern must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-level-XXXXXX").string();
        made.folder = ::mkdtemp(pattern.data());
        std::string text;
        std::vector<std::uint8_t> coded;
        // Coded starts empty, so at least one level is built. The count goes 100, 120, 140 and so
        // on, and text and coded both come from the last pass, which keeps the stored sizes and
        // files consistent.
        for (std::size_t elements = 100; coded.size() < kTargetCompressedBytes; elements += 20) {
            text = makeLevelText(elements);
            SecretCodec::compress(text, coded);
        }
        made.textSize = text.size();
        made.compressedSize = coded.size();
        made.levelPath = made.folder + "/level.res";
        writeFile(made.levelPath, coded.data(), coded.size());
        std::vector<std::uint8_t> plain(coded.size());
        for (std::size_t i = 0; i < coded.size(); ++i) plain[i] = SecretCodec::uncodedByte(coded[i]);
        made.zlibPath = made.folder + "/level.zlib";
        writeFile(made.zlibPath, plain.data(), plain.size());
        return made;
    }();
    return f;
}

void BM_GameLevelRead(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::string text;
        GameIOTools::unzipSecretFromFullPath(text, f.levelPath);
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        // Checked in each round. A read that leaves the text empty is caught here too, since
        // RapidJSON reports an empty document as a parse error.
        if (document.HasParseError() || !document.IsObject()) state.SkipWithError("the level did not read back");
        benchmark::DoNotOptimize(document);
    }
    // Throughput counts compressed bytes, not JSON bytes, in both cases, so the two rates can be
    // compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.compressedSize));
}

void BM_BareUncompressAndParse(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::vector<Bytef> bytes(f.compressedSize);
        std::FILE* file = std::fopen(f.zlibPath.c_str(), "rb");
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        std::string text(f.textSize, '\0');
        // Goes in as the capacity of the buffer and comes back as the number of bytes inflated,
        // which is the length parsed below.
        uLongf size = static_cast<uLongf>(text.size());
        // The length test comes first, so a short read is reported without inflating a partly
        // filled buffer.
        if (got != bytes.size() || ::uncompress(reinterpret_cast<Bytef*>(text.data()), &size, bytes.data(),
                                                 static_cast<uLong>(bytes.size())) != Z_OK)
            state.SkipWithError("uncompress failed");
        rapidjson::Document document;
        document.Parse(text.data(), size);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.compressedSize));
}

BENCHMARK(BM_BareUncompressAndParse)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_GameLevelRead)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Must run after both benchmarks, because it ends by deleting the folder they read from. If
// neither has run, the call to fixture() builds the sample here just to print its sizes.
const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double bare = reporter.nanoseconds("BM_BareUncompressAndParse");
    const double game = reporter.nanoseconds("BM_GameLevelRead");
    const Fixture& f = fixture();
    std::printf("level: %zu bytes compressed, %zu bytes of JSON\n", f.compressedSize, f.textSize);
    brisk::printRatio("compressed level read / bare uncompress + parse", game, bare, kTargetRatio);
    std::filesystem::remove_all(f.folder);
});

}  // namespace
