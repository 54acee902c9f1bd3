/*
 * Checks how atlas text turns into pages and regions, first with separate xy, size and offset
 * entries, then with the shorter bounds and offsets entries. A region refers back to the page it
 * lies on, and its texture coordinates are pixels divided by the page's stated size, so they hold
 * even when no picture was loaded. A picture that is missing or lies outside the atlas's root only
 * leaves that page's texture null, while malformed text gives no atlas at all.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/skeleton/SkeletonTestFiles.h"

namespace brisk::testing {
namespace {

class SkeletonAtlasTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no atlas is read without
    // the shared offscreen view; TearDown still runs.
    void SetUp() override { ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr); }
    // The store is shared between tests, so it is emptied to keep one test's textures from
    // reaching the next.
    void TearDown() override { TextureStore::shared().removeAll(); }
    testsupport::TempFolder folder_;
};

TEST_F(SkeletonAtlasTest, ReadsPagesAndRegionsWithTheirPictures) {
    writeSkeletonPage(folder_, "page.png");
    // The second page names a picture that is never written to the folder, and its two filters
    // differ so that swapping min and mag would show.
    std::string text = skeletonAtlasText("page.png") +
                       "\nsecond.png\nsize: 4,4\nformat: RGBA4444\nfilter: Linear,MipMapLinearLinear\nrepeat: xy\n"
                       "trimmed\n  rotate: false\n  xy: 1, 2\n  size: 2, 2\n  orig: 6, 4\n  offset: 3, 1\n  index: 7\n";
    auto atlas = SkeletonAtlas::readFile(folder_.write("hero.atlas", text));
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->pages().size(), 2u);
    const AtlasPage& first = *atlas->pages()[0];
    EXPECT_EQ(first.name, "page.png");
    EXPECT_EQ(first.width, 8);
    EXPECT_EQ(first.format, AtlasFormat::RGBA8888);
    EXPECT_EQ(first.minFilter, AtlasFilter::Nearest);
    EXPECT_EQ(first.uWrap, AtlasWrap::ClampToEdge);
    ASSERT_NE(first.texture.get(), nullptr);
    EXPECT_EQ(first.texture->pixelsWide(), 8);
    const AtlasPage& second = *atlas->pages()[1];
    EXPECT_EQ(second.format, AtlasFormat::RGBA4444);
    EXPECT_EQ(second.magFilter, AtlasFilter::MipMapLinearLinear);
    EXPECT_EQ(second.uWrap, AtlasWrap::Repeat);
    EXPECT_EQ(second.vWrap, AtlasWrap::Repeat);
    EXPECT_EQ(second.texture.get(), nullptr) << "its picture is missing";

    ASSERT_EQ(atlas->regions().size(), 3u);
    const AtlasRegion* turned = atlas->findRegion("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->rotate);
    // Compares addresses: the region refers to the atlas's own page object, not to an equal copy.
    EXPECT_EQ(turned->page, &first);
    // Stored turned, it spans 3 x 2 pixels of the page.
    EXPECT_FLOAT_EQ(turned->u, 2.0f / 8);
    EXPECT_FLOAT_EQ(turned->u2, 5.0f / 8);
    EXPECT_FLOAT_EQ(turned->v2, 2.0f / 4);
    const AtlasRegion* trimmed = atlas->findRegion("trimmed");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->page, &second);
    EXPECT_EQ(trimmed->x, 1);
    EXPECT_EQ(trimmed->y, 2);
    EXPECT_EQ(trimmed->originalWidth, 6);
    EXPECT_EQ(trimmed->offsetX, 3);
    EXPECT_EQ(trimmed->offsetY, 1);
    EXPECT_EQ(trimmed->index, 7);
    // (y 2 + height 2) / page height 4 = 1, with the 4 coming from the size line since this page
    // has no texture.
    EXPECT_FLOAT_EQ(trimmed->v2, 1.0f);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

TEST_F(SkeletonAtlasTest, ReadsTheFourNumberRegionLayout) {
    // The bounds entry gives x, y, width and height as they are before turning. No page.png is
    // written here, which does not stop the atlas from loading.
    auto atlas = SkeletonAtlas::readText("page.png\nsize: 8,4\nr\n  bounds: 1, 1, 3, 1\n  offsets: 1, 0, 5, 2\n  rotate: 90\n",
                                         folder_.path());
    ASSERT_NE(atlas, nullptr);
    const AtlasRegion* region = atlas->findRegion("r");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->x, 1);
    EXPECT_EQ(region->y, 1);
    EXPECT_EQ(region->width, 3);
    EXPECT_EQ(region->height, 1);
    EXPECT_EQ(region->offsetX, 1);
    EXPECT_EQ(region->originalWidth, 5);
    EXPECT_EQ(region->originalHeight, 2);
    EXPECT_TRUE(region->rotate);
    EXPECT_FLOAT_EQ(region->u2, 2.0f / 8);  // turned: 1 wide, 3 high on the page
    // (y 1 + turned height 3) / 4 = 1; without swapping width and height it would be (1 + 1) / 4 =
    // 0.5.
    EXPECT_FLOAT_EQ(region->v2, 1.0f);
}

// A page names its picture beside the atlas: a name that climbs out of the atlas's root (or an
// absolute one) loads nothing, even when the picture it points at exists.
TEST_F(SkeletonAtlasTest, PageNamesThatLeaveTheAtlasRootLoadNothing) {
    testsupport::TempFolder outside;
    writeSkeletonPage(outside, "page.png");
    // The path ends in a slash, so the search starts at size - 2 to skip it and find the one
    // before the last folder name: "/tmp/abc/" gives "abc/", and the result is "../abc/page.png".
    // It reaches the picture as long as both temporary folders share a parent.
    const std::string climbing = "../" + outside.path().substr(outside.path().rfind('/', outside.path().size() - 2) + 1) +
                                 "page.png";
    for (const std::string& name : {climbing, outside.file("page.png")}) {
        auto atlas = SkeletonAtlas::readFile(folder_.write("hero.atlas", skeletonAtlasText(name)));
        ASSERT_NE(atlas, nullptr) << name;
        EXPECT_EQ(atlas->pages()[0]->texture.get(), nullptr) << name;
    }
    // Climbing back down inside the root is fine.
    std::filesystem::create_directories(folder_.file("pics"));
    writeSkeletonPage(folder_, "pics/page.png");
    auto atlas = SkeletonAtlas::readFile(folder_.write("sub/hero.atlas", skeletonAtlasText("../pics/page.png")));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->pages()[0]->texture.get(), nullptr) << "the atlas folder is the root when no search path holds it";
    // The search paths are shared by the whole process, so they are saved here and put back right
    // after the read, before an assertion can end the test early.
    const std::vector<std::string> searched = Files::shared().searchPaths();
    Files::shared().addSearchPath(folder_.path());
    // Reads the same file again with only the search path changed, so the page name may now climb
    // out of sub as long as it stays inside folder_.
    atlas = SkeletonAtlas::readFile(folder_.file("sub/hero.atlas"));
    Files::shared().setSearchPaths(searched);
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->pages()[0]->texture.get(), nullptr) << "inside the package root that holds the atlas";
}

TEST_F(SkeletonAtlasTest, MissingOrMalformedFilesGiveNoAtlas) {
    EXPECT_EQ(SkeletonAtlas::readFile(""), nullptr);
    EXPECT_EQ(SkeletonAtlas::readFile(folder_.file("missing.atlas")), nullptr);
    const char* bad[] = {
        "size: 8,4\n",                                    // entry before any page
        "page.png\nsize: eight,4\n",                      // not a number
        "page.png\nformat: RGBA9999\n",                   // unknown format
        "page.png\nsize: 8,4\nr\n  xy: 1\n",              // one coordinate
        "\n\n",                                           // no page
    };
    for (const char* text : bad) {
        EXPECT_EQ(SkeletonAtlas::readText(text, folder_.path()), nullptr) << text;
    }
}

}  // namespace
}  // namespace brisk::testing
