/*
 * Checks how shader programs are built, cached and rebuilt, and how shader states carry uniform
 * values into draws. Programs come from source strings, files or the shared cache; a state is made
 * for one program, keeps its own values and reaches the renderer as the second member of a draw's
 * material. Failures show as a null or false result and in the captured log, while values that
 * were accepted are judged by the colours they produce. Building a program needs a current GL
 * context, which the fixture's SetUp provides.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/base/Log.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderState.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {
namespace {

// Scales the textured vertex colour by a tint and a gain and leaves alpha alone. GL starts
// uniforms at zero, so a state has to set both or its quads come out black.
const char* const kTintFragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec3 u_tint;
uniform float u_gain;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(c.rgb * u_tint * u_gain, c.a);
}
)";

class ShaderProgramTest : public RenderTest {};

TEST_F(ShaderProgramTest, BrokenFragmentSourceGivesNullAndTheCompilerMessage) {
    // Captures from before the build, since the compiler's own text, which names the undeclared
    // identifier, is expected in the log.
    LogCapture log;
    ShaderProgram* program =
        ShaderProgram::createOwned(ShaderCache::standardVertexSource(), "void main() { gl_FragColor = nope; }");
    EXPECT_EQ(program, nullptr);
    EXPECT_TRUE(log.contains("fragment shader does not compile"));
    EXPECT_TRUE(log.contains("nope")) << log.text();
}

TEST_F(ShaderProgramTest, LinkFailureGivesNull) {
    // Each shader compiles by itself; the mismatch appears only when the two are joined, so the
    // log must speak of linking.
    LogCapture log;
    // The fragment shader reads a varying the vertex shader never writes.
    ShaderProgram* program = ShaderProgram::createOwned(
        ShaderCache::standardVertexSource(), "varying vec3 v_missing; void main() { gl_FragColor = vec4(v_missing, 1.0); }");
    EXPECT_EQ(program, nullptr);
    EXPECT_TRUE(log.contains("does not link")) << log.text();
}

TEST_F(ShaderProgramTest, OwnedProgramHasOneReferenceAndStandardUniforms) {
    ShaderProgram* program = ShaderProgram::createOwned(ShaderCache::standardVertexSource(), kTintFragment);
    ASSERT_NE(program, nullptr);
    // The caller of createOwned holds this one reference and gives it up with release() at the
    // end.
    EXPECT_EQ(program->referenceCount(), 1u);
    EXPECT_GE(program->projectionLocation(), 0);
    EXPECT_GE(program->textureLocation(), 0);
    EXPECT_GE(program->uniformLocation("u_tint"), 0);
    // -1 is GL's answer for a name that is no active uniform of the program.
    EXPECT_EQ(program->uniformLocation("u_absent"), -1);
    program->release();
}

TEST_F(ShaderProgramTest, CacheGivesOneProgramPerSourcePair) {
    ShaderCache& cache = ShaderCache::shared();
    ShaderProgram* a = cache.programFromSources(ShaderCache::standardVertexSource(), kTintFragment);
    ShaderProgram* b = cache.programFromSources(ShaderCache::standardVertexSource(), kTintFragment);
    ASSERT_NE(a, nullptr);
    // Equal sources give the very same object, not a second one built from them.
    EXPECT_EQ(a, b);
    EXPECT_NE(cache.program(ShaderCache::kTextureColorMvp), nullptr);
    EXPECT_EQ(cache.programFromSources(ShaderCache::standardVertexSource(), "broken"), nullptr);
}

TEST_F(ShaderProgramTest, UniformChangesChangeTheOutputAndStatesKeepTheirOwnValues) {
    Retained<ShaderProgram> program(ShaderCache::shared().programFromSources(ShaderCache::standardVertexSource(), kTintFragment));
    ASSERT_TRUE(program);
    // Two states over one program. GL keeps a single value per uniform in a program, so each
    // state's values have to be uploaded for its own draw.
    Retained<ShaderState> left(ShaderState::create(program.get()));
    Retained<ShaderState> right(ShaderState::create(program.get()));
    ASSERT_TRUE(left->setVec3("u_tint", {1, 0, 0}));
    // Set by location here and by name for the other state; both ways have to work.
    ASSERT_TRUE(left->setFloat(program->uniformLocation("u_gain"), 1.0f));
    ASSERT_TRUE(right->setVec3("u_tint", {0, 1, 0}));
    ASSERT_TRUE(right->setFloat("u_gain", 0.5f));
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Quad l = quad(0, 0, 16, 16), r = quad(32, 0, 16, 16);
    auto draw = [&](Renderer& renderer) {
        renderer.addQuads(0, Mat4::identity(), &l, 1, {white.get(), left.get(), BlendFunc::premultiplied()});
        renderer.addQuads(0, Mat4::identity(), &r, 1, {white.get(), right.get(), BlendFunc::premultiplied()});
    };
    Image before = drawFrame(draw);
    EXPECT_EQ(at(before, 8, 8), rgba(255, 0, 0));
    // 255 * 0.5 is 127.5, which is stored as 128.
    EXPECT_EQ(at(before, 40, 8), rgba(0, 128, 0));

    // A change between frames must reach the next frame, and only through this state: the right
    // quad keeps its green.
    left->setVec3("u_tint", {0, 0, 1});
    Image after = drawFrame(draw);
    EXPECT_EQ(at(after, 8, 8), rgba(0, 0, 255));
    EXPECT_EQ(at(after, 40, 8), rgba(0, 128, 0));

    ASSERT_NE(left->uniform("u_tint"), nullptr);
    EXPECT_EQ(left->uniform("u_tint")->asVec3(), Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(right->uniform(program->uniformLocation("u_gain"))->asFloat(), 0.5f);
    // A uniform that was never set has no entry, so the answer is null and not a zero value.
    EXPECT_EQ(left->uniform("u_never_set"), nullptr);
}

TEST_F(ShaderProgramTest, StatesWithEqualValuesBatchTogether) {
    ShaderProgram* program = ShaderCache::shared().programFromSources(ShaderCache::standardVertexSource(), kTintFragment);
    Retained<ShaderState> a(ShaderState::create(program)), b(ShaderState::create(program)), c(ShaderState::create(program));
    for (ShaderState* s : {a.get(), b.get(), c.get()}) {
        s->setVec3("u_tint", {1, 1, 1});
        s->setFloat("u_gain", 1.0f);
    }
    // a and b are different objects with equal values, while c now differs in one. Batching
    // compares the values, so a and b share the first draw call and c needs a second.
    c->setFloat("u_gain", 0.5f);
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Quad q = quad(0, 0, 4, 4);
    drawFrame([&](Renderer& r) {
        r.addQuads(0, Mat4::identity(), &q, 1, {white.get(), a.get(), BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &q, 1, {white.get(), b.get(), BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &q, 1, {white.get(), c.get(), BlendFunc::premultiplied()});
    });
    EXPECT_EQ(renderer_.stats().drawCalls, 2u);
}

TEST_F(ShaderProgramTest, UnknownUniformIsRefused) {
    Retained<ShaderState> state(ShaderState::create(ShaderCache::shared().program(ShaderCache::kTextureColor)));
    LogCapture log;
    EXPECT_FALSE(state->setFloat("u_nothing", 1.0f));
    // A location the program does not have is refused like an unknown name, and neither attempt
    // leaves an entry behind.
    EXPECT_FALSE(state->setInt(9999, 1));
    EXPECT_EQ(state->uniformCount(), 0u);
    EXPECT_TRUE(log.contains("u_nothing"));
}

TEST_F(ShaderProgramTest, TextureUniformSamplesItsUnit) {
    const char* fragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_second;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * texture2D(u_second, v_texCoord); }
)";
    Retained<ShaderProgram> program(ShaderCache::shared().programFromSources(ShaderCache::standardVertexSource(), fragment));
    ASSERT_TRUE(program);
    Retained<ShaderState> state(ShaderState::create(program.get()));
    Retained<Texture> yellow(makeTexture(1, 1, {rgba(255, 255, 0)}));
    // This texel is cyan: yellow (255, 255, 0) times cyan (0, 255, 255) leaves (0, 255, 0). If
    // both samplers read the same texture, the quad would be yellow or cyan, so green shows that
    // each reads its own.
    Retained<Texture> green(makeTexture(1, 1, {rgba(0, 255, 255)}));
    ASSERT_TRUE(state->setTexture("u_second", green.get(), 1));
    Quad q = quad(0, 0, 8, 8);
    Image frame = drawFrame([&](Renderer& r) {
        r.addQuads(0, Mat4::identity(), &q, 1, {yellow.get(), state.get(), BlendFunc::premultiplied()});
    });
    EXPECT_EQ(at(frame, 4, 4), rgba(0, 255, 0));
}

TEST_F(ShaderProgramTest, RebuildKeepsStateValues) {
    ShaderProgram* program = ShaderProgram::createOwned(ShaderCache::standardVertexSource(), kTintFragment);
    ASSERT_NE(program, nullptr);
    Retained<ShaderState> state(ShaderState::create(program));
    // The state must hold a reference of its own, as the program is still used through it after
    // this release.
    program->release();
    state->setVec3("u_tint", {0, 0, 1});
    state->setFloat("u_gain", 1.0f);
    GLuint before = state->program()->id();
    // A new GL program starts with its uniforms at zero, so the quad turns blue only if the
    // state's values are uploaded again.
    ASSERT_TRUE(state->program()->rebuild());
    EXPECT_NE(state->program()->id(), before);
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Quad q = quad(0, 0, 8, 8);
    Image frame = drawFrame([&](Renderer& r) {
        r.addQuads(0, Mat4::identity(), &q, 1, {white.get(), state.get(), BlendFunc::premultiplied()});
    });
    EXPECT_EQ(at(frame, 4, 4), rgba(0, 0, 255));
}

TEST_F(ShaderProgramTest, ProgramFromFilesUsesTheStandardVertexShader) {
    testsupport::TempFolder folder;
    std::string path = folder.write("Tint.fsh", kTintFragment);
    ShaderProgram* program = ShaderProgram::createOwnedFromFiles("", path);
    ASSERT_NE(program, nullptr);
    // u_gain is declared in the source written to the file, so finding it shows that the file was
    // read and built.
    EXPECT_GE(program->uniformLocation("u_gain"), 0);
    program->release();
    LogCapture log;
    EXPECT_EQ(ShaderProgram::createOwnedFromFiles("", folder.file("absent.fsh")), nullptr);
    EXPECT_TRUE(log.contains("absent.fsh"));
}

// A program's GL name belongs to one context. Every new view, a view whose context was replaced (as
// after a loss) and the first context again all draw with the cached programs, standard and made from
// sources, and the states keep their values.
TEST_F(ShaderProgramTest, ProgramsFollowTheContextThatIsCurrent) {
    ShaderCache& cache = ShaderCache::shared();
    ShaderProgram* tint = cache.programFromSources(ShaderCache::standardVertexSource(), kTintFragment);
    Retained<ShaderState> state(ShaderState::create(tint));
    state->setVec3("u_tint", {0, 1, 0});
    state->setFloat("u_gain", 1.0f);
    // Kept as the starting point because the cached program may already have been rebuilt by
    // earlier tests; only the difference counts.
    const unsigned generation = tint->generation();
    // The left quad uses the program made from sources, with the state's green tint. The right one
    // has no state and so draws with a standard program, which leaves it white.
    auto queueBoth = [&](Renderer& r, Texture* white) {
        Quad a = quad(0, 0, 8, 8), b = quad(8, 0, 8, 8);
        r.addQuads(0, Mat4::identity(), &a, 1, {white, state.get(), BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &b, 1, {white, nullptr, BlendFunc::premultiplied()});
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The view lives for one round, so the second round's context is created after the first
        // view is gone and must still count as a new one.
        std::unique_ptr<OffscreenRenderView> view = OffscreenRenderView::create(kFrame, kFrame);
        ASSERT_NE(view, nullptr);
        for (bool replaced : {false, true}) {
            SCOPED_TRACE(replaced ? "replaced context" : "new view");
            if (replaced) {
                ASSERT_TRUE(view->recreateContext());
            }
            // Made anew for every context, since a GL texture name belongs to its context just as
            // a program's does.
            Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
            Image frame = drawOnView(*view, [&](Renderer& r) { queueBoth(r, white.get()); });
            EXPECT_EQ(at(frame, 4, 4), rgba(0, 255, 0));
            EXPECT_EQ(at(frame, 12, 4), rgba(255, 255, 255));
        }
    }
    // drawFrame makes no context current itself, so the fixture's context, in which renderer_ was
    // initialised, has to be brought back first.
    view_ = OffscreenRenderView::sharedForTests();
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Image frame = drawFrame([&](Renderer& r) { queueBoth(r, white.get()); });
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(at(frame, 4, 4), rgba(0, 255, 0));
    EXPECT_EQ(at(frame, 12, 4), rgba(255, 255, 255));
    // Two rounds with a new and a replaced context make four rebuilds, and the return to the first
    // context is the fifth, as the program does not keep its earlier build there.
    EXPECT_EQ(tint->generation(), generation + 5) << "built again in each of the five contexts that followed";
}

}  // namespace
}  // namespace brisk::testing
