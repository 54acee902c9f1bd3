#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brisk {

// Console reporter that also keeps each benchmark's time per iteration (ns), so a program can print
// its figures as ratios against a baseline measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double toNs = benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double ns = run.GetAdjustedRealTime() * toNs;
            const double cpuNs = run.GetAdjustedCPUTime() * toNs;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // Keyed by the benchmark's own name (and arguments), without "/repeats:N".
                const auto& name = run.run_name;
                const std::string key = name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
                medians_[key] = ns;
                cpuMedians_[key] = cpuNs;
            } else if (run.run_type == Run::RT_Iteration && run.iterations != 0) {
                nanoseconds_[run.benchmark_name()] = ns;
                cpuNanoseconds_[run.benchmark_name()] = cpuNs;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Time per iteration in ns: the median of the repetitions when the benchmark was repeated, else its
    // (last) run; 0 when it did not run.
    double nanoseconds(const std::string& name) const {
        auto median = medians_.find(name);
        if (median != medians_.end()) return median->second;
        auto it = nanoseconds_.find(name);
        return it == nanoseconds_.end() ? 0.0 : it->second;
    }
    // The same in CPU time of the benchmark's thread: for single-threaded work on a machine shared with
    // other jobs, where waiting for a core would count in the wall-clock time of either half.
    double cpuNanoseconds(const std::string& name) const {
        auto median = cpuMedians_.find(name);
        if (median != cpuMedians_.end()) return median->second;
        auto it = cpuNanoseconds_.find(name);
        return it == cpuNanoseconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> nanoseconds_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> cpuNanoseconds_;
    std::map<std::string, double> cpuMedians_;
};

// Initialises Google Benchmark so that the repetitions of every benchmark alternate in random order:
// a busy machine then slows the measured code and its baseline alike, and ratios of the medians hold.
// False when the command line has arguments the library does not know.
inline bool initialiseInterleaved(int& argc, char**& argv) {
    static std::vector<char*> args;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

// Prints "what: N.NNx (target <= T.TTx)" for measured / baseline; nothing when either did not run.
inline void printRatio(const char* what, double measured, double baseline, double target) {
    if (measured <= 0.0 || baseline <= 0.0) return;
    if (target > 0.0)
        std::printf("%s: %.2fx (target <= %.2fx)\n", what, measured / baseline, target);
    else
        std::printf("%s: %.2fx\n", what, measured / baseline);
}

// What a benchmark program adds to the shared main (bench/support/BenchMain.cpp): work before the runs
// (after the command line is read) and the ratios it prints after them. Declared once per program, at
// namespace scope.
class BenchReport {
public:
    using Before = std::function<void()>;
    using After = std::function<void(const RatioReporter&)>;

    explicit BenchReport(After after) : BenchReport(nullptr, std::move(after)) {}
    BenchReport(Before before, After after) : before_(std::move(before)), after_(std::move(after)) { all().push_back(this); }
    BenchReport(const BenchReport&) = delete;
    BenchReport& operator=(const BenchReport&) = delete;

    static void runBefore() {
        for (BenchReport* report : all())
            if (report->before_) report->before_();
    }
    static void printAfter(const RatioReporter& reporter) {
        for (BenchReport* report : all())
            if (report->after_) report->after_(reporter);
    }

private:
    static std::vector<BenchReport*>& all() {
        static std::vector<BenchReport*> reports;
        return reports;
    }

    Before before_;
    After after_;
};

}  // namespace brisk
