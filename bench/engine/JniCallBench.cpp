// A static Java call through the JNI helper against the same work as a plain native call, as the game's
// Java wrappers make it: looking the method up before every call, and with the method found once.
#include "bench/support/BenchRatios.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaVm.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr const char* kProbe = "brisk/host/Probe";

__attribute__((noinline)) int nativeAdd(int a, int b) {
    benchmark::ClobberMemory();
    return a + b;
}

void BM_NativeCall(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        value = nativeAdd(value, 1);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_NativeCall);

void BM_JniStaticCallFoundOnce(benchmark::State& state) {
    brisk::JavaMethod add = brisk::JavaMethod::findStatic(kProbe, "add", "(II)I");
    if (!add) {
        state.SkipWithError("no JVM");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        value = add.callInt(0, value, 1);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_JniStaticCallFoundOnce);

void BM_JniStaticCallWithLookup(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        brisk::JavaMethod add = brisk::JavaMethod::findStatic(kProbe, "add", "(II)I");
        value = add.callInt(0, value, 1);
        benchmark::DoNotOptimize(value);
    }
    if (!brisk::JavaVm::isRunning()) state.SkipWithError("no JVM");
}
BENCHMARK(BM_JniStaticCallWithLookup);

// Before the runs: the JVM the JNI calls go to.
const brisk::BenchReport report(
    [] {
        brisk::JavaVmOptions options;
        options.classPath = {HOST_JAR_PATH};
        if (!brisk::JavaVm::create(options)) std::fprintf(stderr, "no JVM: the JNI figures are skipped\n");
    },
    [](const brisk::RatioReporter& reporter) {
        const double native = reporter.nanoseconds("BM_NativeCall");
        const double once = reporter.nanoseconds("BM_JniStaticCallFoundOnce");
        const double lookup = reporter.nanoseconds("BM_JniStaticCallWithLookup");
        if (native > 0.0 && once > 0.0) std::printf("JNI static call (method found once) / native call: %.1fx\n", once / native);
        if (native > 0.0 && lookup > 0.0) {
            std::printf("JNI static call (class and method looked up each time) / native call: %.1fx\n", lookup / native);
        }
    });

}  // namespace
