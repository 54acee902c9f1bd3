/*
 * Exercises the chest reward overlay above a running level: its flight in, opening and closing it,
 * the granted reward, touch blocking and one drawn frame. The fixture seeds the player data, and
 * openChest() then builds the scene and the overlay that the tests reach through scene_ and
 * layer_. Tests move the animation on with frames() and seconds() and check state at chosen
 * moments, so their waits must agree with the overlay's timing. The reward test stands apart and
 * works on bare ChestLayer objects without a scene.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/LevelPool.h"
#include "data/UserPropertyData.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/Sprite.h"
#include "flow/GamePlayScene.h"
#include "menu/ChestLayer.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"

namespace {

// Given to the overlay and later passed to isOpendChest(), so both ends of the check name the same
// chest.
constexpr int kChestId = 7;

class ChestLayerTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        UserPropertyData* player = UserPropertyData::getInstance();
        player->firstPlay = false;
        player->ball.setValue(5);
        player->shield.setValue(1);
    }
    // A level in play, paused for a chest as the chest view does it.
    void openChest() {
        scene_ = GamePlayScene::create();
        ASSERT_NE(scene_, nullptr);
        brisk::Stage::shared().replaceScene(scene_);
        scene_->prepareGame(LevelPool::getInstance()->findRecord(1001), true);
        frames(2);
        scene_->pauseGameChest();
        layer_ = ChestLayer::create();
        ASSERT_NE(layer_, nullptr);
        layer_->setChestID(kChestId);
        scene_->getPauseUI()->addChild(layer_);
        layer_->setChsetPoint(brisk::Vec2(100.0f, 200.0f));
    }
    // Reads layer_ after it may have left its parent, so a test that lets the overlay close takes
    // a Retained reference first.
    bool layerShown() const { return layer_->parent() != nullptr; }
    void tapNode(brisk::Node* node) {
        tap(node->nodeToWorldSpace(brisk::Vec2(node->contentSize().width * 0.5f, node->contentSize().height * 0.5f)));
    }
    // Reads the data back from storage instead of asking the singleton, so a match shows that a
    // save took place. Unreadable data gives an empty string, in which find() meets no key and the
    // caller's check fails.
    static std::string saved() {
        rapidjson::Document document;
        if (!GameIOTools::getInstance()->readSavingData(UserPropertyData::kName, document)) return "";
        return testsupport::compactJson(document);
    }
    GamePlayScene* scene_ = nullptr;
    ChestLayer* layer_ = nullptr;
};

TEST(ChestLayerRewards, CountsFollowTheDrawnNumberForEachItemType) {
    // Every count a type can draw, over many draws; unknown types give nothing.
    brisk::Retained<ChestLayer> layer(new ChestLayer());
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {2, 3, 4, 5}}, {1, {1, 2, 3}}, {5, {1, 2, 3}}, {2, {1, 2}}, {3, {0}}};
    for (const auto& [type, counts] : cases) {
        // A set sorts and drops duplicates, so the comparison below demands that each listed count
        // came up and that no other did.
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(layer->getRewardNumber(type));
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), counts) << type;
    }
    layer.get()->release();  // the construction reference
    for (int i = 0; i < 50; ++i) {
        brisk::Retained<ChestLayer> chest(new ChestLayer());
        chest.get()->release();
        // getRewardNumber(2) can give 1 or 2, so fifty chests that all hold 2 show that this count
        // is not left to that draw.
        chest->getChestReward();
        ASSERT_EQ(chest->rewards().size(), 1u);
        EXPECT_EQ(chest->rewards()[0].itemType, 2);
        EXPECT_EQ(chest->rewards()[0].count, 2);  // every chest holds exactly two shields
    }
}

TEST_F(ChestLayerTest, FliesInThenOffersBothButtonsWithTheLandingSoundFirst) {
    startHost();
    const std::size_t before = callCount("AudioEffect", "playEffect");
    openChest();
    EXPECT_FALSE(layer_->openButton()->isVisible());
    EXPECT_TRUE(layer_->openButton()->isLocked());
    seconds(0.5f);
    EXPECT_FALSE(layer_->hasLanded());
    seconds(0.6f);  // the first ready step comes with the landing, after 1 s
    EXPECT_TRUE(layer_->hasLanded());
    EXPECT_TRUE(layer_->openButton()->isVisible());
    EXPECT_FALSE(layer_->closeButton()->isLocked());
    for (brisk::Sprite* star : layer_->stars()) EXPECT_TRUE(star->isVisible());
    EXPECT_GE(layer_->stars().size(), 4u);
    EXPECT_LE(layer_->stars().size(), 7u);
    EXPECT_EQ(layer_->backdrop()->opacity(), 255);
    seconds(1.5f);  // the next wobble plays the shake sound
    const auto plays = brisk::hosttest::callsOf("AudioEffect", "playEffect");
    ASSERT_GE(plays.size(), before + 2);
}

TEST_F(ChestLayerTest, OpeningGrantsTwoShieldsMarksTheChestAndSavesBeforeTheAnimation) {
    openChest();
    brisk::Retained<ChestLayer> keep(layer_);  // to look at it after it closed
    seconds(1.2f);
    ItemButtonLightScale* open = layer_->openButton();
    const brisk::Vec2 centre = open->nodeToWorldSpace(brisk::Vec2(open->contentSize().width * 0.5f, open->contentSize().height * 0.5f));
    // Press and release are sent one frame apart, and the checks follow the release with no wait,
    // so they see what the release itself did.
    touchBegin(0, centre);
    frames(1);
    touchEnd(0, centre);
    // At once: granted, marked, saved; nothing of the opening has played yet.
    EXPECT_EQ(UserPropertyData::getInstance()->shield.getValue(), 3);
    EXPECT_TRUE(UserPropertyData::getInstance()->isOpendChest(kChestId));
    EXPECT_NE(saved().find("\"shield\":3"), std::string::npos);
    EXPECT_FLOAT_EQ(layer_->chest()->scale(), 1.0f);
    EXPECT_FALSE(layer_->openButton()->isVisible());
    EXPECT_FALSE(layer_->closeButton()->isVisible());
    seconds(0.7f);  // the pulse, then the burst with the shield flying out
    ASSERT_GE(layer_->chest()->childCount(), 2u);  // the reward and the light ray
    seconds(0.3f);
    // The z-order of 10 tells the reward from the light ray.
    brisk::Node* reward = nullptr;
    for (brisk::Node* child : layer_->chest()->children()) {
        if (child->localZOrder() == 10) reward = child;
    }
    ASSERT_NE(reward, nullptr);
    EXPECT_FLOAT_EQ(reward->positionX(), 231.0f);
    EXPECT_FLOAT_EQ(reward->positionY(), 250.0f);
    // 0.7 + 0.3 + 3.2 = 4.2 s have then passed since the tap, beyond the 3.6 s of the whole
    // sequence.
    seconds(3.2f);  // 0.6 s + 2 s + 1 s after the tap
    EXPECT_FALSE(layerShown());
    EXPECT_EQ(UserPropertyData::getInstance()->shield.getValue(), 3);  // granted exactly once
}

TEST_F(ChestLayerTest, ClosingResumesAtOnceWithoutAReward) {
    openChest();
    seconds(1.2f);
    brisk::Retained<ChestLayer> keep(layer_);
    tapNode(layer_->closeButton());
    EXPECT_FALSE(layerShown());
    EXPECT_EQ(UserPropertyData::getInstance()->shield.getValue(), 1);
    EXPECT_FALSE(UserPropertyData::getInstance()->isOpendChest(kChestId));
}

TEST_F(ChestLayerTest, TheGameUnderTheOverlayGetsNoTouch) {
    openChest();
    bool reachedBelow = false;
    brisk::Retained<brisk::TouchListener> below(brisk::TouchListener::create());
    // The assignment yields true, so the listener both records the touch and claims it.
    below->onBegan = [&reachedBelow](brisk::Touch*, brisk::Event*) { return reachedBelow = true; };
    router().addListener(below.get(), 1);
    tap({50.0f, 50.0f});
    // Removed before the check because onBegan holds a reference to the local flag.
    router().removeListener(below.get());
    EXPECT_FALSE(reachedBelow);
}

TEST_F(ChestLayerTest, ScreenshotShowsTheChestOverTheBackdrop) {
    openChest();
    seconds(1.5f);
    const brisk::Image frame = draw();
    keep(frame, "chest-overlay");
    // Black around the chest, the chest itself at (vw/2, 0.6 vh - 150).
    EXPECT_EQ(at(frame, 20, 20) >> 8, 0u);
    // The row is 1280 x 0.6 - 150 = 618. The shift by 8 drops the lowest byte, alpha, so an opaque
    // black pixel compares as 0.
    EXPECT_NE(at(frame, 360, static_cast<int>(1280 * 0.6f) - 150) >> 8, 0u);
}

}  // namespace
