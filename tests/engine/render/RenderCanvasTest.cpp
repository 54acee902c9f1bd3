/*
 * Draws nodes into off-screen canvases, then checks the result by reading the canvas back, by
 * showing it in a frame, or by saving it as a PNG. Whatever is visited between beginWithClear and
 * end lands in the canvas; after end the canvas can be read, saved or visited like any other node.
 * Pixels read from a canvas count rows from the top, those of a frame from the bottom.
 */
#include "engine/render/RenderCanvas.h"

#include "engine/platform/Files.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {
namespace {

constexpr std::uint32_t RED = rgba(255, 0, 0), BLUE = rgba(0, 0, 255), GREEN = rgba(0, 255, 0), K = rgba(0, 0, 0);

class RenderCanvasTest : public RenderTest {};

// Draws a red 8 x 8 square at the canvas's lower-left over a blue clear, then shows the canvas at
// (20, 20) in a frame: it must come out upright.
TEST_F(RenderCanvasTest, DrawnSceneRoundTripsInEveryFormat) {
    // The colours use only 0 and 255, which even four bits per channel hold exactly, so one set of
    // expectations serves all three formats.
    for (PixelFormat format : {PixelFormat::RGBA8888, PixelFormat::RGB888, PixelFormat::RGBA4444}) {
        SCOPED_TRACE(pixelFormatName(format));
        // The fraction is dropped: 16.7 gives a canvas 16 wide.
        Retained<RenderCanvas> canvas(RenderCanvas::create(16.7f, 16, format));
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->contentSize(), Size(16, 16));
        EXPECT_EQ(canvas->pixelFormat(), format);
        Retained<ColorLayer> square(ColorLayer::create(Rgba8(255, 0, 0, 255), 8, 8));
        canvas->beginWithClear({0, 0, 1, 1}, &renderer_);
        square->visit(&renderer_, Mat4::identity(), 0);
        canvas->end();

        Image pixels;
        ASSERT_TRUE(canvas->readPixels(pixels));
        // Row 14 from the top is the second from the bottom, inside the square; (14, 1) is near
        // the upper right, where only the clear shows.
        EXPECT_EQ(hex(pixels.rgbaAt(1, 14)), hex(RED));
        EXPECT_EQ(hex(pixels.rgbaAt(14, 1)), hex(BLUE));

        canvas->setAnchorPoint({0, 0});
        canvas->setPosition(20, 20);
        Image frame = drawFrame([&](Renderer& r) { canvas->visit(&r, Mat4::identity(), 0); });
        // The canvas covers 20 to 35 on both axes: (21, 21) is in its lower-left square, (34, 34)
        // in the blue, and (37, 37) outside it.
        EXPECT_EQ(hex(at(frame, 21, 21)), hex(RED));
        EXPECT_EQ(hex(at(frame, 34, 34)), hex(BLUE));
        EXPECT_EQ(hex(at(frame, 37, 37)), hex(K));
    }
}

TEST_F(RenderCanvasTest, CanvasesNestInsideAFrame) {
    Retained<RenderCanvas> outer(RenderCanvas::create(16, 16));
    Retained<RenderCanvas> inner(RenderCanvas::create(8, 8, PixelFormat::RGBA4444));
    Retained<ColorLayer> green(ColorLayer::create(Rgba8(0, 255, 0, 255), 8, 8));
    inner->setAnchorPoint({0, 0});
    inner->setPosition(8, 0);
    outer->setAnchorPoint({0, 0});
    // The inner canvas ends before it is visited, and that visit comes before the outer one ends,
    // so its picture lands in the outer canvas. This works only if ending the inner canvas brings
    // back drawing to the outer one.
    Image frame = drawFrame([&](Renderer& r) {
        outer->beginWithClear({1, 0, 0, 1}, &r);
        inner->beginWithClear({0, 0, 0, 0}, &r);
        EXPECT_TRUE(inner->isDrawing());
        green->visit(&r, Mat4::identity(), 0);
        inner->end();
        inner->visit(&r, Mat4::identity(), 0);
        outer->end();
        outer->visit(&r, Mat4::identity(), 0);
    });
    // The inner canvas fills x 8 to 15 and y 0 to 7 of the outer; the two red samples lie to its
    // left and above it.
    EXPECT_EQ(hex(at(frame, 10, 2)), hex(GREEN));
    EXPECT_EQ(hex(at(frame, 2, 2)), hex(RED));
    EXPECT_EQ(hex(at(frame, 10, 12)), hex(RED));
}

TEST_F(RenderCanvasTest, SavesPngWithAndWithoutAlpha) {
    testsupport::TempFolder folder;
    // The writable path belongs to a shared object, so the old one is kept and put back at the
    // end.
    std::string savedWritable = Files::shared().writablePath();
    Files::shared().setWritablePath(folder.path());
    Retained<RenderCanvas> canvas(RenderCanvas::create(4, 4));
    canvas->beginWithClear({0, 1, 0, 0.5f}, &renderer_);
    canvas->end();

    std::string reported;
    // A bare file name is resolved against the writable path, and the callback receives the full
    // path.
    EXPECT_TRUE(canvas->saveToPng("shot.png", true, [&](RenderCanvas* c, const std::string& path) {
        EXPECT_EQ(c, canvas.get());
        reported = path;
    }));
    EXPECT_EQ(reported, folder.file("shot.png"));
    Image withAlpha;
    // Turned off so that the pixels show what the file stores; multiplied on load, the green would
    // come back near 128. The setting is static, hence the switch back below.
    Image::setPremultiplyOnLoad(false);
    ASSERT_TRUE(withAlpha.loadFile(reported));
    EXPECT_EQ(withAlpha.format(), PixelFormat::RGBA8888);
    // Stored straight: full green at half alpha.
    std::uint32_t c = withAlpha.rgbaAt(0, 0);
    // Alpha sits in the lowest byte, so the shift leaves red, green and blue. Half alpha is 127.5,
    // which may round either way, hence the tolerance.
    EXPECT_EQ(c >> 8, 0x00ff00u);
    EXPECT_NEAR(static_cast<int>(c & 0xff), 128, 1);

    // An absolute path is used as it stands.
    ASSERT_TRUE(canvas->saveToPng(folder.file("opaque.png"), false));
    Image opaque;
    ASSERT_TRUE(opaque.loadFile(folder.file("opaque.png")));
    Image::setPremultiplyOnLoad(true);
    EXPECT_EQ(opaque.format(), PixelFormat::RGB888);
    EXPECT_FALSE(canvas->saveToPng("/nonexistent/folder/x.png"));
    Files::shared().setWritablePath(savedWritable);
}

TEST_F(RenderCanvasTest, BeginWithoutRendererUsesTheCurrentOne) {
    Renderer::setCurrent(&renderer_);
    Retained<RenderCanvas> canvas(RenderCanvas::create(4, 4));
    canvas->beginWithClear({1, 1, 0, 1});
    canvas->end();
    Image pixels;
    ASSERT_TRUE(canvas->readPixels(pixels));
    EXPECT_EQ(hex(pixels.rgbaAt(2, 2)), hex(rgba(255, 255, 0)));
    // The renderer belongs to this test's fixture, so the current pointer must not outlive it.
    Renderer::setCurrent(nullptr);
}

}  // namespace
}  // namespace brisk::testing
