/*
 * Checks how a ball skin record is filled from JSON or a CSV row, how its resource names come from
 * its tag, and what loadSkinCache puts into GamePlayCache. That cache, the frame catalog and the
 * stored animations are shared beyond one test, so the fixture removes what a test left in them.
 * Tests that need real frames first register them under the names the skin will look up.
 */
#include "data/InfoBallSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Animate/FrameResource.h"
#include "data/BallSkinPool.h"
#include "engine/base/DrainPool.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Texture.h"
#include "tests/src/support/JsonText.h"
#include "tests/src/support/SaveDocumentsRoot.h"
#include "world/GamePlayCache.h"

namespace {

using testsupport::parseJson;

class InfoBallSkinTest : public testsupport::SaveDocumentsRoot {
protected:
    void SetUp() override {
        brisk::DrainPool::current().drain();  // the leak count starts from what is really held
        SaveDocumentsRoot::SetUp();
    }
    void TearDown() override {
        for (const std::string& name : added_) brisk::FrameCatalog::shared().removeFrame(name);
        GamePlayCache* cache = GamePlayCache::getInstance();
        // The cache holds plain pointers, so it is emptied before the animations and frames behind
        // them are let go.
        cache->skinBoomFrames.clear();
        cache->skinFly = cache->skinFinish = cache->skinBoom = nullptr;
        FrameResource::clearCachedAnimation();
        // Drained before the base TearDown, so that objects still waiting in the pool are not
        // counted as held.
        brisk::DrainPool::current().drain();
        SaveDocumentsRoot::TearDown();
    }
    // Puts a one-pixel frame of that name into the engine's catalog.
    brisk::ImageFrame* addFrame(const std::string& name) {
        // A texture cannot be made without a render view; the null result lets the calling test
        // skip itself.
        if (brisk::OffscreenRenderView::sharedForTests() == nullptr) return nullptr;
        const std::uint8_t pixel[4] = {255, 255, 255, 255};
        brisk::Texture* texture = brisk::Texture::createFromData(pixel, brisk::PixelFormat::RGBA8888, 1, 1, false);
        brisk::ImageFrame* frame = brisk::ImageFrame::create(texture);
        brisk::FrameCatalog::shared().addFrame(frame, name);
        // Remembered so that TearDown can take the frame out of the catalog again.
        added_.push_back(name);
        return frame;
    }
    std::vector<std::string> added_;
};

TEST_F(InfoBallSkinTest, NamesAreBuiltFromTheTag) {
    InfoBallSkin skin(parseJson(R"({"id":5001,"tag":"fire"})"));
    EXPECT_EQ(skin.getFrameNameIcon(), "ball/icon/fire.png");
    EXPECT_EQ(skin.getAnimNameFly(), "ball/fire/fly");
    EXPECT_EQ(skin.getAnimNameFinish(), "ball/fire/finish");
    EXPECT_EQ(skin.getAnimNameBoom(), "ball/fire/boom");
    EXPECT_EQ(skin.getSkinNameTag(), "skin_name_fire");
    // The record has none of these four keys, so the values are the defaults; framesDead is the
    // one that does not start at 0.
    EXPECT_EQ(skin.framesDead, 1);
    EXPECT_EQ(skin.type, 0);
    EXPECT_EQ(skin.full_collection, 0);
    EXPECT_EQ(skin.ads_collection, 0);

    // A member of the wrong type counts as missing: the number 7 leaves the tag empty, "3" leaves
    // framesDead at 1, and 1.0 is no integer, so type stays 0. The valid ads_collection is still
    // taken.
    InfoBallSkin untagged(parseJson(R"({"id":5002,"tag":7,"framesDead":"3","type":1.0,"ads_collection":2})"));
    EXPECT_EQ(untagged.getFrameNameIcon(), "ball/icon/.png");
    EXPECT_EQ(untagged.framesDead, 1);
    EXPECT_EQ(untagged.type, 0);
    EXPECT_EQ(untagged.ads_collection, 2);
}

TEST_F(InfoBallSkinTest, TheSkinCacheGetsTheBurstFramesInOrderWithGapsAsNull) {
    // A skin looks up frames 0 to framesDead - 1. With 3 that is 0.png, 1.png and 2.png; the
    // middle one is not registered below, so its place holds null and the third frame keeps index
    // 2.
    writeSkins(R"({"id":5000,"tag":"fire","framesDead":3},{"id":5001,"tag":"ice"},{"id":5002,"tag":"x","framesDead":0})");
    brisk::ImageFrame* first = addFrame("ballboom/fire/0.png");
    brisk::ImageFrame* third = addFrame("ballboom/fire/2.png");
    if (first == nullptr) GTEST_SKIP() << "no offscreen GL context";
    GamePlayCache* cache = GamePlayCache::getInstance();

    BallSkinPool::getInstance()->findRecord(5000)->loadSkinCache();
    EXPECT_EQ(cache->skinBoomFrames, (std::vector<brisk::ImageFrame*>{first, nullptr, third}));
    // Compared by address: asking again for the same name has to give the very animation that the
    // cache holds.
    EXPECT_EQ(cache->skinFly, FrameResource::getAnimationByName("ball/fire/fly"));
    EXPECT_EQ(cache->skinFinish, FrameResource::getAnimationByName("ball/fire/finish"));
    EXPECT_EQ(cache->skinBoom, FrameResource::getAnimationByName("ball/fire/boom"));
    EXPECT_NE(cache->skinFly, nullptr);
    EXPECT_NE(cache->skinFly, cache->skinBoom);

    BallSkinPool::getInstance()->findRecord(5001)->loadSkinCache();
    // Without framesDead the count is 1, and no frame of that name exists, so one null replaces
    // the three earlier entries.
    EXPECT_EQ(cache->skinBoomFrames, std::vector<brisk::ImageFrame*>{nullptr});
    BallSkinPool::getInstance()->findRecord(5002)->loadSkinCache();
    EXPECT_TRUE(cache->skinBoomFrames.empty()) << "framesDead 0 empties the previous skin's frames";
}

TEST_F(InfoBallSkinTest, ThePoolListsSkinsInIdOrder) {
    // The file is out of order and repeats 5000; the record tagged "base" stands first in it and
    // is the one kept.
    writeSkins(R"({"id":5002},{"id":5000,"tag":"base"},{"id":5001},{"id":5000,"tag":"second"})");
    std::vector<int> ids;
    BallSkinPool::getInstance()->getAllUnitId(ids);
    EXPECT_EQ(ids, (std::vector<int>{5000, 5001, 5002}));
    EXPECT_EQ(BallSkinPool::getInstance()->findRecord(5000)->tag, "base");
    EXPECT_EQ(BallSkinPool::getInstance()->findRecordByIndex(0)->id, 5000);
}

TEST_F(InfoBallSkinTest, ThePoolConvertsCsvRowsAsSkinRecords) {
    rapidjson::Document document;
    rapidjson::Value object(rapidjson::kObjectType);
    DataUnits& pool = *BallSkinPool::getInstance();
    ASSERT_TRUE(pool.createJasonUnitCSV({"5001", "fire", "3", "0", "4", "2"}, object, document.GetAllocator()));
    // The converted object goes through the same constructor as a record from a file, so a key
    // spelled differently by the converter would show up as a default here.
    const InfoBallSkin skin(object);
    EXPECT_EQ(skin.id, 5001);
    EXPECT_EQ(skin.tag, "fire");
    EXPECT_EQ(skin.framesDead, 3);
    EXPECT_EQ(skin.full_collection, 4);
    EXPECT_EQ(skin.ads_collection, 2);
    rapidjson::Value shortRow(rapidjson::kObjectType);
    // Five cells are one short of the six that a skin row needs.
    EXPECT_FALSE(pool.createJasonUnitCSV({"1", "2", "3", "4", "5"}, shortRow, document.GetAllocator()));
}

}  // namespace
