/*
 * Checks how image files become textures: the upload format chosen, the size in points, the colour
 * drawn and the caching in the shared store. Files are written to the fixture's temporary folder
 * by writePng and read back through Texture::createFromFile or TextureStore. The default pixel
 * format and the content scale are static state of Texture, and the store is one shared object, so
 * the tests set that state before relying on it and set it back at the end.
 */
#include "engine/render/Texture.h"

#include "engine/base/DrainPool.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {
namespace {

class TextureTest : public RenderTest {
protected:
    // The pixels hold four bytes each with alpha and three without, so a 1 x 1 opaque image takes
    // {255, 0, 0}. Returns the full path of the file, which also serves as its key in the store.
    std::string writePng(const std::string& name, int w, int h, std::vector<std::uint8_t> pixels, bool alpha) {
        Image image;
        EXPECT_TRUE(image.setPixels(w, h, alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888, std::move(pixels), false));
        EXPECT_TRUE(image.savePng(folder_.file(name), alpha));
        return folder_.file(name);
    }
    testsupport::TempFolder folder_;
};

TEST_F(TextureTest, DefaultPixelFormatDecidesTheUploadFormat) {
    std::string withAlpha = writePng("alpha.png", 1, 1, {255, 0, 0, 255}, true);
    std::string opaque = writePng("opaque.png", 1, 1, {255, 0, 0}, false);
    struct Case {
        PixelFormat defaultFormat;
        PixelFormat alphaResult;
        PixelFormat opaqueResult;
    };
    // The opaque file departs from the default format in one case, RGBA8888, where it goes up as
    // RGB888; RGBA4444 is kept even without alpha.
    const Case cases[] = {
        {PixelFormat::RGBA8888, PixelFormat::RGBA8888, PixelFormat::RGB888},
        {PixelFormat::RGBA4444, PixelFormat::RGBA4444, PixelFormat::RGBA4444},
        {PixelFormat::RGB888, PixelFormat::RGB888, PixelFormat::RGB888},
        {PixelFormat::RGB565, PixelFormat::RGB565, PixelFormat::RGB565},
    };
    PixelFormat saved = Texture::defaultPixelFormat();
    for (const Case& c : cases) {
        SCOPED_TRACE(pixelFormatName(c.defaultFormat));
        Texture::setDefaultPixelFormat(c.defaultFormat);
        Retained<Texture> a(Texture::createFromFile(withAlpha));
        Retained<Texture> b(Texture::createFromFile(opaque));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->pixelFormat(), c.alphaResult);
        EXPECT_EQ(b->pixelFormat(), c.opaqueResult);
    }
    Texture::setDefaultPixelFormat(saved);
}

TEST_F(TextureTest, ContentSizeInPointsFollowsTheScale) {
    Retained<Texture> t(Texture::createFromData(nullptr, PixelFormat::RGBA8888, 40, 20, true));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->contentSizeInPixels(), Size(40, 20));
    EXPECT_EQ(t->contentSize(), Size(40, 20));
    // The texture made before the change reports 40 / 2 by 20 / 2 afterwards, so its size in
    // points is not fixed at creation.
    Texture::setContentScale(2.0f);
    EXPECT_EQ(t->contentSize(), Size(20, 10));
    Texture::setContentScale(1.0f);
}

// A half-transparent PNG drawn with the standard blend over black gives half the colour whatever the
// format it was uploaded in.
TEST_F(TextureTest, TranslucentPngDrawsTheSameInEveryAlphaFormat) {
    std::string path = writePng("half.png", 1, 1, {255, 255, 0, 128}, true);
    PixelFormat saved = Texture::defaultPixelFormat();
    for (PixelFormat format : {PixelFormat::RGBA8888, PixelFormat::RGBA4444}) {
        SCOPED_TRACE(pixelFormatName(format));
        Texture::setDefaultPixelFormat(format);
        Retained<Texture> t(Texture::createFromFile(path));
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->premultipliedAlpha());
        Quad q = quad(0, 0, 8, 8);
        Image frame = drawFrame([&](Renderer& r) {
            // The texture's colour is already multiplied by alpha, so the blend must not do it
            // again: red would fall from 128 to about 64.
            r.addQuads(0, Mat4::identity(), &q, 1, {t.get(), nullptr, BlendFunc::premultiplied()});
        });
        std::uint32_t c = at(frame, 4, 4);
        int red = static_cast<int>(c >> 24), blue = static_cast<int>((c >> 8) & 0xff);
        // RGBA4444 keeps 16 levels, 17 apart, so 128 comes back as 119 or 136; a tolerance of 9
        // covers both.
        EXPECT_NEAR(red, 128, 9);
        EXPECT_EQ(blue, 0);
    }
    Texture::setDefaultPixelFormat(saved);
}

TEST_F(TextureTest, StoreLoadsOnceAndDropsUnused) {
    TextureStore& store = TextureStore::shared();
    store.removeAll();
    std::string path = writePng("one.png", 2, 2, std::vector<std::uint8_t>(16, 200), true);
    Texture* first = store.addImage(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store.addImage(path), first);
    EXPECT_EQ(store.textureForKey(path), first);
    EXPECT_EQ(first->sourcePath(), path);
    EXPECT_EQ(store.addImage(folder_.file("absent.png")), nullptr);

    Retained<Texture> kept(first);
    std::string other = writePng("two.png", 1, 1, {1, 2, 3, 4}, true);
    ASSERT_NE(store.addImage(other), nullptr);
    // Drained first, so that references still waiting in the pool do not make two.png look used.
    // That leaves one.png, held by kept, as the one to survive.
    DrainPool::current().drain();
    EXPECT_EQ(store.removeUnusedTextures(), 1u);
    EXPECT_EQ(store.textureForKey(other), nullptr);
    EXPECT_EQ(store.textureForKey(path), first);
    // Removal by key works on a texture still in use; kept goes on owning it.
    store.removeTextureForKey(path);
    EXPECT_EQ(store.size(), 0u);
}

}  // namespace
}  // namespace brisk::testing
