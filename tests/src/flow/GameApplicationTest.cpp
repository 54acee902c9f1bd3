/*
 * Launches the application the way a host does, through ApplicationEntries, and checks what it
 * leaves on the shared Stage. Each launch resets the Stage, creates the application, lets it set
 * the context attributes, hands the Stage an offscreen view and only then calls onLaunched. The
 * tests then look at the attributes, the running scene, the design resolution and the frame count.
 * The last one holds the shared FolderSyncer back to show that entering the background and ending
 * the game both wait for pending writes.
 */
#include <gtest/gtest.h>

#include "engine/platform/Files.h"
#include "engine/platform/FolderSyncer.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/platform/RenderView.h"
#include "engine/scene/Stage.h"
#include "flow/GameApplication.h"
#include "ApplicationEntries.h"
#include "tests/support/TempFolder.h"

namespace {

using brisk::Stage;

// The application on a fresh stage with a host-made offscreen view of the given size.
class GameApplicationTest : public ::testing::Test {
protected:
    // An assertion that fails in here leaves only this helper, not the calling test.
    void launchOn(int width, int height) {
        // A fresh Stage starts its frame count at zero, which the tests with exact counts rely on.
        Stage::resetShared();
        application_ = ApplicationEntries::createApplication();
        ASSERT_NE(application_, nullptr);
        application_->initContextAttributes();
        std::unique_ptr<brisk::OffscreenRenderView> view = brisk::OffscreenRenderView::create(width, height);
        ASSERT_TRUE(view);
        // Taken before the move, which empties the unique_ptr. The pointer serves to compare
        // identities later.
        view_ = view.get();
        Stage::shared().setRenderView(std::move(view));
        ASSERT_TRUE(application_->onLaunched());
    }
    // Also runs after tests that have ended the application themselves, so ending it twice has to
    // be harmless.
    void TearDown() override { ApplicationEntries::endApplication(); }

    brisk::Application* application_ = nullptr;
    // Not owned: the Stage holds the view.
    brisk::RenderView* view_ = nullptr;
};

TEST_F(GameApplicationTest, AsksForRgba8WithDepthAndStencil) {
    // Starts from values that differ from the expected ones in every field, so the check passes
    // only if the launch replaces them all.
    brisk::RenderView::setContextAttributes(brisk::ContextAttributes{5, 6, 5, 0, 16, 0});
    launchOn(72, 128);
    const brisk::ContextAttributes& bits = brisk::RenderView::contextAttributes();
    EXPECT_EQ((std::vector<int>{bits.redBits, bits.greenBits, bits.blueBits, bits.alphaBits, bits.depthBits,
                                bits.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST_F(GameApplicationTest, LaunchKeepsTheHostsViewAndRunsTheFirstScene) {
    launchOn(72, 128);
    EXPECT_EQ(ApplicationEntries::createApplication(), application_);
    EXPECT_EQ(Stage::shared().renderView(), view_);
    EXPECT_NE(Stage::shared().runningScene(), nullptr);
    EXPECT_DOUBLE_EQ(Stage::shared().animationInterval(), 1.0f / 60.0f);
    // A second launch with the view present keeps it.
    EXPECT_TRUE(application_->onLaunched());
    EXPECT_EQ(Stage::shared().renderView(), view_);
    EXPECT_TRUE(ApplicationEntries::drawFrame(Stage::shared().fixedStep()));
    // Exactly one: neither of the two launches counts as a frame.
    EXPECT_EQ(Stage::shared().frameCount(), 1u);
}

TEST_F(GameApplicationTest, TheDesignResolutionFollowsTheScreensShape) {
    struct Case {
        int width, height;
        brisk::ResolutionPolicy policy;
        float visibleHeight;
    } cases[] = {
        {1080, 2340, brisk::ResolutionPolicy::FixedWidth, 1560.0f},  // tall: more height visible
        {1536, 2048, brisk::ResolutionPolicy::ShowAll, 1280.0f},     // wide: the whole canvas, with bars
        {720, 1280, brisk::ResolutionPolicy::FixedWidth, 1280.0f},   // exactly 9:16
    };
    for (const Case& c : cases) {
        // Worked for the first case: 1080 pixels carry 720 units, so 2340 pixels show 2340 * 720 /
        // 1080 = 1560 units. 1536x2048 is wider than 9:16 (0.75 against 0.5625), so the full 1280
        // units fit and the bars fill the rest.
        launchOn(c.width, c.height);
        EXPECT_EQ(Stage::shared().resolutionPolicy(), c.policy) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(Stage::shared().visibleSize().width, 720.0f) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(Stage::shared().visibleSize().height, c.visibleHeight) << c.width << "x" << c.height;
        ApplicationEntries::endApplication();
    }
}

TEST_F(GameApplicationTest, TheBackgroundStopsFramesUntilTheForeground) {
    launchOn(72, 128);
    const float dt = Stage::shared().fixedStep();
    ApplicationEntries::drawFrame(dt);
    application_->onEnterBackground();
    ApplicationEntries::drawFrame(dt);
    ApplicationEntries::drawFrame(dt);
    // Still the one frame from before the background; the two calls since then added none.
    EXPECT_EQ(Stage::shared().frameCount(), 1u);
    application_->onEnterForeground();
    ApplicationEntries::drawFrame(dt);
    EXPECT_EQ(Stage::shared().frameCount(), 2u);
    // The time spent away is no game time.
    EXPECT_FLOAT_EQ(Stage::shared().deltaTime(), 0.0f);
}

// A process in the background may be ended without a word, and an ended game writes nothing more: both
// wait until the renames of every write are durable, also when the syncer's thread has not come to them.
TEST_F(GameApplicationTest, TheBackgroundAndTheEndWaitUntilEveryWriteIsDurable) {
    testsupport::TempFolder folder;
    brisk::FolderSyncer& syncer = brisk::FolderSyncer::shared();
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "background" : "end");
        launchOn(72, 128);
        // Held, the syncer's thread cannot finish the rename first, so the write is surely still
        // waiting when the application has to deal with it.
        syncer.holdForTests(true);
        ASSERT_TRUE(brisk::Files::shared().writeText(folder.file(background ? "a" : "b"), "saved"));
        ASSERT_EQ(syncer.waiting(), 1u);
        if (background)
            application_->onEnterBackground();
        else
            ApplicationEntries::endApplication();
        EXPECT_EQ(syncer.waiting(), 0u);
        // The syncer is shared by the process, so the hold is lifted before anything else writes.
        syncer.holdForTests(false);
        ApplicationEntries::endApplication();
    }
}

}  // namespace
