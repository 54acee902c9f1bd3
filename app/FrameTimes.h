#pragma once

#include <string>
#include <vector>

// The times of the runner's loop passes (input, update, draw and present of one frame, in ms), for the
// figures `--stats` prints at the end of a run and the game benchmark reports against the frame budget.
class FrameTimes {
public:
    static constexpr double kBudgetMs = 1000.0 / 60.0;

    void add(double milliseconds) { samples_.push_back(milliseconds); }
    void clear() { samples_.clear(); }
    std::size_t count() const { return samples_.size(); }

    // The nearest-rank percentile (0 < p <= 100): the smallest time that at least p% of the passes do
    // not exceed. 0 without samples.
    double percentile(double p) const;
    double worst() const;
    // One line: "frame times over N frames: p50 A ms, p99 B ms, worst C ms (budget 16.7 ms)".
    std::string summary() const;
    // Every time in ms, one a line, in the order of the passes; false when the file cannot be written.
    [[nodiscard]] bool writeTo(const std::string& path) const;
    // The times a file of writeTo holds; empty when it cannot be read.
    static std::vector<double> readFrom(const std::string& path);

private:
    std::vector<double> samples_;
};
