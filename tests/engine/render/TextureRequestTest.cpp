/*
 * Checks that pictures can be asked for early, decoded on worker threads and turned into textures
 * later on the GL thread. The first test needs no GL: it waits for the decoding alone and sees
 * that no texture appears. The fixture tests add the upload, which happens either at once, when
 * addImage() wants the same file, or over the following frames through the frame queue. The
 * texture store is shared, so tests start from an empty one and clear it when they end.
 */
#include "engine/render/TextureRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/DrainPool.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/render/GLWorkAhead.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/PictureFiles.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

// The decode side alone (no GL): requests decoded on the worker threads, waited for from here.
TEST(TextureDecodeAhead, PicturesDecodeOnTheWorkersAndUnreadableOnesEndDecodedEmpty) {
    TextureStore& store = TextureStore::shared();
    store.removeAll();
    PictureFiles files;
    std::vector<std::string> paths;
    // Widths run from 16 to 23, so each picture has its own pixel count, 128 for the first and 184
    // for the last, and mixed-up results would show.
    for (int i = 0; i < 8; ++i) paths.push_back(files.png("p" + std::to_string(i) + ".png", 16 + i, 8));
    const std::string bad = files.badPng();
    std::vector<Retained<TextureRequest>> requests;
    {
        // The capture stays open until every wait has returned, so messages from the workers are
        // caught as well.
        LogCapture log;
        for (const std::string& path : paths) requests.push_back(store.requestImage(path));
        requests.push_back(store.requestImage(bad));
        requests.push_back(store.requestImage(files.missing()));
        for (const Retained<TextureRequest>& request : requests) request->wait();
        EXPECT_TRUE(log.contains("bad.png")) << "the bad picture is named";
        EXPECT_TRUE(log.contains("missing.png")) << "the missing file is named";
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_TRUE(requests[i]->decoded());
        EXPECT_EQ(requests[i]->decodedPixels(), static_cast<std::int64_t>((16 + i) * 8)) << paths[i];
        EXPECT_FALSE(requests[i]->finished()) << "uploads are left to the GL thread";
        EXPECT_EQ(requests[i]->texture(), nullptr);
    }
    // The last two requests are the bad and the missing file. They count as decoded too, with 0
    // pixels, so a wait on them ends instead of hanging.
    for (std::size_t i = paths.size(); i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i]->decoded());
        EXPECT_EQ(requests[i]->decodedPixels(), 0);
    }
    EXPECT_EQ(store.requestImage(paths[0]).get(), requests[0].get()) << "one request per file";
    // All 10 requests still wait, the two failed ones included, because no frame has run to finish
    // them.
    EXPECT_EQ(store.requestsWaiting(), requests.size());
    store.removeAll();
    EXPECT_EQ(store.requestsWaiting(), 0u);
    GLWorkAhead::shared().clear();
}

class TextureRequestTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        TextureStore::shared().removeAll();
    }
    void TearDown() override {
        TextureStore::shared().removeAll();
        // Drains objects still held by the pool, so that they do not live on into the next test.
        DrainPool::current().drain();
    }
    // One frame's start, as the stage runs it.
    static void frame() { FrameQueue::shared().runPending(); }

    PictureFiles files_;
};

TEST_F(TextureRequestTest, AskingForAPictureOnItsWayGivesItAtOnceAsALoadWould) {
    TextureStore& store = TextureStore::shared();
    const std::string path = files_.png("soon.png", 32, 16);
    // The upload format is the one in force when the picture was asked for.
    const PixelFormat saved = Texture::defaultPixelFormat();
    Texture::setDefaultPixelFormat(PixelFormat::RGBA4444);
    Retained<TextureRequest> request = store.requestImage(path);
    // The default is put back before the texture is made, so finding RGBA4444 below proves that
    // the request kept its own format.
    Texture::setDefaultPixelFormat(saved);

    // No wait and no frame comes first: addImage() completes the pending request itself and
    // returns that request's texture rather than loading a second one.
    Texture* texture = store.addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, request->texture());
    EXPECT_TRUE(request->finished());
    EXPECT_EQ(store.requestsWaiting(), 0u);
    EXPECT_EQ(texture->pixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(texture->sourcePath(), path);
    EXPECT_EQ(texture->pixelsWide(), 32);
    EXPECT_TRUE(texture->premultipliedAlpha());
    EXPECT_EQ(store.requestImage(path)->texture(), texture) << "a loaded picture gives a finished request";

    // Held by its request, the texture outlives a sweep of unused textures; let go, it goes.
    DrainPool::current().drain();
    // The store's own reference does not count as use, so after the drain above the request is
    // what keeps the texture.
    EXPECT_EQ(store.removeUnusedTextures(), 0u);
    request.reset();
    EXPECT_EQ(store.removeUnusedTextures(), 1u);
}

TEST_F(TextureRequestTest, APictureThatCannotBeDecodedGivesNoTextureAndSaysWhich) {
    TextureStore& store = TextureStore::shared();
    const std::string bad = files_.badPng();
    LogCapture log;
    Retained<TextureRequest> broken = store.requestImage(bad);
    Retained<TextureRequest> absent = store.requestImage(files_.missing());
    // Nothing waits on the requests here; running kLeadFrames frames is enough to finish them,
    // failed ones included.
    for (int i = 0; i < GLWorkAhead::kLeadFrames; ++i) frame();
    EXPECT_TRUE(broken->finished());
    EXPECT_TRUE(absent->finished());
    EXPECT_EQ(broken->texture(), nullptr);
    EXPECT_EQ(absent->texture(), nullptr);
    EXPECT_TRUE(log.contains("could not be decoded ahead")) << "the store says the picture gave no texture";
    // Loading the bad file directly fails as well, and the store keeps no entry for either file.
    EXPECT_EQ(store.addImage(bad), nullptr);
    EXPECT_EQ(store.size(), 0u);
}

}  // namespace
}  // namespace brisk::testing
