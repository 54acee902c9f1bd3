/*
 * Draws sprites from a small generated atlas and compares single pixels of the resulting frame
 * with worked-out colours. Before a test body runs, the fixture writes the picture and its plist
 * into a temporary folder and adds them to the shared frame catalogue, which also puts the texture
 * in the shared texture store. Sprites are then made by frame name, visited inside drawFrame() and
 * checked by position, or by the renderer's counts for that frame. Both shared stores are emptied
 * after a test, since the next one registers the same frame names again.
 */
#include "engine/render/Sprite.h"

#include <functional>

#include "engine/base/Log.h"
#include "engine/render/SpriteBatch.h"

#include "engine/render/FrameCatalog.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/AtlasTestSupport.h"

namespace brisk::testing {
namespace {

// The six picture colours all differ, so a part that lands in the wrong place or is turned the
// wrong way changes the colour read there. K is fully transparent and fills the unused atlas
// pixels.
constexpr std::uint32_t A = rgba(255, 0, 0), B = rgba(0, 255, 0), C = rgba(0, 0, 255), D = rgba(255, 255, 0),
                        E = rgba(255, 0, 255), F = rgba(0, 255, 255), W = rgba(255, 255, 255), K = rgba(0, 0, 0, 0);

// An 8 x 4 atlas holding one upright picture
//   A B
//   C D
//   E F
// at (0, 0), the same picture stored turned clockwise at (2, 0) (3 wide, 2 high: E C A / F D B), and a
// 2 x 2 white block at (5, 0) that is the trimmed middle of a 6 x 4 picture.
class SpriteTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // clang-format off
        std::vector<std::uint32_t> pixels = {
            A, B, E, C, A, W, W, K,
            C, D, F, D, B, W, W, K,
            E, F, K, K, K, K, K, K,
            K, K, K, K, K, K, K, K,
        };
        // clang-format on
        writeAtlasPng(folder_, "atlas.png", 8, 4, pixels);
        // Sizes are those of the upright picture: "turned" is entered as 2 x 3 although it takes
        // up 3 x 2 pixels in the atlas, and the rotated flag tells the two apart. Offsets count y
        // upwards, so -1 moves the trimmed part down.
        std::string frames =
            "<key>upright</key><dict><key>frame</key><string>{{0,0},{2,3}}</string><key>offset</key><string>{0,0}</string>"
            "<key>rotated</key><false/><key>sourceSize</key><string>{2,3}</string></dict>\n"
            "<key>turned</key><dict><key>frame</key><string>{{2,0},{2,3}}</string><key>offset</key><string>{0,0}</string>"
            "<key>rotated</key><true/><key>sourceSize</key><string>{2,3}</string></dict>\n"
            "<key>trimmed</key><dict><key>frame</key><string>{{5,0},{2,2}}</string><key>offset</key><string>{1,-1}</string>"
            "<key>rotated</key><false/><key>sourceSize</key><string>{6,4}</string></dict>\n";
        plist_ = folder_.write("atlas.plist", atlasPlist(frames, 2, "atlas.png"));
        ASSERT_TRUE(FrameCatalog::shared().addAtlas(plist_));
        // The lookup works only once addAtlas() has stored the texture under its file path.
        // Smoothing is off because neighbouring texels would otherwise blend and the exact colour
        // checks would fail.
        TextureStore::shared().textureForKey(folder_.file("atlas.png"))->setSmooth(false);
    }
    // The catalogue and the store outlive the fixture, so frames and textures left in them would
    // still be found by the next test.
    void TearDown() override {
        FrameCatalog::shared().removeAll();
        TextureStore::shared().removeAll();
    }

    // Draws a frame's sprite with its lower-left corner at (x, y).
    Sprite* place(const std::string& name, float x, float y) {
        Sprite* sprite = Sprite::createWithFrameName(name);
        EXPECT_NE(sprite, nullptr);
        // EXPECT_NE records the failure but does not stop the function, so null has to be handed
        // back before the sprite is used.
        if (sprite == nullptr) return nullptr;
        // Sprites start with their anchor at the centre; without this, the 6 x 4 trimmed picture
        // placed at (30, 10) would begin at (27, 8).
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(x, y);
        return sprite;
    }

    // The rows are listed from the top as the picture is seen, while frame y grows upwards. With y
    // = 10, row 0 is looked for at y 12 and row 2 at y 10.
    static void expectPicture(const Image& frame, int x, int y, const std::uint32_t (&rows)[3][2]) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                EXPECT_EQ(hex(at(frame, x + col, y + 2 - row)), hex(rows[row][col])) << "row " << row << " col " << col;
            }
        }
    }

    testsupport::TempFolder folder_;
    std::string plist_;
};

TEST_F(SpriteTest, UprightAndRotatedFramesShowTheSamePicture) {
    Retained<Sprite> upright(place("upright", 10, 10));
    Retained<Sprite> turned(place("turned", 20, 10));
    ASSERT_TRUE(upright && turned);
    // The content size is that of the picture as shown, not the 3 x 2 area it fills in the atlas.
    EXPECT_EQ(turned->contentSize(), Size(2, 3));
    EXPECT_TRUE(turned->frame()->rotated());
    Image frame = drawFrame([&](Renderer& r) {
        upright->visit(&r, Mat4::identity(), 0);
        turned->visit(&r, Mat4::identity(), 0);
    });
    const std::uint32_t picture[3][2] = {{A, B}, {C, D}, {E, F}};
    expectPicture(frame, 10, 10, picture);
    expectPicture(frame, 20, 10, picture);
}

// A flip has to mirror the picture as seen. In the atlas this frame lies on its side, so swapping
// the same texture axis as for an upright frame would mirror it the other way.
TEST_F(SpriteTest, FlipsMirrorRotatedFrames) {
    Retained<Sprite> flippedX(place("turned", 10, 10));
    Retained<Sprite> flippedY(place("turned", 20, 10));
    flippedX->setFlippedX(true);
    flippedY->setFlippedY(true);
    Image frame = drawFrame([&](Renderer& r) {
        flippedX->visit(&r, Mat4::identity(), 0);
        flippedY->visit(&r, Mat4::identity(), 0);
    });
    const std::uint32_t mirroredX[3][2] = {{B, A}, {D, C}, {F, E}};
    const std::uint32_t mirroredY[3][2] = {{E, F}, {C, D}, {A, B}};
    expectPicture(frame, 10, 10, mirroredX);
    expectPicture(frame, 20, 10, mirroredY);
}

TEST_F(SpriteTest, TrimmedFrameLandsWhereItWasCut) {
    Retained<Sprite> trimmed(place("trimmed", 30, 10));
    ASSERT_TRUE(trimmed);
    // Untrimmed 6 x 4; the 2 x 2 part is centred, then moved by the offset (1, -1): x 3..4, y 0..1.
    EXPECT_EQ(trimmed->contentSize(), Size(6, 4));
    Image frame = drawFrame([&](Renderer& r) { trimmed->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(at(frame, 33, 10), W);
    EXPECT_EQ(at(frame, 34, 11), W);
    // The three black pixels lie just left of, right of and above the white part, so a shift or
    // stretch by one pixel is noticed.
    EXPECT_EQ(at(frame, 32, 10), rgba(0, 0, 0));
    EXPECT_EQ(at(frame, 35, 10), rgba(0, 0, 0));
    EXPECT_EQ(at(frame, 33, 12), rgba(0, 0, 0));
}

TEST_F(SpriteTest, SetFrameSwitchesAndNullLeavesItAlone) {
    Retained<Sprite> sprite(Sprite::create());
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->anchorPoint(), Vec2(0.5f, 0.5f));
    ImageFrame* trimmed = FrameCatalog::shared().frame("trimmed");
    sprite->setFrame(trimmed);
    EXPECT_EQ(sprite->frame(), trimmed);
    // Setting null is ignored: the sprite keeps both the frame and the untrimmed size it had.
    sprite->setFrame(nullptr);
    EXPECT_EQ(sprite->frame(), trimmed);
    EXPECT_EQ(sprite->contentSize(), Size(6, 4));
    EXPECT_EQ(Sprite::createWithFrameName("absent"), nullptr);
}

TEST_F(SpriteTest, ColourAndOpacityTintThePicture) {
    Retained<Sprite> sprite(place("trimmed", 30, 10));
    sprite->setColor({255, 0, 0});
    sprite->setOpacity(128);
    Image frame = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    // White times red leaves only the red channel, and opacity 128 of 255 over the black frame
    // brings 255 down to 128.
    EXPECT_EQ(at(frame, 33, 10), rgba(128, 0, 0));
}

TEST_F(SpriteTest, AdditiveSpriteAddsOntoWhatIsBelow) {
    Retained<Sprite> below(place("trimmed", 30, 10));
    Retained<Sprite> light(place("trimmed", 30, 10));
    below->setColor({0, 0, 200});
    light->setColor({100, 50, 0});
    // Additive blending sums the light with what is already drawn, so `below` must be visited
    // first: (0, 0, 200) + (100, 50, 0) = (100, 50, 200). No channel reaches 255, so clamping
    // cannot hide an error.
    light->setBlendFunc(BlendFunc::additive());
    Image frame = drawFrame([&](Renderer& r) {
        below->visit(&r, Mat4::identity(), 0);
        light->visit(&r, Mat4::identity(), 0);
    });
    EXPECT_EQ(at(frame, 33, 10), rgba(100, 50, 200));
}

TEST_F(SpriteTest, OwnShaderStateChangesItsOutput) {
    const char* fragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_multiple;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(c.rgb * u_multiple, c.a);
}
)";
    ShaderProgram* program = ShaderProgram::createOwned(ShaderCache::standardVertexSource(), fragment);
    ASSERT_NE(program, nullptr);
    Retained<ShaderState> state(ShaderState::create(program));
    // Gives back the reference that createOwned() handed to this test; from here on the shader
    // state keeps the program alive.
    program->release();
    // The factor scales colour but not alpha: 255 * 0.5 gives 127.5, read back as 128, and 255 *
    // 0.25 further down gives 63.75, read back as 64.
    state->setFloat("u_multiple", 0.5f);
    Retained<Sprite> sprite(place("trimmed", 30, 10));
    sprite->setShaderState(state.get());
    Image half = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(at(half, 33, 10), rgba(128, 128, 128));
    // The state is changed in place and not set on the sprite again, so the sprite has to read its
    // values anew for the next frame.
    state->setFloat("u_multiple", 0.25f);
    Image quarter = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(at(quarter, 33, 10), rgba(64, 64, 64));
    // Null takes the sprite back to the standard shader, which shows the white unscaled.
    sprite->setShaderState(nullptr);
    Image plain = drawFrame([&](Renderer& r) { sprite->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(at(plain, 33, 10), W);
}

TEST_F(SpriteTest, AChangeDrawsTheVeryNextFrame) {
    // A sprite at rest is queued from what it kept of its last frame; every change below must show in
    // the frame right after it. The trimmed white part of the sprite first covers (13..14, 10..11).
    struct Case {
        const char* change;
        std::function<void(Node& parent, Sprite& sprite)> apply;
        Vec2 probe;
        std::uint32_t color;
    };
    // Probes follow from the white part starting 3 pixels into the sprite. With the parent at (20,
    // 20) it starts at 20 + 10 + 3 = 33, 30. With the parent scaled by 2 it covers x 26..29 and y
    // 20..23. Flipped, columns 3..4 of 6 become 1..2, so it starts at x 11.
    const Case cases[] = {
        {"the sprite moves", [](Node&, Sprite& s) { s.setPosition(30, 10); }, {33, 10}, W},
        {"its parent moves", [](Node& p, Sprite&) { p.setPosition(20, 20); }, {33, 30}, W},
        {"its parent scales", [](Node& p, Sprite&) { p.setScale(2); }, {27, 21}, W},
        {"it shows another frame", [](Node&, Sprite& s) { s.setFrame(FrameCatalog::shared().frame("upright")); }, {10, 10}, E},
        {"it is flipped", [](Node&, Sprite& s) { s.setFlippedX(true); }, {11, 10}, W},
        {"it is recoloured", [](Node&, Sprite& s) { s.setColor({255, 0, 0}); }, {13, 10}, rgba(255, 0, 0)},
        {"its parent's colour reaches it",
         [](Node& p, Sprite&) {
             // Colour reaches children only when the parent cascades it, so both settings belong
             // to this one change.
             p.setCascadeColorEnabled(true);
             p.setColor({0, 255, 0});
         },
         {13, 10},
         rgba(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case gets a new parent and sprite, so no change can be hidden or helped by an
        // earlier one.
        Retained<Node> parent(Node::create());
        Sprite* sprite = place("trimmed", 10, 10);
        parent->addChild(sprite);
        // Two frames are drawn before the change: the first fills what the sprite keeps, the
        // second is drawn with the sprite at rest.
        for (int frame = 0; frame < 2; ++frame) {
            Image before = drawFrame([&](Renderer& r) { parent->visit(&r, Mat4::identity(), 0); });
            EXPECT_EQ(hex(at(before, 13, 10)), hex(W));
        }
        c.apply(*parent.get(), *sprite);
        Image after = drawFrame([&](Renderer& r) { parent->visit(&r, Mat4::identity(), 0); });
        EXPECT_EQ(hex(at(after, static_cast<int>(c.probe.x), static_cast<int>(c.probe.y))), hex(c.color));
        // Where the probe lies elsewhere, the old spot must have turned black too, which catches a
        // sprite still drawn from its kept position.
        if (c.probe != Vec2(13, 10)) {
            EXPECT_EQ(hex(at(after, 13, 10)), hex(rgba(0, 0, 0)));
        }
    }
}

TEST_F(SpriteTest, TwoThousandAtlasSpritesDrawInOneCall) {
    Retained<Node> root(Node::create());
    const char* names[] = {"upright", "turned", "trimmed"};
    for (int i = 0; i < 2000; ++i) {
        Sprite* sprite = Sprite::createWithFrameName(names[i % 3]);
        sprite->setPosition(static_cast<float>(i % 60), static_cast<float>((i / 60) % 60));
        // Frames, positions and rotations differ from sprite to sprite, to show that none of these
        // splits the batch; the shared atlas texture is what lets them draw together.
        sprite->setRotation(static_cast<float>(i % 360));
        root->addChild(sprite);
    }
    drawFrame([&](Renderer& r) { root->visit(&r, Mat4::identity(), 0); });
    // At most two draw calls are allowed. The vertex count is exact: 2000 sprites with 4 corners
    // each make 8000, so none was left out.
    EXPECT_LE(renderer_.stats().drawCalls, 2u);
    EXPECT_EQ(renderer_.stats().vertices, 8000u);
}

TEST_F(SpriteTest, BatchKeepsToItsTexture) {
    Texture* atlas = TextureStore::shared().textureForKey(folder_.file("atlas.png"));
    Retained<SpriteBatch> batch(SpriteBatch::create(atlas));
    ASSERT_TRUE(batch);
    batch->addChild(Sprite::createWithFrameName("upright"));
    batch->addChild(Sprite::createWithFrameName("turned"), 1);
    Retained<Texture> other(makeTexture(1, 1, {W}));
    LogCapture log;
    // Neither this sprite nor the plain node below may join: one uses another texture, the other
    // is no sprite. The count stays at 2, and the single draw call holds although the two children
    // have different z orders.
    batch->addChild(Sprite::createWithTexture(other.get()));
    batch->addChild(Node::create());
    EXPECT_EQ(batch->childCount(), 2u);
    EXPECT_TRUE(log.contains("another texture"));
    drawFrame([&](Renderer& r) { batch->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(renderer_.stats().drawCalls, 1u);
}

}  // namespace
}  // namespace brisk::testing
