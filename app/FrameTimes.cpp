/*
 * Keeps the loop's pass times as figures: percentiles and the worst are worked out on demand, and
 * the file form holds four decimals of each time.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <fstream>

double FrameTimes::percentile(double p) const {
    assert(p > 0.0 && p <= 100.0);
    if (samples_.empty()) return 0.0;
    std::vector<double> sorted = samples_;
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    // With 10 samples, p = 99 gives rank ceil(9.9) = 10 and index 9, the largest; p = 50 gives
    // rank 5 and index 4. The clamps keep the index inside the samples.
    const std::size_t index = std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

double FrameTimes::worst() const {
    return samples_.empty() ? 0.0 : *std::max_element(samples_.begin(), samples_.end());
}

std::string FrameTimes::summary() const {
    char line[160];
    std::snprintf(line, sizeof(line), "frame times over %zu frames: p50 %.2f ms, p99 %.2f ms, worst %.2f ms (budget %.1f ms)",
                  count(), percentile(50), percentile(99), worst(), kBudgetMs);
    return line;
}

bool FrameTimes::writeTo(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    bool written = true;
    // The print stands before `&&`, so later samples are still tried after one fails and the
    // failure sticks.
    for (double sample : samples_) written = std::fprintf(file, "%.4f\n", sample) > 0 && written;
    return std::fclose(file) == 0 && written;
}

std::vector<double> FrameTimes::readFrom(const std::string& path) {
    std::vector<double> samples;
    std::ifstream in(path);
    for (double sample = 0.0; in >> sample;) samples.push_back(sample);
    return samples;
}
