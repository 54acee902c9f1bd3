// The package's sprite sheets, read through the engine's own readers: every frame the sources promise
// is there at its size, the ".pvr.ccz" forms hold the pixels of the ".png" forms, and trimmed and turned
// frames draw exactly the picture that was drawn for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/base/Counted.h"
#include "engine/math/Mat4.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"
#include "tests/tools/package/PackageTestSupport.h"

namespace {

using namespace packagetest;

// Loads the built sheets into the engine's frame catalog and checks them in three steps: frame
// sizes against the sources, decoded pixels of one file form against the other, and rendered
// sprites against pictures painted afresh from their recipes. The catalog and the texture store
// are shared by the whole process, so a test adds an atlas before it looks up a frame and TearDown
// empties both. drawSprite finds its frame in that catalog and needs the renderer that SetUp
// initialised.
class PackageAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here makes the test framework skip the test body, so no test draws
        // without a view or a working renderer. TearDown still runs.
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        ASSERT_TRUE(renderer_.init());
        // Pixels that trimming cut away are not drawn at all, so they read back as this clear
        // colour and must be zero in all four channels.
        renderer_.setClearColor({0, 0, 0, 0});
    }
    void TearDown() override {
        // Frames refer to textures, so the catalog is emptied before the store.
        brisk::FrameCatalog::shared().removeAll();
        brisk::TextureStore::shared().removeAll();
    }

    // The same path adds an atlas to the catalog and removes it again, so both calls must build it
    // here.
    static std::string plistOf(const std::string& atlas) { return packageDir() + "/" + atlas + ".plist"; }

    // Draws a frame's sprite at its untrimmed size, lower-left corner at the origin, onto clear black.
    brisk::Image drawSprite(const std::string& name, int width, int height) {
        brisk::Image out;
        brisk::Retained<brisk::Sprite> sprite(brisk::Sprite::createWithFrameName(name));
        EXPECT_TRUE(sprite) << name;
        // ASSERT cannot be used in a function that returns a value. The empty image goes back
        // instead, and the caller checks the width before it reads pixels.
        if (!sprite) return out;
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(0, 0);
        brisk::Retained<brisk::RenderTarget> target(brisk::RenderTarget::create(width, height));
        // One world unit covers one pixel: a frame of 64 by 32 is projected from 0..64 and 0..32
        // onto a target of 64 by 32, so nothing is scaled.
        renderer_.beginFrame(brisk::Mat4::orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024),
                             width, height, target->framebuffer());
        sprite->visit(&renderer_, brisk::Mat4::identity(), 0);
        renderer_.endFrame();
        EXPECT_TRUE(target->readPixels(out));
        return out;
    }

    brisk::Renderer renderer_;
};

TEST_F(PackageAtlasTest, EveryPromisedFrameLoadsAtItsSize) {
    const auto atlases = promisedAtlases();
    ASSERT_GE(atlases.size(), 20u);
    for (const auto& atlas : atlases) {
        SCOPED_TRACE(atlas.first);
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(plistOf(atlas.first)));
        for (const PromisedFrame& promised : atlas.second) {
            brisk::ImageFrame* frame = brisk::FrameCatalog::shared().frame(promised.name);
            ASSERT_NE(frame, nullptr) << promised.name;
            EXPECT_EQ(frame->originalSize(), brisk::Size(static_cast<float>(promised.width), static_cast<float>(promised.height)))
                << promised.name;
            // Trimming may make the stored rectangle smaller than the promised picture, but never
            // larger.
            EXPECT_LE(frame->rect().size.width, promised.width) << promised.name;
            EXPECT_LE(frame->rect().size.height, promised.height) << promised.name;
        }
        // Removed before the next atlas is added, so a frame missing there cannot be answered by a
        // namesake from this one.
        brisk::FrameCatalog::shared().removeAtlas(plistOf(atlas.first));
    }
}

TEST_F(PackageAtlasTest, CompressedSheetsHoldThePixelsOfTheirPngs) {
    int compared = 0;
    for (const auto& atlas : promisedAtlases()) {
        const std::string base = packageDir() + "/" + atlas.first;
        // Sheets without a compressed form are passed over; the count checked at the end keeps the
        // test from succeeding with too few comparisons.
        if (readFile(base + ".pvr.ccz").empty()) continue;
        SCOPED_TRACE(atlas.first);
        brisk::Image png, pvr;
        ASSERT_TRUE(png.loadFile(base + ".png"));
        ASSERT_TRUE(pvr.loadFile(base + ".pvr.ccz"));
        EXPECT_EQ(pvr.width(), png.width());
        EXPECT_EQ(pvr.height(), png.height());
        // Equal bytes mean the same picture only if size, format and alpha handling agree too.
        EXPECT_EQ(pvr.format(), png.format());
        EXPECT_EQ(pvr.premultiplied(), png.premultiplied());
        EXPECT_TRUE(pvr.pixels() == png.pixels());
        // The frames bind to the compressed texture as the game's loader does it.
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(base + ".plist", base + ".pvr.ccz"));
        EXPECT_NE(brisk::FrameCatalog::shared().frame(atlas.second.front().name), nullptr);
        ++compared;
    }
    EXPECT_GE(compared, 5);
}

TEST_F(PackageAtlasTest, TrimmedAndTurnedFramesDrawTheirPictures) {
    const auto atlases = promisedAtlases();
    FramePainter painter(std::string(PACKAGE_FONT_DIR) + "/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(painter.ready());
    int turned = 0, trimmed = 0;
    for (const char* name : {"Texture/GamePlay-4", "Texture/GamePlay-5", "Texture/GameUI-0", "Texture/BallDeadBoom"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(plistOf(name)));
        for (const PromisedFrame& promised : atlases.at(name)) {
            brisk::ImageFrame* frame = brisk::FrameCatalog::shared().frame(promised.name);
            ASSERT_NE(frame, nullptr);
            // With smoothing on, neighbouring texels could blend into a pixel and hide or fake a
            // difference.
            frame->texture()->setSmooth(false);
            turned += frame->rotated() ? 1 : 0;
            trimmed += frame->rect().size != frame->originalSize() ? 1 : 0;

            rapidjson::Document recipe;
            recipe.Parse(promised.recipe.c_str());
            Picture picture;
            std::string error;
            ASSERT_TRUE(painter.paint(recipe, promised.width, promised.height, picture, error)) << error;
            const brisk::Image drawn = drawSprite(promised.name, promised.width, promised.height);
            ASSERT_EQ(drawn.width(), promised.width);
            // Each pixel, premultiplied as the engine blends it, within rounding of the picture's own.
            int worst = 0;
            for (int y = 0; y < promised.height; ++y) {
                for (int x = 0; x < promised.width; ++x) {
                    const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
                    // Red sits in the top byte and alpha in the lowest: 0x804020ff splits into
                    // 128, 64, 32 and 255.
                    const std::uint32_t got = drawn.rgbaAt(x, y);
                    const int channels[4] = {static_cast<int>(got >> 24), static_cast<int>((got >> 16) & 0xff),
                                             static_cast<int>((got >> 8) & 0xff), static_cast<int>(got & 0xff)};
                    for (int c = 0; c < 4; ++c) {
                        // The painted picture holds straight alpha, so colour is multiplied by
                        // alpha here and rounded to nearest: 201 at alpha 128 gives (25728 + 127)
                        // / 255 = 101. Alpha itself is compared unchanged.
                        const int want = c == 3 ? p[3] : (p[c] * p[3] + 127) / 255;
                        worst = std::max(worst, std::abs(channels[c] - want));
                    }
                }
            }
            EXPECT_LE(worst, 2) << promised.name << (frame->rotated() ? " (turned)" : "");
        }
    }
    // Without these floors the test could pass on sheets where no frame was turned or trimmed.
    EXPECT_GE(turned, 3);
    EXPECT_GE(trimmed, 10);
}

}  // namespace
