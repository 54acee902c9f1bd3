#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace brisk {

// A particle on the neighbour grid: its cell key (row in the high 32 bits, column in the low), its
// buffer index and a copy of its position, so the pair search reads memory in grid order.
struct GridEntry {
    std::uint64_t key;
    int index;
    b2Vec2 position;
};

// Puts grid entries in (key, index) order in time linear in their number, however wide the rows are
// and however far the particles moved since the last sort. A least-significant-digit radix sort over
// each cell's offset from the lowest cell in use: stable, so entries given in index order come out with
// ties in index order, the one order that the keys and indices define.
class CellSort {
public:
    // `entries` must be in ascending index order; afterwards they are in (key, index) order.
    void sort(std::vector<GridEntry>& entries);

private:
    std::vector<GridEntry> scratch_;
    std::vector<std::uint32_t> counts_;
};

}  // namespace brisk
