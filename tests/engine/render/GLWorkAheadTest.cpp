#include "engine/render/GLWorkAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/DrainPool.h"
#include "engine/base/FrameQueue.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

// Programs and render targets made ahead, as a level start asks for them during a fade: counted through
// the engine's own counts of programs built and framebuffers made.
class GLWorkAheadTest : public RenderTest {
protected:
    // A size and format no other target of the suite has, so no fixture target takes the spares.
    static constexpr int kWide = 40, kHigh = 24;
    static constexpr PixelFormat kFormat = PixelFormat::RGB565;

    void SetUp() override {
        RenderTest::SetUp();
        drop();
    }
    void TearDown() override {
        drop();
        DrainPool::current().drain();
    }
    static void drop() {
        GLWorkAhead::shared().clear();
        RenderTarget::dropSpares();
        frame();
    }
    // One frame's start, as the stage runs it.
    static void frame() { FrameQueue::shared().runPending(); }
    // A fragment source of its own per test and tag, so the process-wide cache cannot hold it yet.
    static std::string fragment(const std::string& tag) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return "// " + name + " " + tag + "\n" + ShaderCache::standardFragmentSource();
    }
    static std::uint64_t built() { return ShaderProgram::buildCount(); }
    static std::uint64_t framebuffers() { return RenderTarget::framebufferCount(); }
};

TEST_F(GLWorkAheadTest, PreparedObjectsComeOneAFrameFromTheLeadFrameAndTheirUseMakesNothing) {
    ShaderCache& cache = ShaderCache::shared();
    const std::string vertex = ShaderCache::standardVertexSource();
    const std::string first = fragment("first"), second = fragment("second");
    cache.prepareFromSources(vertex, first);
    RenderTarget::prepare(kWide, kHigh, kFormat, 2);
    cache.prepareFromSources(vertex, second);
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 4u);

    const std::uint64_t programsBefore = built(), framebuffersBefore = framebuffers();
    for (int i = 1; i < GLWorkAhead::kLeadFrames; ++i) frame();
    EXPECT_EQ(built(), programsBefore) << "nothing is made before the lead frame";
    EXPECT_EQ(framebuffers(), framebuffersBefore);

    // In the order asked, one a frame.
    frame();
    EXPECT_TRUE(cache.hasProgramFromSources(vertex, first));
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 0u);
    frame();
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 1u);
    frame();
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 2u);
    EXPECT_FALSE(cache.hasProgramFromSources(vertex, second));
    frame();
    EXPECT_TRUE(cache.hasProgramFromSources(vertex, second));
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 0u);
    EXPECT_EQ(built(), programsBefore + 2);
    EXPECT_EQ(framebuffers(), framebuffersBefore + 2);

    // Their users make nothing: the program is the cache's, the targets take the spares.
    ShaderProgram* program = cache.programFromSources(vertex, first);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(cache.programFromSources(vertex, first), program) << "one program per pair of sources";
    Retained<RenderTarget> a(RenderTarget::create(kWide, kHigh, kFormat));
    Retained<RenderTarget> b(RenderTarget::create(kWide, kHigh, kFormat));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(built(), programsBefore + 2);
    EXPECT_EQ(framebuffers(), framebuffersBefore + 2);
    EXPECT_NE(a->framebuffer(), b->framebuffer());
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 0u);
    Retained<RenderTarget> c(RenderTarget::create(kWide, kHigh, kFormat));
    EXPECT_EQ(framebuffers(), framebuffersBefore + 3) << "with the spares taken, a target is made anew";
}

// A user that comes before its object's turn makes it itself; the job then finds it and leaves the
// frame to the next job. Asking again while spares wait adds none beyond the count asked.
TEST_F(GLWorkAheadTest, AnObjectMadeBeforeItsTurnLeavesTheFrameToTheNextJob) {
    ShaderCache& cache = ShaderCache::shared();
    const std::string vertex = ShaderCache::standardVertexSource();
    const std::string early = fragment("early");
    cache.prepareFromSources(vertex, early);
    RenderTarget::prepare(kWide, kHigh, kFormat);
    const std::uint64_t programsBefore = built();
    ASSERT_NE(cache.programFromSources(vertex, early), nullptr);
    EXPECT_EQ(built(), programsBefore + 1);
    for (int i = 0; i < GLWorkAhead::kLeadFrames; ++i) frame();
    EXPECT_EQ(built(), programsBefore + 1) << "not built twice";
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 1u) << "the target came in the same frame";

    RenderTarget::prepare(kWide, kHigh, kFormat);
    cache.prepareFromSources(vertex, early);
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 1u) << "a program already built is not asked for";
    const std::uint64_t framebuffersBefore = framebuffers();
    for (int i = 0; i < GLWorkAhead::kLeadFrames; ++i) frame();
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 1u);
    EXPECT_EQ(framebuffers(), framebuffersBefore);
}

// A spare is a new target to its taker: cleared, drawable, and made again in a new GL context.
TEST_F(GLWorkAheadTest, ATakenSpareDrawsLikeANewTargetAlsoAfterTheContextIsReplaced) {
    RenderTarget::prepare(kFrame, kFrame / 2, PixelFormat::RGBA8888);
    for (int i = 0; i < GLWorkAhead::kLeadFrames; ++i) frame();
    ASSERT_EQ(RenderTarget::spareCount(kFrame, kFrame / 2, PixelFormat::RGBA8888), 1u);
    ASSERT_TRUE(view_->recreateContext());
    const std::uint64_t framebuffersBefore = framebuffers();
    Retained<RenderTarget> target(RenderTarget::create(kFrame, kFrame / 2, PixelFormat::RGBA8888));
    ASSERT_TRUE(target);
    EXPECT_EQ(framebuffers(), framebuffersBefore);
    Image cleared;
    ASSERT_TRUE(target->readPixels(cleared));
    EXPECT_EQ(cleared.rgbaAt(5, 5), 0u) << "transparent, as a new target starts";

    std::vector<std::uint32_t> red(4 * 4, rgba(255, 0, 0));
    Retained<Texture> texture(makeTexture(4, 4, red));
    Quad q = quad(0, 0, kFrame, kFrame / 2);
    renderer_.beginFrame(projection(), kFrame, kFrame, 0);
    target->beginWithClear(renderer_, RgbaF(0, 0, 1, 1));
    renderer_.addQuads(0, Mat4::identity(), &q, 1, {texture.get(), nullptr, BlendFunc::disabled()});
    target->end(renderer_);
    renderer_.endFrame();
    Image drawn;
    ASSERT_TRUE(target->readPixels(drawn));
    EXPECT_EQ(drawn.rgbaAt(10, 10), rgba(255, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace brisk::testing
