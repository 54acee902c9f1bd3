// Every kind of GL object of the engine follows a replaced context (what a lost context needs): a
// frame drawn with textures from a file and from data (with a region update), a text label (its glyph
// atlas), a render target drawn into and shown, a state with uniforms (a texture on a second unit among
// them) and the renderer's own buffers; the shared test context is replaced, and the same frame is drawn
// again with the same objects: the same pixels, no GL error. A target drawn once and then only shown
// keeps what it drew, in every format a target draws into.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/DrainPool.h"
#include "engine/render/ContextObject.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderState.h"
#include "engine/render/TextLabel.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Tints the node's texture and adds a second texture (unit 1) sampled at the same place.
constexpr const char* kTwoTexturesFragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_second;
uniform vec3 u_tint;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(c.rgb * u_tint, c.a) * v_fragmentColor + texture2D(u_second, v_texCoord) * 0.5;
}
)";

class ContextObjectTest : public RenderTest {
protected:
    // What a test let go of ends with it, not in the next test's context change.
    void TearDown() override { DrainPool::current().drain(); }
};

TEST_F(ContextObjectTest, AReplacedContextDrawsTheSameFrameWithTheSameObjects) {
    testsupport::TempFolder folder;
    Image picture;
    ASSERT_TRUE(picture.setPixels(2, 1, PixelFormat::RGBA8888, {255, 0, 0, 255, 0, 0, 255, 255}, true));
    const std::string file = folder.file("two.png");
    ASSERT_TRUE(picture.savePng(file, true));
    Retained<Texture> fromFile(Texture::createFromFile(file));
    ASSERT_NE(fromFile.get(), nullptr);
    fromFile->setSmooth(false);
    Retained<Texture> fromData(makeTexture(2, 2, {rgba(0, 255, 0), rgba(0, 255, 0), rgba(0, 255, 0), rgba(0, 255, 0)}));
    const std::uint8_t yellow[] = {255, 255, 0, 255};
    fromData->updateRegion(1, 0, 1, 1, yellow);
    Retained<TextLabel> label(TextLabel::create("Hi", kFont, 20));
    ASSERT_NE(label.get(), nullptr);
    label->setPosition(40, 10);
    Retained<RenderTarget> inner(RenderTarget::create(16, 16));
    ASSERT_NE(inner.get(), nullptr);
    ShaderProgram* program =
        ShaderCache::shared().programFromSources(ShaderCache::standardVertexSource(), kTwoTexturesFragment);
    ASSERT_NE(program, nullptr);
    Retained<ShaderState> state(ShaderState::create(program));
    state->setVec3("u_tint", {0, 1, 1});
    state->setTexture("u_second", fromData.get(), 1);

    auto frame = [&] {
        return drawFrame([&](Renderer& r) {
            Quad a = quad(0, 32, 16, 16), b = quad(16, 32, 16, 16), c = quad(32, 32, 16, 16), d = quad(48, 32, 16, 16);
            r.addQuads(0, Mat4::identity(), &a, 1, {fromFile.get(), nullptr, BlendFunc::premultiplied()});
            r.addQuads(0, Mat4::identity(), &b, 1, {fromData.get(), nullptr, BlendFunc::premultiplied()});
            r.addQuads(0, Mat4::identity(), &c, 1, {fromFile.get(), state.get(), BlendFunc::premultiplied()});
            inner->beginWithClear(r, {0, 0, 1, 1});
            Quad inside = quad(4, 4, 8, 8);
            r.addQuads(0, Mat4::identity(), &inside, 1, {fromData.get(), nullptr, BlendFunc::premultiplied()});
            inner->end(r);
            r.addQuads(0, Mat4::identity(), &d, 1, {inner->texture(), nullptr, BlendFunc::premultiplied()});
            label->visit(&r, Mat4::identity(), kVisitTransformDirty);
        });
    };
    const Image before = frame();
    EXPECT_EQ(at(before, 4, 40), rgba(255, 0, 0)) << "the file's left pixel";
    EXPECT_EQ(at(before, 28, 44), rgba(255, 255, 0)) << "the region update";
    const void* first = ContextObjects::shared().context();

    ASSERT_TRUE(view_->recreateContext());
    EXPECT_NE(ContextObjects::shared().context(), first);
    const Image after = frame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(after.width(), before.width());
    int differing = 0;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            if (at(after, x, y) != at(before, x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "at 4,40 " << hex(at(after, 4, 40)) << ", 28,44 " << hex(at(after, 28, 44)) << ", 40,40 "
                            << hex(at(after, 40, 40)) << ", 56,40 " << hex(at(after, 56, 40));
    int text = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 40; x < kFrame; ++x)
            if (at(after, x, y) != rgba(0, 0, 0)) ++text;
    EXPECT_GT(text, 20) << "the label's glyphs are drawn";
}

// Drawn once, then the context is replaced: a keeping target reads back the same pixels without being
// drawn again, also when only its texture is left (a sprite showing a canvas that is gone), and a
// target that does not keep comes back transparent.
TEST_F(ContextObjectTest, ATargetDrawnOnceKeepsItsPicturesInANewContext) {
    Retained<Texture> squares(makeTexture(2, 2, {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 255)}));
    auto drawOnce = [&](RenderTarget& target) {
        target.beginWithClear(renderer_, {0, 0, 0, 1});
        Quad q = quad(2, 2, 12, 12);
        renderer_.addQuads(0, Mat4::identity(), &q, 1, {squares.get(), nullptr, BlendFunc::premultiplied()});
        target.end(renderer_);
    };
    struct Case {
        PixelFormat format;
        bool keeps;
    };
    const Case cases[] = {{PixelFormat::RGBA8888, true}, {PixelFormat::RGB888, true}, {PixelFormat::RGBA4444, true},
                          {PixelFormat::RGB565, true},   {PixelFormat::RGB5A1, true}, {PixelFormat::RGBA8888, false}};
    std::vector<Retained<RenderTarget>> targets;
    std::vector<Image> drawn;
    for (const Case& c : cases) {
        targets.emplace_back(RenderTarget::create(16, 16, c.format));
        ASSERT_NE(targets.back().get(), nullptr) << pixelFormatName(c.format);
        targets.back()->setKeepsContent(c.keeps);
        drawOnce(*targets.back().get());
        drawn.emplace_back();
        ASSERT_TRUE(targets.back()->readPixels(drawn.back()));
    }
    // A kept picture whose target is gone: its texture alone keeps it.
    Retained<Texture> orphan;
    {
        Retained<RenderTarget> gone(RenderTarget::create(16, 16));
        gone->setKeepsContent(true);
        drawOnce(*gone.get());
        orphan.reset(gone->texture());
    }
    auto shown = [&] {
        return drawFrame([&](Renderer& r) {
            Quad q = quad(0, 0, 16, 16);
            r.addQuads(0, Mat4::identity(), &q, 1, {orphan.get(), nullptr, BlendFunc::premultiplied()});
        });
    };
    const Image orphanBefore = shown();
    EXPECT_EQ(at(drawn[0], 4, 4), rgba(0, 0, 255)) << "the picture's bottom-left square";

    ASSERT_TRUE(view_->recreateContext());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(std::string(pixelFormatName(cases[i].format)) + (cases[i].keeps ? " kept" : " not kept"));
        Image after;
        ASSERT_TRUE(targets[i]->readPixels(after));
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (after.rgbaAt(x, y) != drawn[i].rgbaAt(x, y)) ++differing;
        if (cases[i].keeps) {
            EXPECT_EQ(differing, 0) << "at 4,4 " << hex(after.rgbaAt(4, 4)) << " was " << hex(drawn[i].rgbaAt(4, 4));
        } else {
            EXPECT_EQ(after.rgbaAt(4, 4), rgba(0, 0, 0, 0)) << "undrawn content is cleared";
        }
    }
    const Image orphanAfter = shown();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(at(orphanAfter, 4, 11), at(orphanBefore, 4, 11));
    EXPECT_EQ(at(orphanAfter, 11, 4), at(orphanBefore, 11, 4));
    EXPECT_NE(at(orphanAfter, 4, 11), rgba(0, 0, 0)) << "the orphan's picture is shown, not the clear colour";
}

// Faces are shared by font and size for the life of the process, so their glyph pages outlive the view
// they were first drawn on: a second run of the game in one process ends its view and draws on a new
// one, with the glyphs already on a page and new ones added to it.
TEST_F(ContextObjectTest, SharedGlyphPagesDrawOnTheViewAfterTheOneTheyWereMadeOn) {
    constexpr float kOwnSize = 23;  // a face no other test has made
    Retained<TextLabel> hi(TextLabel::create("Hi", kFont, kOwnSize));
    ASSERT_NE(hi.get(), nullptr);
    hi->setPosition(20, 40);
    Image first;
    {
        std::unique_ptr<OffscreenRenderView> firstRun = OffscreenRenderView::create(kFrame, kFrame);
        ASSERT_NE(firstRun, nullptr);
        first = drawOnView(*firstRun, [&](Renderer& r) { hi->visit(&r, Mat4::identity(), kVisitTransformDirty); });
    }
    std::unique_ptr<OffscreenRenderView> secondRun = OffscreenRenderView::create(kFrame, kFrame);
    ASSERT_NE(secondRun, nullptr);
    Retained<TextLabel> added(TextLabel::create("o", kFont, kOwnSize));  // a new glyph on the face's page
    ASSERT_NE(added.get(), nullptr);
    added->setPosition(20, 12);
    const Image second = drawOnView(*secondRun, [&](Renderer& r) {
        hi->visit(&r, Mat4::identity(), kVisitTransformDirty);
        added->visit(&r, Mat4::identity(), kVisitTransformDirty);
    });
    secondRun.reset();
    view_ = OffscreenRenderView::sharedForTests();
    int differing = 0, lit = 0, oLit = 0;
    for (int y = 24; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) {
            if (at(second, x, y) != at(first, x, y)) ++differing;
            if (at(first, x, y) != rgba(0, 0, 0)) ++lit;
        }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < kFrame; ++x)
            if (at(second, x, y) != rgba(0, 0, 0)) ++oLit;
    EXPECT_GT(lit, 20) << "the first run drew the glyphs";
    EXPECT_EQ(differing, 0) << "the glyphs already on the page";
    EXPECT_GT(oLit, 10) << "the glyph added in the second run";
}

}  // namespace
}  // namespace brisk::testing
