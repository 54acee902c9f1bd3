#include "physics/CellSort.h"

#include <algorithm>
#include <utility>

namespace brisk {

namespace {

// A pass counts into a table of 2^digit bits entries. Up to about four entries per particle (and at
// least 2^11) the table costs no more than the entries, so a pool as wide as it is long still sorts in
// one pass; only particles spread over far more cells than there are of them need more passes.
constexpr int kMinDigitBits = 11;
constexpr int kSpareDigitBits = 2;

std::uint32_t rowOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t columnOf(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

int bitWidth(std::uint64_t value) {
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

}  // namespace

void CellSort::sort(std::vector<GridEntry>& entries) {
    if (entries.size() < 2) return;
    std::uint32_t lowRow = rowOf(entries.front().key), highRow = lowRow;
    std::uint32_t lowColumn = columnOf(entries.front().key), highColumn = lowColumn;
    for (const GridEntry& entry : entries) {
        lowRow = std::min(lowRow, rowOf(entry.key));
        highRow = std::max(highRow, rowOf(entry.key));
        lowColumn = std::min(lowColumn, columnOf(entry.key));
        highColumn = std::max(highColumn, columnOf(entry.key));
    }
    // Cells numbered row by row from the lowest one in use: the same order as the keys, in as few bits
    // as the occupied rectangle needs (rows and columns span at most 2^32 each, so this fits 64 bits).
    const std::uint64_t width = static_cast<std::uint64_t>(highColumn - lowColumn) + 1;
    auto cellOf = [=](std::uint64_t key) {
        return static_cast<std::uint64_t>(rowOf(key) - lowRow) * width + (columnOf(key) - lowColumn);
    };
    const std::uint64_t highest = static_cast<std::uint64_t>(highRow - lowRow) * width + (highColumn - lowColumn);
    const int bits = bitWidth(highest);
    if (bits == 0) return;  // one cell: index order is the order
    const int maxDigitBits = std::max(kMinDigitBits, bitWidth(entries.size()) + kSpareDigitBits);
    const int passes = (bits + maxDigitBits - 1) / maxDigitBits;
    const int digitBits = (bits + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t{1} << digitBits) - 1;
    scratch_.resize(entries.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        counts_.assign(static_cast<std::size_t>(mask) + 1, 0);
        for (const GridEntry& entry : entries) ++counts_[static_cast<std::size_t>((cellOf(entry.key) >> shift) & mask)];
        std::uint32_t start = 0;
        for (std::uint32_t& count : counts_) start += std::exchange(count, start);
        for (const GridEntry& entry : entries) scratch_[counts_[static_cast<std::size_t>((cellOf(entry.key) >> shift) & mask)]++] = entry;
        entries.swap(scratch_);
    }
}

}  // namespace brisk
