/*
 * Draws a 4 x 4 picture as a nine-slice sprite at larger sizes and reads single pixels back to see
 * which slice landed where. The fixture makes the texture and its frame anew for each test; a test
 * creates a sprite from a frame, visits it inside drawFrame and checks the finished image. Because
 * each corner has its own colour, a slice that is swapped, turned or stretched wrongly shows up.
 * Frame rows are counted from the bottom.
 */
#include "engine/render/NineSliceSprite.h"

#include "engine/render/ShaderCache.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

// K is also the frame's background, expected where the sprite drew nothing.
constexpr std::uint32_t R = rgba(255, 0, 0), G = rgba(0, 255, 0), B = rgba(0, 0, 255), Y = rgba(255, 255, 0),
                        M = rgba(255, 0, 255), C = rgba(0, 255, 255), W = rgba(255, 255, 255), K = rgba(0, 0, 0);

// A 4 x 4 picture with 1-pixel insets: four corner colours, the edges white, the centre 2 x 2 green.
//   R W W G
//   W C C W
//   W C C W
//   B W W Y
class NineSliceSpriteTest : public RenderTest {
protected:
    // The texture goes before the frame, which is created from its pointer. The pixels are listed
    // from the top row down.
    void SetUp() override {
        RenderTest::SetUp();
        texture_.reset(makeTexture(4, 4, {R, W, W, G, W, C, C, W, W, C, C, W, B, W, W, Y}));
        frame_.reset(ImageFrame::create(texture_.get()));
    }
    // Declared before frame_, so on destruction the frame lets go first.
    Retained<Texture> texture_;
    Retained<ImageFrame> frame_;
};

TEST_F(NineSliceSpriteTest, StretchingKeepsTheCorners) {
    Retained<NineSliceSprite> sprite(NineSliceSprite::create(frame_.get(), Size(20, 12), {1, 1, 1, 1}));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), Size(20, 12));
    // With the anchor at the lower left, the sprite covers x 10 to 29 and y 10 to 21, so (10, 21)
    // is its top-left pixel.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(10, 10);
    Image frame = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    // Corners stay one pixel each.
    EXPECT_EQ(at(frame, 10, 21), R);
    EXPECT_EQ(at(frame, 29, 21), G);
    EXPECT_EQ(at(frame, 10, 10), B);
    EXPECT_EQ(at(frame, 29, 10), Y);
    // Edges and centre stretch.
    EXPECT_EQ(at(frame, 11, 21), W);
    EXPECT_EQ(at(frame, 28, 21), W);
    EXPECT_EQ(at(frame, 10, 15), W);
    // The 2 x 2 centre now fills 18 x 10 pixels, from (11, 11) to (28, 20); these are two opposite
    // corners of it.
    EXPECT_EQ(at(frame, 11, 11), C);
    EXPECT_EQ(at(frame, 28, 20), C);
    // The first column to the right of the sprite.
    EXPECT_EQ(at(frame, 30, 15), K);
    // All nine slices go out in a single draw call.
    EXPECT_EQ(renderer_.stats().drawCalls, 1u);
}

TEST_F(NineSliceSpriteTest, RotatedAtlasFrameSlicesTheSame) {
    // The same picture stored turned clockwise (its left column becomes the top row, read upwards).
    Retained<Texture> turned(makeTexture(4, 4, {B, W, W, R, W, C, C, W, W, C, C, W, Y, W, W, G}));
    // The true marks the region as stored turned; the sprite must turn it back, so the corners
    // below match the upright picture's.
    Retained<ImageFrame> frame(ImageFrame::create(turned.get(), Rect(0, 0, 4, 4), true, {}, Size(4, 4)));
    Retained<NineSliceSprite> sprite(NineSliceSprite::create(frame.get(), Size(10, 8), {1, 1, 1, 1}));
    sprite->setAnchorPoint({0, 0});
    Image image = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(at(image, 0, 7), R);
    EXPECT_EQ(at(image, 9, 7), G);
    EXPECT_EQ(at(image, 0, 0), B);
    EXPECT_EQ(at(image, 9, 0), Y);
    EXPECT_EQ(at(image, 5, 4), C);
}

TEST_F(NineSliceSpriteTest, NodeShaderStateReachesAllNineSlices) {
    // Takes only alpha from the texture, so a slice drawn with another shader would show the
    // picture's colours in place of grey.
    const char* fragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_grey;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(vec3(u_grey), 1.0) * c.a;
}
)";
    Retained<ShaderState> state(
        ShaderState::create(ShaderCache::shared().programFromSources(ShaderCache::standardVertexSource(), fragment)));
    state->setFloat("u_grey", 0.5f);
    Retained<NineSliceSprite> sprite(NineSliceSprite::create(frame_.get(), Size(12, 12), {1, 1, 1, 1}));
    sprite->setAnchorPoint({0, 0});
    sprite->setShaderState(state.get());
    Image frame = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    // With 1-pixel insets on a 12 x 12 sprite, 0, 6 and 11 fall in the first, middle and last
    // slice of each axis, so the nine samples hit each slice once. The grey is 0.5 * 255, rounded
    // to 128.
    for (int y : {0, 6, 11}) {
        for (int x : {0, 6, 11}) EXPECT_EQ(at(frame, x, y), rgba(128, 128, 128)) << x << "," << y;
    }
}

TEST_F(NineSliceSpriteTest, InsetsReadBackAndDefaultToTheMiddleThird) {
    Retained<NineSliceSprite> sprite(NineSliceSprite::create(frame_.get()));
    EXPECT_EQ(sprite->contentSize(), Size(4, 4));
    // Without insets given, a 4-pixel side splits into three equal parts.
    EXPECT_FLOAT_EQ(sprite->centreRect().size.width, 4.0f / 3.0f);
    // The order is left, right, top, bottom; four different values would expose any two being
    // swapped.
    sprite->setInsets({1, 0.5f, 1.5f, 0});
    NineSliceSprite::Insets insets = sprite->insets();
    EXPECT_FLOAT_EQ(insets.left, 1);
    EXPECT_FLOAT_EQ(insets.right, 0.5f);
    EXPECT_FLOAT_EQ(insets.top, 1.5f);
    EXPECT_FLOAT_EQ(insets.bottom, 0);
    EXPECT_EQ(NineSliceSprite::create(nullptr), nullptr);
}

}  // namespace
}  // namespace brisk::testing
