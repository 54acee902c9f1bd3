// The one main of every benchmark program: the repetitions interleaved (see initialiseInterleaved), the
// run reported through a RatioReporter, and the program's own ratios printed after it.
#include <benchmark/benchmark.h>

#include "bench/support/BenchRatios.h"

int main(int argc, char** argv) {
    if (!brisk::initialiseInterleaved(argc, argv)) return 1;
    brisk::BenchReport::runBefore();
    brisk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    brisk::BenchReport::printAfter(reporter);
    benchmark::Shutdown();
    return 0;
}
