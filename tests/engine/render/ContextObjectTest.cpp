// Every kind of GL object of the engine follows a replaced context (what a lost context needs): a
// frame drawn with textures from a file and from data (with a region update), a text label (its glyph
// atlas), a render target drawn into and shown, a state with uniforms (a texture on a second unit among
// them) and the renderer's own buffers; the shared test context is replaced, and the same frame is drawn
// again with the same objects: the same pixels, no GL error.
#include <gtest/gtest.h>

#include "engine/render/ContextObject.h"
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

using ContextObjectTest = RenderTest;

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

}  // namespace
}  // namespace brisk::testing
