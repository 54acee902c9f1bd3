#include "physics/CellSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace brisk {
namespace {

std::uint64_t key(std::uint32_t row, std::uint32_t column) { return (static_cast<std::uint64_t>(row) << 32) | column; }

struct Layout {
    const char* what;
    int count;
    std::uint32_t rows;     // rows spanned around the middle of the key range
    std::uint32_t columns;  // columns spanned
    bool farOutlier;        // one entry far away, so the occupied rectangle needs many bits
};

class CellSortTest : public ::testing::TestWithParam<Layout> {};

// Whatever the spread, the result is the (key, index) order, ties by index, with every entry kept.
TEST_P(CellSortTest, GivesTheKeyThenIndexOrder) {
    const Layout layout = GetParam();
    std::mt19937 random(17);
    std::vector<GridEntry> entries;
    for (int i = 0; i < layout.count; ++i) {
        const std::uint32_t row = (1u << 31) - layout.rows / 2 + static_cast<std::uint32_t>(random() % layout.rows);
        const std::uint32_t column = (1u << 31) - layout.columns / 2 + static_cast<std::uint32_t>(random() % layout.columns);
        entries.push_back({key(row, column), i, b2Vec2(static_cast<float>(i), 0.0f)});
    }
    if (layout.farOutlier && !entries.empty()) entries[entries.size() / 2].key = key(0xFFFFFFF0u, 3u);
    std::vector<GridEntry> expected = entries;
    std::sort(expected.begin(), expected.end(),
              [](const GridEntry& l, const GridEntry& r) { return l.key != r.key ? l.key < r.key : l.index < r.index; });
    CellSort sort;
    for (int round = 0; round < 2; ++round) {  // the scratch of one sort must not leak into the next
        std::vector<GridEntry> sorted = entries;
        sort.sort(sorted);
        ASSERT_EQ(sorted.size(), expected.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            ASSERT_EQ(sorted[i].key, expected[i].key) << layout.what << " at " << i;
            ASSERT_EQ(sorted[i].index, expected[i].index) << layout.what << " at " << i;
            ASSERT_EQ(sorted[i].position.x, static_cast<float>(sorted[i].index)) << "the entry travels whole";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CellSortTest,
                         ::testing::Values(Layout{"empty", 0, 1, 1, false}, Layout{"one entry", 1, 1, 1, false},
                                           Layout{"all in one cell", 50, 1, 1, false},
                                           Layout{"one column", 400, 300, 1, false},
                                           Layout{"wide shallow pool", 5000, 12, 900, false},
                                           Layout{"crowded cells", 3000, 8, 8, false},
                                           Layout{"one particle flung far away", 2000, 20, 40, true}),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace brisk
