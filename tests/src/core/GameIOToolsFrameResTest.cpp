#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameIOTools.h"
#include "engine/base/DrainPool.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using brisk::FrameCatalog;
using brisk::TextureStore;

// Sprite sheets in a package folder, loaded into the real texture store and frame catalog on the
// offscreen GL context.
class GameIOToolsFrameResTest : public brisk::testing::RenderTest {
protected:
    void TearDown() override {
        FrameCatalog::shared().removeAll();
        TextureStore::shared().removeAll();
        brisk::DrainPool::current().drain();
    }
    // A w x h picture under `name` in the package (the loader tells formats by their bytes, so a PNG
    // stands in for a ".pvr.ccz" here).
    static void picture(const testsupport::TempFolder& folder, const std::string& name, int w, int h) {
        folder.write(name, "");  // makes its folders
        brisk::testing::writeAtlasPng(folder, name, w, h,
                                      std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0xff0000ffu));
    }
    void picture(const std::string& name, int w, int h) { picture(files_.package_, name, w, h); }
    void frameList(const std::string& name, const char* frame) {
        files_.package_.write(name, brisk::testing::atlasPlist(std::string("<key>") + frame +
                                                                   "</key><dict><key>frame</key><string>{{0,0},{2,2}}"
                                                                   "</string><key>offset</key><string>{0,0}</string>"
                                                                   "<key>sourceSize</key><string>{2,2}</string></dict>",
                                                               1, "ignored.png"));
    }
    testsupport::GameDataFolders files_;
};

TEST_F(GameIOToolsFrameResTest, CompressedPictureIsPreferredAndTheFramesAreBoundToIt) {
    picture("UI/sheet.pvr.ccz", 8, 8);
    picture("UI/sheet.png", 4, 4);
    frameList("UI/sheet.plist", "button_play");
    brisk::Texture* texture = files_.io().loadFrameRes("UI/sheet");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->contentSizeInPixels(), brisk::Size(8, 8));
    EXPECT_EQ(TextureStore::shared().textureForKey("UI/sheet.png"), nullptr);
    ASSERT_NE(FrameCatalog::shared().frame("button_play"), nullptr);
    EXPECT_EQ(FrameCatalog::shared().frame("button_play")->texture(), texture);

    files_.io().releaseFrameRes("UI/sheet");
    EXPECT_EQ(FrameCatalog::shared().frame("button_play"), nullptr);
    EXPECT_EQ(TextureStore::shared().textureForKey("UI/sheet.pvr.ccz"), texture);  // textures stay
}

TEST_F(GameIOToolsFrameResTest, PlainPictureAndDataRootSheets) {
    picture("UI/menu.png", 4, 4);
    frameList("UI/menu.plist", "menu_bg");
    ASSERT_NE(files_.io().loadFrameRes("UI/menu"), nullptr);
    EXPECT_NE(FrameCatalog::shared().frame("menu_bg"), nullptr);

    // A sheet written into the data root hides the package's.
    picture(files_.writable_, "Data/UI/menu.png", 6, 6);
    TextureStore::shared().removeAll();
    brisk::Texture* mine = files_.io().loadFrameRes("UI/menu");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->contentSizeInPixels(), brisk::Size(6, 6));
}

TEST_F(GameIOToolsFrameResTest, MissingPicturesOrFrameListRegisterNothing) {
    frameList("UI/orphan.plist", "orphan_frame");
    EXPECT_EQ(files_.io().loadFrameRes("UI/orphan"), nullptr);
    EXPECT_EQ(FrameCatalog::shared().frame("orphan_frame"), nullptr);
    EXPECT_EQ(files_.io().loadFrameRes("UI/nothing"), nullptr);

    picture("UI/bare.png", 2, 2);
    EXPECT_NE(files_.io().loadFrameRes("UI/bare"), nullptr);  // the picture, without frames
    EXPECT_EQ(FrameCatalog::shared().size(), 0u);
    files_.io().releaseFrameRes("UI/bare");  // no list: nothing to do

    files_.package_.write("UI/broken.png", "not a picture");
    EXPECT_EQ(files_.io().loadFrameRes("UI/broken"), nullptr);
}

TEST_F(GameIOToolsFrameResTest, IconFramesCoverTheWholePictureOrFallBack) {
    picture("Icon/coin.png", 5, 3);
    brisk::ImageFrame* coin = files_.io().getIconSpriteFrame("Icon/coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->rect(), brisk::Rect(0, 0, 5, 3));
    EXPECT_EQ(files_.io().getIconSpriteFrame("Icon/missing"), nullptr);  // no fallback icon either

    picture("Icon/error.pvr.ccz", 2, 2);
    brisk::ImageFrame* fallback = files_.io().getIconSpriteFrame("Icon/missing");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->texture(), TextureStore::shared().textureForKey("Icon/error.pvr.ccz"));
    EXPECT_EQ(fallback->rect(), brisk::Rect(0, 0, 2, 2));
}

}  // namespace
