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
//
// Entries that were sorted before and whose keys then changed a little (a pool at rest, where few
// particles change cells between steps) are put back in order by `resort` in one pass plus a sort of
// the few out of place. Both give the same order, the (key, index) one, whatever the input.
class CellSort {
public:
    // `entries` must be in ascending index order; afterwards they are in (key, index) order.
    void sort(std::vector<GridEntry>& entries);
    // `entries` in any order, holding the indices 0..size-1 once each; afterwards they are in (key,
    // index) order. Fast when they are nearly in that order already; when many are out of place, they
    // go back to index order and `sort` takes them.
    void resort(std::vector<GridEntry>& entries);

private:
    void sortFromAnyOrder(std::vector<GridEntry>& entries, std::size_t kept, std::size_t unread);

    std::vector<GridEntry> scratch_;
    std::vector<GridEntry> moved_;
    std::vector<std::uint32_t> counts_;
};

}  // namespace brisk
