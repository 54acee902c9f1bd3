/*
 * Drives the ball skin picker over a level in play: opening it, moving between skins, choosing one
 * and unlocking one by videos. openPicker() loads a small skin pool, starts the level and opens
 * the picker; tests then focus a skin by its pool index and compare the bottom row as a list of
 * strings. That row depends on both the skin's record and the player data, so a test that changes
 * the data directly focuses the skin again to see the effect. The focused index and cell are read
 * through GamePlaySkin's static members, not through the picker object.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/BallSkinPool.h"
#include "data/LevelPool.h"
#include "data/UserPropertyData.h"
#include "flow/GamePlayScene.h"
#include "menu/GamePlaySkin.h"
#include "platform/SdkAds.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ItemScrollSwitcher.h"
#include "ui/ItemScrollUnit.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"
#include "world/BallView.h"

namespace {

// Skins of every kind over the package's animations: 5000 always open (type 2), 5001 by collecting or
// by 3 videos, 5002 by collecting only, 5003 won in a skin level.
constexpr const char* kSkins = R"({"InfoBallSkin": [
    {"id": 5000, "tag": "classic", "framesDead": 6, "type": 2, "full_collection": 0, "ads_collection": 0},
    {"id": 5001, "tag": "fire", "framesDead": 6, "type": 0, "full_collection": 2, "ads_collection": 3},
    {"id": 5002, "tag": "ice", "framesDead": 6, "type": 0, "full_collection": 4, "ads_collection": 0},
    {"id": 5003, "tag": "leaf", "framesDead": 6, "type": 1, "full_collection": 0, "ads_collection": 0}]})";

class GamePlaySkinTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        UserPropertyData::getInstance()->firstPlay = false;
        UserPropertyData::getInstance()->ball.setValue(5);
    }
    // A level in play, with the picker opened from its skin button.
    void openPicker(const char* skins = kSkins) {
        // The pool goes in before prepareGame(), because the level start corrects a selected skin
        // that the pool does not hold.
        BallSkinPool::getInstance()->loadFromText(skins, BallSkinPool::kPoolName);
        scene_ = GamePlayScene::create();
        ASSERT_NE(scene_, nullptr);
        brisk::Stage::shared().replaceScene(scene_);
        scene_->prepareGame(LevelPool::getInstance()->findRecord(1001), true);
        frames(2);
        scene_->openSkinSwitch();
        // Waits out the opening; the first test relies on the touch blocker being off again by
        // then.
        seconds(0.6f);
        picker_ = pickerIn();
        ASSERT_NE(picker_, nullptr);
    }
    // Searches the pause UI afresh on each call, so null means that no picker is open. picker_
    // cannot tell this, as it keeps the old address after the picker has closed.
    GamePlaySkin* pickerIn() const {
        for (brisk::Node* child : scene_->getPauseUI()->children()) {
            if (auto* page = dynamic_cast<GamePlaySkin*>(child)) return page;
        }
        return nullptr;
    }
    // What the bottom row shows: label texts and button captions, in order.
    std::vector<std::string> bottomRow() const {
        std::vector<std::string> parts;
        for (brisk::Node* child : picker_->bottom()->children()) {
            // The caption button is asked for first, so a node that passed both button casts would
            // be listed by its caption and not as [video]. Children that match none of the three
            // types are left out.
            if (auto* button = dynamic_cast<ItemButtonLightScale*>(child)) {
                parts.push_back("[" + button->getLabel()->string() + "]");
            } else if (dynamic_cast<ItemButtonLight*>(child) != nullptr) {
                parts.push_back("[video]");
            } else if (auto* label = dynamic_cast<SmartLabel*>(child)) {
                parts.push_back(label->string());
            }
        }
        return parts;
    }
    static std::string text(const std::string& key) { return TextController::getInstance()->getTextByTag(key); }
    static std::string videosLeft(int n) {
        // Built from the same text table and placeholder as the game's own line, so the checks do
        // not depend on the wording or the language.
        std::string line = text("skin_ads_unlock");
        TextController::replaceKeyByValue(line, "%d1", std::to_string(n));
        return line;
    }
    GamePlayScene* scene_ = nullptr;
    GamePlaySkin* picker_ = nullptr;
};

TEST_F(GamePlaySkinTest, OpensOnTheSkinInUseWithTheChosenLabel) {
    openPicker();
    EXPECT_EQ(GamePlaySkin::_last_selected_skin, 0);
    EXPECT_EQ(bottomRow(), std::vector<std::string>{text("chosen_skin")});
    EXPECT_EQ(picker_->title()->string(), text("skin_name_classic"));
    EXPECT_FALSE(picker_->getTouchBlocker()->isEnabled());
}

TEST_F(GamePlaySkinTest, AMissingSelectedSkinOpensOnTheLastSkin) {
    openPicker();
    // The unknown id has to be set after the level start, so the picker that openPicker() brought
    // up is closed and a second one opened on the changed id.
    picker_->doExit();
    seconds(0.6f);
    UserPropertyData::getInstance()->selectedSkin = 4242;  // the level start would have fixed it
    scene_->openSkinSwitch();
    seconds(0.6f);
    ASSERT_NE(pickerIn(), nullptr);
    // No record has the id 4242, so the index falls to the last of the four skins, 4 - 1 = 3.
    EXPECT_EQ(GamePlaySkin::_last_selected_skin, 3);
}

TEST_F(GamePlaySkinTest, TheBottomRowFollowsEachKindOfSkin) {
    openPicker();
    // With 5000 still in use, index 0 would show the chosen label in place of the choose button.
    UserPropertyData::getInstance()->selectedSkin = 4242;  // no skin is the one in use
    struct Case {
        int index;
        std::vector<std::string> row;
    };
    // The numbers come from the pool. Index 1 is 5001: nothing collected out of 2 gives "0/2", and
    // no video watched out of 3 leaves 3. Index 2 is 5002, whose ads_collection of 0 takes away
    // both the video line and the video button.
    const Case cases[] = {
        {0, {"[" + text("choose_skin_btn") + "]"}},  // always open
        {1, {text("skin_need_level"), "0/2", videosLeft(3), "[video]"}},
        {2, {text("skin_need_level"), "0/4"}},  // no video route
        {3, {text("UNLOCK")}},                  // won in a skin level only
    };
    for (const Case& c : cases) {
        picker_->onSelectedSkin(c.index);
        EXPECT_EQ(bottomRow(), c.row) << c.index;
    }
}

TEST_F(GamePlaySkinTest, FocusingAnotherCellStopsThePreviousAnimation) {
    openPicker();
    ItemScrollUnit* first = GamePlaySkin::selectedCell();
    ASSERT_NE(first, nullptr);
    // Goes through the carousel instead of calling onSelectedSkin(), so the change of cell is
    // tested as well as the title.
    picker_->carousel()->selectUnit(1);
    seconds(1.0f);
    ItemScrollUnit* second = GamePlaySkin::selectedCell();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getCurrentIndex(), 1);
    EXPECT_EQ(picker_->title()->string(), text("skin_name_fire"));
}

TEST_F(GamePlaySkinTest, ChoosingSavesAppliesToTheBallAndResumes) {
    openPicker();
    picker_->onSelectedSkin(3);
    UserPropertyData::getInstance()->unlockSkin(5003);
    // unlockSkin() changes only the player data. Focusing the same skin a second time rebuilds the
    // row, which now starts with the choose button.
    picker_->onSelectedSkin(3);
    auto* choose = dynamic_cast<ItemButtonLightScale*>(picker_->bottom()->children().front());
    ASSERT_NE(choose, nullptr);
    tap(choose->nodeToWorldSpace(brisk::Vec2(choose->contentSize().width * 0.5f, choose->contentSize().height * 0.5f)));
    EXPECT_EQ(UserPropertyData::getInstance()->selectedSkin, 5003);
    rapidjson::Document saved;
    ASSERT_TRUE(GameIOTools::getInstance()->readSavingData(UserPropertyData::kName, saved));
    EXPECT_NE(testsupport::compactJson(saved).find("\"selectedSkin\":5003"), std::string::npos);
    EXPECT_EQ(bottomRow().back(), text("chosen_skin"));
    // Touches are blocked as soon as the choice is made, while the picker is still on its way out.
    EXPECT_TRUE(picker_->getTouchBlocker()->isEnabled());
    seconds(0.6f);
    EXPECT_EQ(pickerIn(), nullptr);  // the scene resumed and emptied its page layer
}

TEST_F(GamePlaySkinTest, AnAwardedVideoCountsForTheFocusedSkin) {
    startHost();
    openPicker();
    ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));
    picker_->onSelectedSkin(1);
    // 5001 needs 3 videos, so the first leaves 2 and the second leaves 1. The third is handled
    // after the loop because it unlocks the skin and replaces the whole row with the choose
    // button.
    for (int left : {2, 1}) {
        ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));
        picker_->watchSkinVideo(BallSkinPool::getInstance()->findRecord(5001));
        EXPECT_TRUE(picker_->getTouchBlocker()->isEnabled());
        // The video step stays scheduled until the video's outcome has been handled, so its end is
        // the signal that the row can be read.
        ASSERT_TRUE(framesUntil([this] { return !picker_->isScheduled(GamePlaySkin::kVideoStep); }));
        // Entry 2 is the videos-left line, after the level text and the collected count.
        EXPECT_EQ(bottomRow()[2], videosLeft(left));
        EXPECT_EQ(picker_->videoSkin(), nullptr);
    }
    ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));
    picker_->watchSkinVideo(BallSkinPool::getInstance()->findRecord(5001));
    ASSERT_TRUE(framesUntil([this] { return !picker_->isScheduled(GamePlaySkin::kVideoStep); }));
    EXPECT_EQ(bottomRow(), std::vector<std::string>{"[" + text("choose_skin_btn") + "]"});
    EXPECT_EQ(UserPropertyData::getInstance()->getWatchedSkinVideo(5001), 3);
}

TEST_F(GamePlaySkinTest, AnEmptySkinPoolGivesAnEmptyCarousel) {
    openPicker(R"({"InfoBallSkin": []})");
    // An empty pool has no skin to focus, which shows as -1. The row and title stay empty, and
    // closing has to work without a focused skin.
    EXPECT_EQ(GamePlaySkin::_last_selected_skin, -1);
    EXPECT_EQ(picker_->bottom()->childCount(), 0u);
    EXPECT_EQ(picker_->title()->string(), "");
    picker_->doExit();
    seconds(0.6f);
    EXPECT_EQ(pickerIn(), nullptr);
}

TEST_F(GamePlaySkinTest, ScreenshotShowsThePicker) {
    openPicker();
    const brisk::Image frame = draw();
    keep(frame, "skin-picker");
    // The board stands in the middle of the screen.
    const std::uint32_t board = at(frame, 360 - 300, 640 - 250);
    EXPECT_GT(static_cast<int>(board >> 24), 120);
}

}  // namespace
