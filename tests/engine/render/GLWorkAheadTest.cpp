#include "engine/render/GLWorkAhead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DrainPool.h"
#include "engine/base/FrameQueue.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRequest.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/PictureFiles.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

// GL work done ahead, as a level start asks for it during a fade: programs, render targets and picture
// uploads in the one queue, counted through the engine's own counts of programs built and framebuffers
// made and through the requests' and the store's textures.
class GLWorkAheadTest : public RenderTest {
protected:
    // Sizes and a format no other target of the suite has, so no fixture target takes the spares.
    static constexpr PixelFormat kFormat = PixelFormat::RGB565;
    static constexpr int kWide = 40, kHigh = 24;
    // A quarter of a frame's budget, a half, and more than a whole one (pictures cost their pixels too).
    static constexpr int kQuarterWide = 1024, kQuarterHigh = 512;
    static constexpr int kHalfWide = 1024, kHalfHigh = 1024;
    static constexpr int kOverWide = 1536, kOverHigh = 1536;
    static_assert(std::int64_t{kQuarterWide} * kQuarterHigh * 4 == GLWorkAhead::kFrameBudget, "a quarter");
    static_assert(std::int64_t{kHalfWide} * kHalfHigh * 2 == GLWorkAhead::kFrameBudget, "half a frame");
    static_assert(std::int64_t{kOverWide} * kOverHigh > GLWorkAhead::kFrameBudget, "over a frame");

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
        TextureStore::shared().removeAll();
        RenderTarget::dropSpares();
        frame();
    }
    // One frame's start, as the stage runs it.
    static void frame() { FrameQueue::shared().runPending(); }
    static void framesBeforeTheLead() {
        for (int i = 1; i < GLWorkAhead::kLeadFrames; ++i) frame();
    }
    // A fragment source of its own per test and tag, so the process-wide cache cannot hold it yet.
    static std::string fragment(const std::string& tag) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return "// " + name + " " + tag + "\n" + ShaderCache::standardFragmentSource();
    }
    static std::uint64_t built() { return ShaderProgram::buildCount(); }
    static std::uint64_t framebuffers() { return RenderTarget::framebufferCount(); }

    PictureFiles files_;
};

// Each frame from the lead frame on runs the jobs due, in the order posted, while they fit in its
// budget: a job that does not fit waits, and so does every job behind it, even one that would fit; the
// first job of a frame runs even when it costs more than the whole budget.
TEST_F(GLWorkAheadTest, JobsOfEveryKindComeFromTheLeadFrameInTheOrderPostedWithinEachFramesBudget) {
    ShaderCache& cache = ShaderCache::shared();
    TextureStore& store = TextureStore::shared();
    const std::string vertex = ShaderCache::standardVertexSource();
    const std::string first = fragment("first"), second = fragment("second");
    const std::string a = files_.png("a.png", kQuarterWide, kQuarterHigh);
    const std::string b = files_.png("b.png", kQuarterWide, kQuarterHigh);
    const std::string small = files_.png("small.png", 4, 4);

    cache.prepareFromSources(vertex, first);
    Retained<TextureRequest> pictureA = store.requestImage(a);
    RenderTarget::prepare(kHalfWide, kHalfHigh, kFormat);
    Retained<TextureRequest> pictureB = store.requestImage(b);
    cache.prepareFromSources(vertex, second);
    RenderTarget::prepare(kOverWide, kOverHigh, kFormat);
    Retained<TextureRequest> pictureSmall = store.requestImage(small);
    RenderTarget::prepare(kWide, kHigh, kFormat);
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 8u);

    const std::uint64_t programsBefore = built(), framebuffersBefore = framebuffers();
    framesBeforeTheLead();
    EXPECT_EQ(built(), programsBefore) << "nothing is made before the lead frame";
    EXPECT_EQ(framebuffers(), framebuffersBefore);
    EXPECT_FALSE(pictureA->finished());

    // A program (an eighth), a picture (a quarter) and a target (a half): the second picture would
    // overrun the budget.
    frame();
    EXPECT_TRUE(cache.hasProgramFromSources(vertex, first));
    EXPECT_TRUE(pictureA->finished());
    EXPECT_EQ(RenderTarget::spareCount(kHalfWide, kHalfHigh, kFormat), 1u);
    EXPECT_FALSE(pictureB->finished());
    EXPECT_FALSE(cache.hasProgramFromSources(vertex, second)) << "in the order posted, though it would fit";

    // The second picture and program; the target over the budget would overrun it.
    frame();
    EXPECT_TRUE(pictureB->finished());
    EXPECT_TRUE(cache.hasProgramFromSources(vertex, second));
    EXPECT_EQ(RenderTarget::spareCount(kOverWide, kOverHigh, kFormat), 0u);

    // Over the budget, alone in its frame.
    frame();
    EXPECT_EQ(RenderTarget::spareCount(kOverWide, kOverHigh, kFormat), 1u);
    EXPECT_FALSE(pictureSmall->finished());

    frame();
    ASSERT_TRUE(pictureSmall->finished());
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 1u);
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 0u);
    EXPECT_EQ(built(), programsBefore + 2);
    EXPECT_EQ(framebuffers(), framebuffersBefore + 3);
    ASSERT_TRUE(pictureA->texture() && pictureSmall->texture());
    EXPECT_EQ(pictureA->texture()->pixelsWide(), kQuarterWide);
    EXPECT_EQ(pictureSmall->texture()->pixelsHigh(), 4);

    // Their users make nothing: the program is the cache's, the targets take the spares, the pictures
    // are the store's.
    ShaderProgram* program = cache.programFromSources(vertex, first);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(cache.programFromSources(vertex, first), program) << "one program per pair of sources";
    EXPECT_EQ(store.addImage(a), pictureA->texture());
    Retained<RenderTarget> spare(RenderTarget::create(kWide, kHigh, kFormat));
    ASSERT_TRUE(spare);
    EXPECT_EQ(built(), programsBefore + 2);
    EXPECT_EQ(framebuffers(), framebuffersBefore + 3);
    EXPECT_EQ(RenderTarget::spareCount(kWide, kHigh, kFormat), 0u);
    Retained<RenderTarget> another(RenderTarget::create(kWide, kHigh, kFormat));
    EXPECT_NE(another->framebuffer(), spare->framebuffer());
    EXPECT_EQ(framebuffers(), framebuffersBefore + 4) << "with the spare taken, a target is made anew";
}

// A user that comes before its object's turn, in the middle of the queue, gets it at once: a program
// is built, a picture waits for its decode and goes up. The job then finds the object made, costs
// nothing and leaves its share of the frame to the jobs behind it. Asking again while spares wait adds
// none beyond the count asked.
TEST_F(GLWorkAheadTest, AnObjectUsedBeforeItsTurnIsMadeAtOnceAndLeavesItsShareOfTheFrame) {
    ShaderCache& cache = ShaderCache::shared();
    TextureStore& store = TextureStore::shared();
    const std::string vertex = ShaderCache::standardVertexSource();
    const std::string early = fragment("early");
    const std::string big = files_.png("big.png", 1280, 1024);
    const std::string soon = files_.png("soon.png", kQuarterWide, kQuarterHigh);
    // 1.25 Mpx, a program and a quarter fill the frame: the target behind them fits in it only if the
    // middle two cost nothing.
    Retained<TextureRequest> first = store.requestImage(big);
    cache.prepareFromSources(vertex, early);
    Retained<TextureRequest> used = store.requestImage(soon);
    RenderTarget::prepare(kQuarterWide, kQuarterHigh, kFormat);

    const std::uint64_t programsBefore = built();
    ASSERT_NE(cache.programFromSources(vertex, early), nullptr);
    EXPECT_EQ(built(), programsBefore + 1);
    Texture* texture = store.addImage(soon);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, used->texture());
    EXPECT_FALSE(first->finished()) << "the waiter takes its own picture only";

    framesBeforeTheLead();
    frame();
    EXPECT_TRUE(first->finished());
    EXPECT_EQ(built(), programsBefore + 1) << "not built twice";
    EXPECT_EQ(store.textureForKey(soon), texture) << "not uploaded twice";
    EXPECT_EQ(RenderTarget::spareCount(kQuarterWide, kQuarterHigh, kFormat), 1u) << "the target came in the same frame";
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 0u);

    RenderTarget::prepare(kQuarterWide, kQuarterHigh, kFormat);
    cache.prepareFromSources(vertex, early);
    EXPECT_EQ(GLWorkAhead::shared().waiting(), 1u) << "a program already built is not asked for";
    const std::uint64_t framebuffersBefore = framebuffers();
    for (int i = 0; i < GLWorkAhead::kLeadFrames; ++i) frame();
    EXPECT_EQ(RenderTarget::spareCount(kQuarterWide, kQuarterHigh, kFormat), 1u);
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
