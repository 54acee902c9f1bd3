// The level covers of the built package, drawn from the levels: each shows its own level's start, with
// its start bucket where the cover frames it, and no two are alike.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/tools/package/PackageTestSupport.h"
#include "tools/package/CoverRenderer.h"

namespace {

struct LevelCover {
    std::string level;
    std::string cover;
};

std::vector<LevelCover> shippedCovers() {
    std::vector<LevelCover> covers;
    for (const char* table : {"InfoLevel", "InfoLevelS"}) {
        rapidjson::Document doc;
        EXPECT_TRUE(packagetest::readSourceJson(std::string("tables/") + table + ".json", doc)) << table;
        for (const auto& entry : doc[table].GetArray()) {
            covers.push_back({entry["name"].GetString(), entry["cover"].GetString()});
        }
    }
    return covers;
}

// The sum of the colour channels of an 0xRRGGBBAA pixel.
int lightness(std::uint32_t p) { return static_cast<int>((p >> 24) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff)); }

TEST(CoverRenderer, EveryLevelsCoverShowsItsOwnStartBucket) {
    const std::vector<LevelCover> covers = shippedCovers();
    ASSERT_EQ(covers.size(), 9u);
    std::set<std::vector<std::uint8_t>> seen;
    for (const LevelCover& entry : covers) {
        brisk::Image cover;
        ASSERT_TRUE(cover.loadFile(packagetest::packageDir() + "/Texture/face/" + entry.cover + ".pvr.ccz")) << entry.cover;
        ASSERT_EQ(cover.width(), CoverRenderer::kCoverSide) << entry.cover;
        ASSERT_EQ(cover.height(), CoverRenderer::kCoverSide) << entry.cover;
        EXPECT_TRUE(seen.insert(cover.pixels()).second) << entry.cover << " looks like another level's cover";
        // The start bucket, with the ball in it, stands in the middle of the cover's lower part (the view
        // keeps the ball in the middle across): down that column its dark outline cuts the smooth backdrop
        // at its rim and at its foot.
        const int x = CoverRenderer::kCoverSide / 2;
        const int y = static_cast<int>(0.72f * CoverRenderer::kCoverSide);
        int edges = 0;
        for (int row = y - 60; row < y + 30; ++row) edges += lightness(cover.rgbaAt(x, row)) - lightness(cover.rgbaAt(x, row + 2)) > 90;
        EXPECT_GE(edges, 2) << entry.cover << ": no start bucket about " << x << ", " << y << " of the cover";
    }
}

}  // namespace
