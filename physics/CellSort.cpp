#include "physics/CellSort.h"

#include <algorithm>
#include <utility>

#include "engine/base/Assert.h"

namespace brisk {

namespace {

// A pass counts into a table of 2^digit bits entries. Up to about four entries per particle (and at
// least 2^11) the table costs no more than the entries, so a pool as wide as it is long still sorts in
// one pass; only particles spread over far more cells than there are of them need more passes.
constexpr int kMinDigitBits = 11;
constexpr int kSpareDigitBits = 2;

std::uint32_t rowOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t columnOf(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

// Past one entry in this many out of place, sorting them costs more than a radix sort of all.
constexpr std::size_t kMovedShare = 16;

// Whether two neighbours share a cell follows no pattern, so the two compares are joined without a
// branch.
bool before(const GridEntry& a, const GridEntry& b) {
    return (a.key < b.key) | ((a.key == b.key) & (a.index < b.index));
}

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

void CellSort::resort(std::vector<GridEntry>& entries) {
    const std::size_t count = entries.size();
    if (count < 2) return;
    // Keep an ascending run at the front; an entry below the last one kept takes that one out with it
    // (either may be the one out of place), so the run stays in order and each entry out of place
    // costs at most two moved ones.
    const std::size_t movedLimit = count / kMovedShare;
    moved_.clear();
    // Up to the first entry out of place, the run is the entries as they stand.
    std::size_t kept = 1;
    while (kept < count && !before(entries[kept], entries[kept - 1])) ++kept;
    for (std::size_t read = kept; read < count; ++read) {
        const GridEntry entry = entries[read];
        if (kept == 0 || !before(entry, entries[kept - 1])) {
            entries[kept++] = entry;
            continue;
        }
        moved_.push_back(entries[--kept]);
        moved_.push_back(entry);
        if (moved_.size() > movedLimit) {
            sortFromAnyOrder(entries, kept, read + 1);
            return;
        }
    }
    // (key, index) is a total order: any sort of the moved entries, merged with the run, gives it.
    std::sort(moved_.begin(), moved_.end(), before);
    std::size_t write = count, fromKept = kept, fromMoved = moved_.size();
    while (fromMoved > 0) {
        if (fromKept > 0 && before(moved_[fromMoved - 1], entries[fromKept - 1])) {
            entries[--write] = entries[--fromKept];
        } else {
            entries[--write] = moved_[--fromMoved];
        }
    }
}

// The entries are the run entries[0, kept), the moved ones and the unread entries[unread, size).
void CellSort::sortFromAnyOrder(std::vector<GridEntry>& entries, std::size_t kept, std::size_t unread) {
    const std::size_t count = entries.size();
    scratch_.resize(count);
    auto place = [&](const GridEntry& entry) {
        const std::size_t index = static_cast<std::size_t>(entry.index);
        if (BRISK_ASSERT(index < count, "CellSort: index %d out of range for %zu entries", entry.index, count)) {
            scratch_[index] = entry;
        }
    };
    for (std::size_t i = 0; i < kept; ++i) place(entries[i]);
    for (const GridEntry& entry : moved_) place(entry);
    for (std::size_t i = unread; i < count; ++i) place(entries[i]);
    entries.swap(scratch_);
    sort(entries);
}

}  // namespace brisk
