#include "physics/CellSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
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

std::vector<GridEntry> entriesOf(const Layout& layout) {
    std::mt19937 random(17);
    std::vector<GridEntry> entries;
    for (int i = 0; i < layout.count; ++i) {
        const std::uint32_t row = (1u << 31) - layout.rows / 2 + static_cast<std::uint32_t>(random() % layout.rows);
        const std::uint32_t column = (1u << 31) - layout.columns / 2 + static_cast<std::uint32_t>(random() % layout.columns);
        entries.push_back({key(row, column), i, b2Vec2(static_cast<float>(i), 0.0f)});
    }
    if (layout.farOutlier && !entries.empty()) entries[entries.size() / 2].key = key(0xFFFFFFF0u, 3u);
    return entries;
}

std::vector<GridEntry> inKeyThenIndexOrder(std::vector<GridEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const GridEntry& l, const GridEntry& r) { return l.key != r.key ? l.key < r.key : l.index < r.index; });
    return entries;
}

void expectSameOrder(const std::vector<GridEntry>& sorted, const std::vector<GridEntry>& expected, const std::string& what) {
    ASSERT_EQ(sorted.size(), expected.size()) << what;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i].key, expected[i].key) << what << " at " << i;
        ASSERT_EQ(sorted[i].index, expected[i].index) << what << " at " << i;
        ASSERT_EQ(sorted[i].position.x, static_cast<float>(sorted[i].index)) << what << ": the entry travels whole";
    }
}

// Whatever the spread, the result is the (key, index) order, ties by index, with every entry kept.
TEST_P(CellSortTest, GivesTheKeyThenIndexOrder) {
    const Layout layout = GetParam();
    const std::vector<GridEntry> entries = entriesOf(layout);
    const std::vector<GridEntry> expected = inKeyThenIndexOrder(entries);
    CellSort sort;
    for (int round = 0; round < 2; ++round) {  // the scratch of one sort must not leak into the next
        std::vector<GridEntry> sorted = entries;
        sort.sort(sorted);
        expectSameOrder(sorted, expected, layout.what);
    }
}

// Re-sorting from the last order after keys changed gives the order a sort from index order gives:
// when a few entries changed cells (near or rows away), when every entry is out of place, and when
// the keys tie (then the index decides, not the last order).
TEST_P(CellSortTest, ResortFromTheLastOrderGivesTheSameOrderAsASort) {
    const Layout layout = GetParam();
    const std::vector<GridEntry> sorted = inKeyThenIndexOrder(entriesOf(layout));
    std::mt19937 random(29);
    std::vector<GridEntry> fewMoved = sorted;
    for (std::size_t i = 0; i < fewMoved.size(); ++i) {
        if (i % 97 == 5) fewMoved[i].key += 1;  // into the next cell of the row
        if (i % 61 == 7) fewMoved[i].key = sorted[random() % sorted.size()].key;  // anywhere in the pool
    }
    std::vector<GridEntry> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<GridEntry> tied(sorted.rbegin(), sorted.rend());
    for (GridEntry& entry : tied) entry.key = key(1u << 31, 1u << 31);
    CellSort sort;
    for (const auto& [what, entries] : {std::pair{"few moved", fewMoved}, std::pair{"shuffled", shuffled},
                                        std::pair{"all tied", tied}, std::pair{"few moved again", fewMoved}}) {
        std::vector<GridEntry> resorted = entries;
        sort.resort(resorted);
        expectSameOrder(resorted, inKeyThenIndexOrder(entries), std::string(layout.what) + ", " + what);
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
