/*
 * Builds the factory's shader programs, draws small squares with them off screen and compares
 * single pixels with colours worked out by hand. A program comes from a cache shared by the
 * process, while a state holds a reference to a program together with its own uniform values.
 * Tests get a state from the fixture, set its uniforms, draw a 16 x 16 square and read a pixel
 * back. References are counted by hand, so each create call needs a matching release or a holder
 * that takes over.
 */
#include "core/GLProgramFree.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/GLProgramStateFree.h"
#include "engine/render/RenderCanvas.h"
#include "engine/scene/Stage.h"
#include "engine/render/ShaderCache.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using brisk::BlendFunc;
using brisk::Retained;
using brisk::testing::rgba;

class GLProgramFreeTest : public brisk::testing::RenderTest {
protected:
    // A state of `fragment` with the standard vertex shader; the test holds it.
    GLProgramStateFree* stateFor(const char* fragment) {
        Retained<brisk::ShaderProgram> program;
        brisk::ShaderProgram* built = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragment);
        EXPECT_NE(built, nullptr);
        // An EXPECT does not stop the function, so the null case has to leave here before the
        // pointer is used.
        if (built == nullptr) return nullptr;
        program.reset(built);
        built->release();  // the Retained holder keeps it; the state takes its own reference
        GLProgramStateFree* state = GLProgramStateFree::createFree(program.get());
        // The list takes a reference, and the release below gives up the one from creation. The
        // raw pointer returned stays valid until the fixture is destroyed.
        states_.emplace_back(state);
        state->release();
        return state;
    }

    // Draws a 16 x 16 texture of one colour over the square (0, 0, 16, 16) without blending, so the
    // read pixels are the fragment colours themselves; on `view` when given, else on the fixture's.
    brisk::Image drawSquare(GLProgramStateFree* state, std::uint32_t texel, brisk::Rgba8 tint = brisk::Rgba8::white(),
                            brisk::RenderView* view = nullptr) {
        // Comes before the texture is made, because a GL texture belongs to the context that is
        // current at its creation.
        if (view != nullptr) view->makeCurrent();
        std::vector<std::uint32_t> texels(16 * 16, texel);
        Retained<brisk::Texture> texture(makeTexture(16, 16, texels));
        brisk::Quad q = quad(0, 0, 16, 16, tint);
        // Captures the quad and the texture by reference, which works because the drawing is
        // finished before this function returns.
        auto queue = [&](brisk::Renderer& r) {
            r.addQuads(0, brisk::Mat4::identity(), &q, 1, {texture.get(), state, BlendFunc::disabled()});
        };
        return view != nullptr ? drawOnView(*view, queue) : drawFrame(queue);
    }

    // Compares the four 8-bit channels one by one, alpha included, and allows for rounding in the
    // shader and the frame buffer: with tolerance 2, 205 matches 204 but not 208.
    static bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
        for (int shift = 0; shift < 32; shift += 8) {
            int a = static_cast<int>((actual >> shift) & 0xff);
            int e = static_cast<int>((expected >> shift) & 0xff);
            if (std::abs(a - e) > tolerance) return false;
        }
        return true;
    }

    // Owns the states made by stateFor.
    std::vector<Retained<GLProgramStateFree>> states_;
};

// A macro and not a function, so a failure is reported at the line of the test and a message can
// be appended with <<.
#define EXPECT_PIXEL(actual, expected) \
    EXPECT_TRUE(near(actual, expected)) << brisk::testing::hex(actual) << " vs " << brisk::testing::hex(expected)

TEST_F(GLProgramFreeTest, EveryFragmentSourceBuildsWithTheStandardVertexShader) {
    std::size_t count = 0;
    const GLProgramFree::Entry* table = GLProgramFree::table(count);
    ASSERT_EQ(count, 18u);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(table[i].source[0], '\n') << "each text starts with a line break";
        brisk::ShaderProgram* program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), table[i].source);
        ASSERT_NE(program, nullptr);
        EXPECT_GE(program->textureLocation(), 0) << "samples the node's texture";
        // Built once per process; every caller holds a reference of its own.
        const std::uint64_t builds = brisk::ShaderProgram::buildCount();
        // Taken while the test holds one reference. With a count of 2, the second create makes it
        // 3 and the two releases leave 1, which is references - 1. The program can still be read
        // after the last release because the cache keeps it alive.
        const std::uint32_t references = program->referenceCount();
        brisk::ShaderProgram* again = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), table[i].source);
        EXPECT_EQ(again, program);
        EXPECT_EQ(brisk::ShaderProgram::buildCount(), builds);
        EXPECT_EQ(program->referenceCount(), references + 1);
        again->release();
        program->release();
        EXPECT_EQ(program->referenceCount(), references - 1) << "the callers' references are gone, the cache's stays";
    }
}

// Covers a fragment text that does not compile, a null vertex source, a file that does not exist
// and a state without a program. Each gives a null pointer, so callers have to check before they
// use or release the result.
TEST_F(GLProgramFreeTest, ASourceThatDoesNotBuildGivesNoProgram) {
    EXPECT_EQ(GLProgramFree::createFree(GLProgramFree::standardVertexSource(), "void main() { broken }"), nullptr);
    EXPECT_EQ(GLProgramFree::createFree(nullptr, GLProgramFree::_GL_None), nullptr);
    EXPECT_EQ(GLProgramFree::createFreeWithFile(GLProgramFree::standardVertexSource(), "Shaders/Missing.fsh"), nullptr);
    EXPECT_EQ(GLProgramStateFree::createFree(nullptr), nullptr);
}

TEST_F(GLProgramFreeTest, BrightnessMultipliesAlphaOnlyInTheRgbaForm) {
    // A half-transparent premultiplied texel: (100, 50, 20) at alpha 128.
    const std::uint32_t texel = rgba(100, 50, 20, 128);
    GLProgramStateFree* withAlpha = stateFor(GLProgramFree::_GL_MultipleLightRGBA);
    GLProgramStateFree* withoutAlpha = stateFor(GLProgramFree::_GL_MultipleLightRGB);
    withAlpha->setFloat("_multiple", 1.6f);
    withoutAlpha->setFloat("_multiple", 1.6f);
    // The factor applies to the premultiplied channels: 100, 50 and 20 times 1.6 give 160, 80 and
    // 32, and alpha 128 gives 204.8, rounded to 205. The RGB form below leaves alpha at 128.
    EXPECT_PIXEL(at(drawSquare(withAlpha, texel), 8, 8), rgba(160, 80, 32, 205));
    EXPECT_PIXEL(at(drawSquare(withoutAlpha, texel), 8, 8), rgba(160, 80, 32, 128));
    withAlpha->setFloat("_multiple", 2.5f);
    // 2.5 times 128 would be 320, beyond the 255 an alpha can hold, while the colours still fit:
    // 250, 125 and 50.
    EXPECT_PIXEL(at(drawSquare(withAlpha, texel), 8, 8), rgba(250, 125, 50, 255)) << "alpha is capped at 1";
}

TEST_F(GLProgramFreeTest, GreyDrawsTheLuminanceTimesTheVertexColour) {
    GLProgramStateFree* grey = stateFor(GLProgramFree::_GL_Grey);
    // The expected greys follow the usual luminance weights: 0.299, 0.587 and 0.114 times 255 give
    // about 76, 150 and 29.
    EXPECT_PIXEL(at(drawSquare(grey, rgba(255, 0, 0)), 4, 4), rgba(76, 76, 76));
    EXPECT_PIXEL(at(drawSquare(grey, rgba(0, 255, 0)), 4, 4), rgba(150, 150, 150));
    // The magenta vertex colour has no green, so the grey of 29 survives in red and blue only.
    EXPECT_PIXEL(at(drawSquare(grey, rgba(0, 0, 255), brisk::Rgba8(255, 0, 255, 255)), 4, 4), rgba(29, 0, 29));
}

// The factory's programs follow the GL context: on a new view, after its context is replaced, and back
// on the first.
TEST_F(GLProgramFreeTest, AFactoryProgramDrawsAfterTheContextChanges) {
    GLProgramStateFree* brighter = stateFor(GLProgramFree::_GL_MultipleLightRGB);
    brighter->setFloat("_multiple", 2.0f);
    const std::uint32_t texel = rgba(100, 50, 20), expected = rgba(200, 100, 40);
    {
        // Lives only in this block, so its context is gone before the test returns to the first
        // view.
        std::unique_ptr<brisk::OffscreenRenderView> other = brisk::OffscreenRenderView::create(kFrame, kFrame);
        ASSERT_NE(other, nullptr);
        EXPECT_PIXEL(at(drawSquare(brighter, texel, brisk::Rgba8::white(), other.get()), 8, 8), expected);
        // The new context has none of the old one's GL objects, so the same state must draw with a
        // program built again for it.
        ASSERT_TRUE(other->recreateContext());
        EXPECT_PIXEL(at(drawSquare(brighter, texel, brisk::Rgba8::white(), other.get()), 8, 8), expected);
    }
    // Puts the fixture back on the shared view, which drawSquare uses when no view is passed.
    view_ = brisk::OffscreenRenderView::sharedForTests();
    EXPECT_PIXEL(at(drawSquare(brighter, texel), 8, 8), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramFreeTest, TwoStatesOnOneProgramKeepTheirOwnValues) {
    brisk::ShaderProgram* program =
        GLProgramFree::createFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_MultipleLightRGBA);
    ASSERT_NE(program, nullptr);
    // Read before the states exist, so it is a base line that does not depend on which tests ran
    // earlier in the process.
    const std::uint32_t cached = program->referenceCount() - 1;  // the process's references, without the test's
    Retained<GLProgramStateFree> dim(GLProgramStateFree::createFree(program));
    Retained<GLProgramStateFree> bright(GLProgramStateFree::createFree(program));
    // Gives up the creation references of both states and then the test's own reference to the
    // program. What remains is the base line and one reference for each state.
    dim->release();
    bright->release();
    program->release();
    EXPECT_EQ(program->referenceCount(), cached + 2) << "each state holds the program";
    // Both values are set before anything is drawn. If they were kept in the shared program, the
    // later 1.0 would apply to both squares.
    dim->setFloat("_multiple", 0.5f);
    bright->setFloat("_multiple", 1.0f);
    std::vector<std::uint32_t> texels(4, rgba(200, 200, 200));
    Retained<brisk::Texture> texture(makeTexture(2, 2, texels));
    brisk::Quad left = quad(0, 0, 8, 8);
    brisk::Quad right = quad(8, 0, 8, 8);
    // Both squares go into one frame, so the values have to be switched between two draws of the
    // same program.
    brisk::Image frame = drawFrame([&](brisk::Renderer& r) {
        r.addQuads(0, brisk::Mat4::identity(), &left, 1, {texture.get(), dim.get(), BlendFunc::disabled()});
        r.addQuads(0, brisk::Mat4::identity(), &right, 1, {texture.get(), bright.get(), BlendFunc::disabled()});
    });
    // Half of 200 is 100, and half of alpha 255 is 127.5, rounded to 128.
    EXPECT_PIXEL(at(frame, 4, 4), rgba(100, 100, 100, 128));
    EXPECT_PIXEL(at(frame, 12, 4), rgba(200, 200, 200, 255));
}

// Bar programs: x runs left to right; texture v runs downwards, so the Y program greys the lower part.
struct BarCase {
    const char* name;
    bool yAxis;
    // The filled share of the bar, from 0 to 1. Pixel 3 of 16 lies at about 0.22 and is filled at
    // a border of 0.5; pixel 12 lies at about 0.78 and is not.
    float border;
    float alpha;
    // Scene y runs upwards, so y = 12 is in the upper part and y = 3 in the lower.
    int x, y;  // a scene point of the 16 x 16 square
    bool filled;
};

// Joins the drawing fixture with the parameter, so each case runs as a test of its own.
class ProgressBarPixels : public GLProgramFreeTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressBarPixels, FilledPartKeepsItsColourTheRestIsGreyedOut) {
    const BarCase& c = GetParam();
    GLProgramStateFree* state = stateFor(c.yAxis ? GLProgramFree::_GL_ProgressBarY : GLProgramFree::_GL_ProgressBarX);
    state->setFloat("_border", c.border);
    state->setFloat("_alpha", c.alpha);
    // Premultiplied: "_alpha" scales the whole grey-out colour.
    const auto grey = static_cast<std::uint8_t>(std::lround(76 * c.alpha));
    // The square is pure red, whose luminance is 76, hence that number in the grey above. With
    // "_alpha" at 0 all four channels are 0, so the unfilled part disappears instead of turning
    // grey.
    const std::uint32_t expected =
        c.filled ? rgba(255, 0, 0) : rgba(grey, grey, grey, static_cast<std::uint8_t>(std::lround(255 * c.alpha)));
    EXPECT_PIXEL(at(drawSquare(state, rgba(255, 0, 0)), c.x, c.y), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarPixels,
                         ::testing::Values(BarCase{"x left of half", false, 0.5f, 1.0f, 3, 8, true},
                                           BarCase{"x right of half", false, 0.5f, 1.0f, 12, 8, false},
                                           BarCase{"x right, hidden", false, 0.5f, 0.0f, 12, 8, false},
                                           BarCase{"x full", false, 1.0f, 1.0f, 15, 8, true},
                                           BarCase{"y upper part", true, 0.5f, 1.0f, 8, 12, true},
                                           BarCase{"y lower part", true, 0.5f, 1.0f, 8, 3, false}),
                         [](const ::testing::TestParamInfo<BarCase>& c) {
                             // Test names may hold only letters, digits and underscores, so "x
                             // right, hidden" becomes "x_right__hidden".
                             std::string name = c.param.name;
                             for (char& ch : name) if (ch == ' ' || ch == ',') ch = '_';
                             return name;
                         });

// Circle programs around the centre: X sweeps clockwise from twelve o'clock; Y, for frames stored
// turned in their atlas, measures from the texture's +x axis towards +v.
struct CircleCase {
    const char* name;
    bool yAxis;
    // The swept angle in radians, not a share of the circle as in the bar cases.
    float border;
    int x, y;
    bool filled;
};

class ProgressCirclePixels : public GLProgramFreeTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(ProgressCirclePixels, SweepsFromItsStartAngle) {
    const CircleCase& c = GetParam();
    GLProgramStateFree* state =
        stateFor(c.yAxis ? GLProgramFree::_GL_ProgressCircleY : GLProgramFree::_GL_ProgressCircleX);
    // The centre is given in texture coordinates, so 0.5, 0.5 is the middle of the square, scene
    // point (8, 8).
    state->setVec2("_center", {0.5f, 0.5f});
    state->setFloat("_border", c.border);
    state->setFloat("_alpha", 1.0f);
    // 150 is the luminance of the pure green texel, so an unfilled pixel comes out as that grey,
    // fully opaque.
    EXPECT_PIXEL(at(drawSquare(state, rgba(0, 255, 0)), c.x, c.y), c.filled ? rgba(0, 255, 0) : rgba(150, 150, 150));
}

// Half of pi, a quarter turn.
constexpr float kQuarter = 1.5707963f;
// Each point lies well inside one quadrant around (8, 8), away from the edges of the sweep. Three
// quarters clockwise from twelve end at nine o'clock, so the lower left is filled and the upper
// left is not. The Y form starts at three o'clock and moves downwards, so its first quarter is the
// lower right. The full turn uses 6.3 because that is just over two pi, about 6.283.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressCirclePixels,
    ::testing::Values(CircleCase{"x_quarter_upper_right", false, kQuarter, 11, 12, true},
                      CircleCase{"x_quarter_lower_right", false, kQuarter, 11, 3, false},
                      CircleCase{"x_quarter_lower_left", false, kQuarter, 3, 3, false},
                      CircleCase{"x_quarter_upper_left", false, kQuarter, 3, 12, false},
                      CircleCase{"x_three_quarters_lower_left", false, 3 * kQuarter, 3, 3, true},
                      CircleCase{"x_three_quarters_upper_left", false, 3 * kQuarter, 3, 12, false},
                      CircleCase{"x_zero_greys_all", false, 0.0f, 11, 12, false},
                      CircleCase{"x_full_turn_greys_none", false, 6.3f, 3, 12, true},
                      CircleCase{"y_quarter_lower_right", true, kQuarter, 12, 3, true},
                      CircleCase{"y_quarter_upper_right", true, kQuarter, 12, 12, false},
                      CircleCase{"y_half_lower_left", true, 2 * kQuarter, 3, 3, true},
                      CircleCase{"y_half_upper_left", true, 2 * kQuarter, 3, 12, false}),
    [](const ::testing::TestParamInfo<CircleCase>& c) { return std::string(c.param.name); });

TEST_F(GLProgramFreeTest, TextureBlurWithOneSampleOrNoRadiusDrawsUnchanged) {
    GLProgramStateFree* blur = stateFor(GLProgramFree::_GL_TextureBlur);
    blur->setVec2("resolution", {16.0f, 16.0f});
    // Each setting alone must leave the picture as it is: first a radius of 4 with a single
    // sample, then 8 samples with a radius of 0.
    blur->setFloat("blurRadius", 4.0f);
    blur->setFloat("sampleNum", 1.0f);
    EXPECT_PIXEL(at(drawSquare(blur, rgba(10, 200, 30)), 8, 8), rgba(10, 200, 30));
    blur->setFloat("blurRadius", 0.0f);
    blur->setFloat("sampleNum", 8.0f);
    EXPECT_PIXEL(at(drawSquare(blur, rgba(10, 200, 30)), 8, 8), rgba(10, 200, 30));
}

TEST_F(GLProgramFreeTest, GridBlurWeightsSumToOne) {
    GLProgramStateFree* blur = stateFor(GLProgramFree::_GL_TextureBlurStep);
    // One texel of the 16 x 16 texture in texture coordinates, 0.0625 each way. If the weights
    // summed to 0.9, the green of 180 would come out as 162, far outside the tolerance.
    blur->setVec2("unit", {1.0f / 16.0f, 1.0f / 16.0f});
    // On a uniform texture the weighted sum is the colour itself; the vertex colour is not applied.
    EXPECT_PIXEL(at(drawSquare(blur, rgba(90, 180, 45), brisk::Rgba8(0, 0, 0, 255)), 8, 8), rgba(90, 180, 45));
}

}  // namespace

namespace {

TEST(GLProgramFreeRender, RenderInstanceIsOneCanvasOfTheVisibleSize) {
    // This test has no fixture, so it asks for the shared view itself; that way a GL view exists
    // before the canvas is requested.
    ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
    brisk::RenderCanvas* canvas = GLProgramFree::getRenderInstance();
    ASSERT_NE(canvas, nullptr);
    // A second call returns the same canvas and does not create another.
    EXPECT_EQ(canvas, GLProgramFree::getRenderInstance());
    EXPECT_EQ(canvas->pixelFormat(), brisk::PixelFormat::RGB888);
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    // The visible size is not an int, so its width is cut to whole pixels before the comparison.
    EXPECT_EQ(canvas->target()->pixelsWide(), static_cast<int>(visible.width));
}

}  // namespace
