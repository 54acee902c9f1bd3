/*
 * Follows sprite sheets from package files through GameIOTools into the shared texture store and
 * frame catalog. loadFrameRes takes a name without extension, finds a picture and registers the
 * frames of the plist beside it, and releaseFrameRes takes the frames out again but leaves the
 * texture. requestFrameRes has the list parsed on the workers beforehand, and later loads use that
 * result until FrameListsAhead::dropAll. Since these stores outlive a test, the fixture empties
 * them after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FrameListsAhead.h"
#include "core/GameIOTools.h"
#include "engine/base/DrainPool.h"
#include "engine/base/WorkerQueue.h"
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
    // Lists read ahead, frames and textures would otherwise be found by the next test under the
    // same names. The pool is drained last, after the stores have given up their entries.
    void TearDown() override {
        FrameListsAhead::dropAll();
        FrameCatalog::shared().removeAll();
        TextureStore::shared().removeAll();
        brisk::DrainPool::current().drain();
    }
    // A w x h picture under `name` in the package (the loader tells formats by their bytes, so a PNG
    // stands in for a ".pvr.ccz" here).
    static void picture(const testsupport::TempFolder& folder, const std::string& name, int w, int h) {
        folder.write(name, "");  // makes its folders
        // The pixels are all alike; the tests tell pictures apart by width and height, so two
        // pictures that compete for one name need different sizes.
        brisk::testing::writeAtlasPng(folder, name, w, h,
                                      std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0xff0000ffu));
    }
    void picture(const std::string& name, int w, int h) { picture(files_.package_, name, w, h); }
    // Writes a list with a single 2 x 2 frame at the origin. The picture it names does not exist:
    // the frames are bound to the texture loaded for the sheet, not to the name inside the list.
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
    // 8 x 8 is the size of the .pvr.ccz and 4 x 4 that of the .png, so the size shows which one
    // was taken.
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
    // Drops the 4 x 4 texture loaded above, so that the next load has to go to the files again and
    // can find the new picture.
    TextureStore::shared().removeAll();
    brisk::Texture* mine = files_.io().loadFrameRes("UI/menu");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->contentSizeInPixels(), brisk::Size(6, 6));
}

TEST_F(GameIOToolsFrameResTest, MissingPicturesOrFrameListRegisterNothing) {
    frameList("UI/orphan.plist", "orphan_frame");
    EXPECT_EQ(files_.io().loadFrameRes("UI/orphan"), nullptr);
    // A list without a picture must not leave frames behind, as there would be no texture to bind
    // them to.
    EXPECT_EQ(FrameCatalog::shared().frame("orphan_frame"), nullptr);
    EXPECT_EQ(files_.io().loadFrameRes("UI/nothing"), nullptr);

    picture("UI/bare.png", 2, 2);
    EXPECT_NE(files_.io().loadFrameRes("UI/bare"), nullptr);  // the picture, without frames
    EXPECT_EQ(FrameCatalog::shared().size(), 0u);
    files_.io().releaseFrameRes("UI/bare");  // no list: nothing to do

    files_.package_.write("UI/broken.png", "not a picture");
    // The file is found but cannot be decoded, which gives null just like a missing one.
    EXPECT_EQ(files_.io().loadFrameRes("UI/broken"), nullptr);
}

TEST_F(GameIOToolsFrameResTest, IconFramesCoverTheWholePictureOrFallBack) {
    picture("Icon/coin.png", 5, 3);
    brisk::ImageFrame* coin = files_.io().getIconSpriteFrame("Icon/coin");
    ASSERT_NE(coin, nullptr);
    // No frame list is involved: the frame spans the picture's full 5 x 3 pixels from the origin.
    EXPECT_EQ(coin->rect(), brisk::Rect(0, 0, 5, 3));
    EXPECT_EQ(files_.io().getIconSpriteFrame("Icon/missing"), nullptr);  // no fallback icon either

    picture("Icon/error.pvr.ccz", 2, 2);
    // The same name gave null a moment ago. Now that an error icon exists it gives that one, so
    // the earlier miss was not remembered.
    brisk::ImageFrame* fallback = files_.io().getIconSpriteFrame("Icon/missing");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->texture(), TextureStore::shared().textureForKey("Icon/error.pvr.ccz"));
    EXPECT_EQ(fallback->rect(), brisk::Rect(0, 0, 2, 2));
}

// A frame list parsed on the workers gives the frames parsing it in place gives (a rotated, trimmed
// frame and a plain one), for every load of its sheet until the lists are dropped; an unreadable list
// read ahead leaves the load to read the file itself.
TEST_F(GameIOToolsFrameResTest, AFrameListReadAheadGivesTheFramesOfParsingInPlaceUntilDropped) {
    // Holds a frame's values by copy, because the catalog is emptied between the two loads being
    // compared and a frame pointer might not outlast that.
    struct Seen {
        brisk::Rect rect;
        bool rotated;
        brisk::Vec2 offset;
        brisk::Size original;
        bool operator==(const Seen& o) const {
            return rect == o.rect && rotated == o.rotated && offset == o.offset && original == o.original;
        }
    };
    const auto seen = [](const char* name) {
        const brisk::ImageFrame* frame = FrameCatalog::shared().frame(name);
        // A frame that is not registered becomes an all-zero Seen, so a missing frame shows up as
        // a failed comparison instead of a null access.
        return frame == nullptr ? Seen{{}, false, {}, {}}
                                : Seen{frame->rect(), frame->rotated(), frame->offset(), frame->originalSizeInPixels()};
    };
    picture("UI/ahead.png", 16, 16);
    files_.package_.write("UI/ahead.plist",
                          brisk::testing::atlasPlist("<key>turned</key><dict><key>frame</key><string>{{2,3},{5,4}}</string>"
                                                     "<key>offset</key><string>{1,-1}</string><key>rotated</key><true/>"
                                                     "<key>sourceSize</key><string>{9,8}</string></dict>"
                                                     "<key>plain</key><dict><key>frame</key><string>{{8,0},{4,4}}</string>"
                                                     "<key>offset</key><string>{0,0}</string>"
                                                     "<key>sourceSize</key><string>{4,4}</string></dict>",
                                                     2, "ahead.png"));
    // The first load parses the list in place and sets the values that the later loads are
    // measured against.
    ASSERT_NE(files_.io().loadFrameRes("UI/ahead"), nullptr);
    const Seen turned = seen("turned"), plain = seen("plain");
    // Guards the comparison itself: a missing frame would read as not rotated, and two missing
    // frames would compare as equal.
    ASSERT_TRUE(turned.rotated);
    // With both stores empty, the loads below have to register the frames anew; leftovers from the
    // first load would pass the checks by themselves.
    FrameCatalog::shared().removeAll();
    TextureStore::shared().removeAll();

    ASSERT_TRUE(files_.io().requestFrameRes("UI/ahead"));
    // The workers must be done with the old list before the file is overwritten, or they might
    // read the new one.
    brisk::WorkerQueue::shared().waitIdle();
    frameList("UI/ahead.plist", "rewritten");  // what a read in place would see now
    // Loads twice to show that the first load does not use up the list read ahead.
    for (int load = 0; load < 2; ++load) {
        ASSERT_NE(files_.io().loadFrameRes("UI/ahead"), nullptr);
        EXPECT_TRUE(seen("turned") == turned) << load;
        EXPECT_TRUE(seen("plain") == plain) << load;
        EXPECT_EQ(FrameCatalog::shared().frame("rewritten"), nullptr) << load;
    }
    FrameListsAhead::dropAll();
    ASSERT_NE(files_.io().loadFrameRes("UI/ahead"), nullptr);
    EXPECT_NE(FrameCatalog::shared().frame("rewritten"), nullptr) << "dropped: read in place";

    picture("UI/bad.png", 4, 4);
    files_.package_.write("UI/bad.plist", "<plist><dict><key>frames</key>");
    // The request is accepted although the list is cut off in the middle, so a true result does
    // not promise a usable list.
    ASSERT_TRUE(files_.io().requestFrameRes("UI/bad"));
    brisk::WorkerQueue::shared().waitIdle();
    // Repaired only once the workers are idle, so the frame "mended" can come from nowhere but a
    // read during the load itself.
    frameList("UI/bad.plist", "mended");
    ASSERT_NE(files_.io().loadFrameRes("UI/bad"), nullptr);
    EXPECT_NE(FrameCatalog::shared().frame("mended"), nullptr) << "an unreadable list ahead: the file is read";
}

}  // namespace
