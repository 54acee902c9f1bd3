#include <gtest/gtest.h>

#include <string>

#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "menu/GameMenuBack.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageLevel.h"
#include "menu/MenuPageSelectLevel.h"
#include "platform/SdkAds.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"

namespace {

constexpr int kSkinLevel = 2001;
// Positions count from zero: 0 to 2 hold levels 1001 to 1003 and 8 holds 1008, so past this entry
// a position and its level number no longer run in step.
constexpr int kSkinEntry = 4;  // list position of the skin level in the package's list

class MenuPageLevelTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        UserPropertyData::getInstance()->firstPlay = false;
        scene_ = GameMenuScene::create();
        ASSERT_NE(scene_, nullptr);
        run(scene_);
        seconds(0.5f);
    }
    // The page for list position `position`, as a card at the band centre opens it, fully open.
    MenuPageLevel* openPage(int position) {
        // The height 708 is the band centre, (1280 - 184) / 2 + 160. page_ is a plain pointer that
        // the scene's tree keeps alive, so it must not be read once the page has been removed.
        page_ = MenuPageLevel::create(position, brisk::Vec2(250.0f, 708.0f));
        if (page_ == nullptr) return nullptr;
        scene_->addChild(page_, GameMenuScene::kDetailZ);
        seconds(0.5f);
        return page_;
    }
    // The main button of the bottom bar and its caption.
    ItemButtonLightScale* mainButton() const {
        // Looks at direct children of the bar and takes the first match; a button nested deeper
        // would not be found.
        for (brisk::Node* child : page_->bottomNode()->children()) {
            if (auto* button = dynamic_cast<ItemButtonLightScale*>(child)) return button;
        }
        return nullptr;
    }
    std::string mainCaption() const {
        ItemButtonLightScale* button = mainButton();
        // A missing button or label gives an empty caption, so the comparison in the test fails
        // instead of the process crashing.
        return button != nullptr && button->getLabel() != nullptr ? button->getLabel()->string() : "";
    }
    static std::string text(const std::string& key) { return TextController::getInstance()->getTextByTag(key); }
    std::string noteText() const {
        if (page_->noteNode()->childCount() == 0) return "";
        // The cast is unchecked: the first child of the note node has to be a SmartLabel.
        return static_cast<SmartLabel*>(page_->noteNode()->children()[0])->string();
    }
    static LevelPlayData* skinRecord() { return LevelData::getInstance()->getLevelDataSkin(kSkinLevel); }
    void tapMain() {
        ItemButtonLightScale* button = mainButton();
        // A failed ASSERT leaves this helper but not the calling test, which would go on without
        // having tapped.
        ASSERT_NE(button, nullptr);
        tap(button->nodeToWorldSpace(brisk::Vec2(button->contentSize().width * 0.5f, button->contentSize().height * 0.5f)));
    }

    GameMenuScene* scene_ = nullptr;
    MenuPageLevel* page_ = nullptr;
};

TEST(MenuPageLevelTime, BestTimesOfZeroOrLessShowDashesAndMinutesAreNotCapped) {
    // Times are in hundredths of a second: 6543 is 65.43 s, shown as 01:05.43, and 600000 is 6000
    // s, shown as 100 minutes. Zero gives dashes here, while the carousel's formatTime prints
    // 00:00.00 for it.
    const std::pair<int, const char*> cases[] = {
        {-1, "-- -- --"}, {0, "-- -- --"}, {100, "00:01.00"}, {6543, "01:05.43"}, {600000, "100:00.00"}};
    for (const auto& c : cases) EXPECT_EQ(MenuPageLevel::formatTime(c.first), c.second) << c.first;
}

TEST_F(MenuPageLevelTest, ShowsTheRecordAndUploadsBestTimesAboveOneSecond) {
    startHost();
    struct Case {
        int level;
        int position;
        int best;
        bool uploaded;
    };
    // 100 is exactly one second and is not uploaded, which pins the limit as exclusive; -1 stands
    // for no best time.
    const Case cases[] = {{1001, 0, 100, false}, {1002, 1, 6543, true}, {1003, 2, -1, false}};
    for (const Case& c : cases) LevelData::getInstance()->getLevelData(c.level)->fastTime.setValue(c.best);
    for (const Case& c : cases) {
        // Comparing with the count taken just before opening ties an upload to this one page,
        // whatever the host has logged earlier.
        const std::size_t before = callCount("LeaderBoard", "uploadScore");
        ASSERT_NE(openPage(c.position), nullptr);
        EXPECT_EQ(page_->timeLabel()->string(), MenuPageLevel::formatTime(c.best));
        EXPECT_EQ(callCount("LeaderBoard", "uploadScore"), before + (c.uploaded ? 1 : 0)) << c.level;
        EXPECT_EQ(page_->indexLabel()->string(), std::to_string(c.position + 1) + "/9");
        page_->removeFromParent();
    }
    const auto uploads = brisk::hosttest::callsOf("LeaderBoard", "uploadScore");
    ASSERT_FALSE(uploads.empty());
    // Level 1002 is the one case that uploads, so the last logged call must carry its time and
    // board.
    EXPECT_EQ(uploads.back().args, "[6543,\"board_level_02\"]");
}

TEST_F(MenuPageLevelTest, ArrowsWrapAroundTheList) {
    ASSERT_NE(openPage(8), nullptr);
    ASSERT_NE(page_->nextButton(), nullptr);
    EXPECT_TRUE(page_->nextButton()->isVisible());
    // From position 8 of nine, one step on wraps to 0, and one step back from there returns to 8.
    // The step also writes the carousel's selection and lastPlay, so both must follow the page.
    page_->switchNewLevel(1);
    EXPECT_EQ(page_->indexLabel()->string(), "1/9");
    EXPECT_EQ(MenuPageSelectLevel::_selected_count, 0);
    EXPECT_EQ(LevelData::getInstance()->lastPlay, 0);
    page_->switchNewLevel(-1);
    EXPECT_EQ(page_->indexLabel()->string(), "9/9");
    EXPECT_EQ(page_->currentLevel()->id, 1008);
}

TEST_F(MenuPageLevelTest, AOneEntryListKeepsItsLevelAndStillFlashesForASkinLevel) {
    LevelListPool::getInstance()->loadFromText(R"({"InfoLevelList": [{"id": 1, "type": 1, "levelId": 2001}]})",
                                               LevelListPool::kPoolName);
    ASSERT_NE(openPage(0), nullptr);
    const std::size_t before = scene_->childCount();
    // With one entry the step wraps onto the same level, yet the switch still runs its flash,
    // which adds one child to the scene and takes it away again within 0.3 s.
    page_->switchNewLevel(1);
    EXPECT_EQ(page_->indexLabel()->string(), "1/1");
    EXPECT_EQ(page_->currentLevel()->id, kSkinLevel);
    EXPECT_EQ(scene_->childCount(), before + 1);  // the flash layer
    seconds(0.3f);
    EXPECT_EQ(scene_->childCount(), before);
}

TEST_F(MenuPageLevelTest, LockedAndOpenLevelsGetTheirBars) {
    ASSERT_NE(openPage(2), nullptr);  // level 3: locked for a new player
    EXPECT_TRUE(page_->lockIcon()->isVisible());
    EXPECT_EQ(mainCaption(), text("btn_lv_locked"));
    // The argument is a signed number of entries, not just a direction: position 2 - 2 = 0.
    page_->switchNewLevel(-2);  // level 1: "unlock" set in its record
    EXPECT_FALSE(page_->lockIcon()->isVisible());
    EXPECT_EQ(mainCaption(), text("btn_start"));
}

TEST_F(MenuPageLevelTest, ASkinLevelOpensWithAllItsFoodAndOffersAVideoUntilThen) {
    LevelPlayData* record = skinRecord();
    // Unlocked and at 100 percent, the level still lacks one of its five foods, so the bar offers
    // the unlock instead of the start.
    record->unlocked = true;
    record->progress = 100;
    record->collectMax = 5;
    record->collectCurrent = 4;
    LevelData::getInstance()->lastPlay = kSkinEntry;
    ASSERT_NE(openPage(kSkinEntry), nullptr);
    EXPECT_EQ(mainCaption(), text("btn_unlock"));
    EXPECT_EQ(noteText(), text("skin_play_unlock"));
    EXPECT_EQ(page_->ballNode()->childCount(), 1u);

    record->collectCurrent = 5;
    // Going one entry on and back makes the page show the record again; 5 of 5 now gives the start
    // caption.
    page_->switchNewLevel(1);
    page_->switchNewLevel(-1);
    EXPECT_EQ(mainCaption(), text("btn_start"));
    EXPECT_EQ(noteText(), text("skin_play_clear"));
}

TEST_F(MenuPageLevelTest, AnAwardedVideoOpensTheSkinLevelAndACancelledOneChangesNothing) {
    startHost();
    LevelPlayData* record = skinRecord();
    record->unlocked = true;
    ASSERT_NE(openPage(kSkinEntry), nullptr);
    // The video becomes ready in real time, so the test has to wait for it before tapping.
    ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));

    // The video still runs but grants no reward, which is how a cancelled one looks to the page.
    hostSet("video.reward", "false");
    tapMain();
    EXPECT_TRUE(page_->touchBlocker()->isEnabled());
    // unlockStepAd stays scheduled while the page waits for the video's outcome; its end marks the
    // moment when the record and the touch blocker can be checked.
    ASSERT_TRUE(framesUntil([this] { return !page_->isScheduled(&MenuPageLevel::unlockStepAd); }));
    EXPECT_FALSE(page_->touchBlocker()->isEnabled());
    EXPECT_FALSE(record->unlockedByVideo);
    EXPECT_EQ(record->lookAdsNumber, 0);
    EXPECT_EQ(mainCaption(), text("btn_unlock"));

    hostSet("video.reward", "true");
    ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));
    tapMain();
    ASSERT_TRUE(framesUntil([this] { return !page_->isScheduled(&MenuPageLevel::unlockStepAd); }));
    EXPECT_TRUE(record->unlockedByVideo);
    EXPECT_EQ(record->lookAdsNumber, 1);
    EXPECT_EQ(mainCaption(), text("btn_start"));
    // Saved at once.
    rapidjson::Document saved;
    // Reading the save back shows that the award reached storage and not just the record in
    // memory.
    ASSERT_TRUE(GameIOTools::getInstance()->readSavingData(LevelData::kName, saved));
    EXPECT_NE(testsupport::compactJson(saved).find("\"lookAdsNumber\":1"), std::string::npos);
}

TEST_F(MenuPageLevelTest, StartingSpendsAVideoUnlockUntilTheFifthVideo) {
    // With 4 videos watched, starting clears unlockedByVideo, so the next play needs another
    // video; with 5 the flag stays set.
    for (const int videos : {4, 5}) {
        LevelPlayData* record = skinRecord();
        record->unlocked = true;
        record->unlockedByVideo = true;
        record->lookAdsNumber = videos;
        ASSERT_NE(openPage(kSkinEntry), nullptr);
        page_->enterGame();
        EXPECT_TRUE(record->firstPlayed);
        EXPECT_EQ(record->unlockedByVideo, videos >= 5) << videos;
        EXPECT_TRUE(page_->touchBlocker()->isEnabled());
        page_->removeFromParent();
    }
}

TEST_F(MenuPageLevelTest, HoldsScreenLockTwoForItsWholeLife) {
    const auto locked = [] {
        const auto& locks = SdkAds::getInstance()->screenLocks();
        return std::find(locks.begin(), locks.end(), MenuPageLevel::kScreenLock) != locks.end();
    };
    EXPECT_FALSE(locked());
    ASSERT_NE(openPage(0), nullptr);
    EXPECT_TRUE(locked());
    page_->doExit();
    seconds(0.5f);
    // Half a second after doExit the page must still exist, since its order is read here; after
    // the second half the lock is gone, so page_ is not touched again.
    EXPECT_TRUE(locked());  // behind the carousel for a moment
    EXPECT_EQ(page_->localZOrder(), 2);
    seconds(0.5f);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(MenuPageSelectLevel::instance->listener()->isEnabled());
    EXPECT_TRUE(scene_->bottomBar()->isVisible());
}

TEST_F(MenuPageLevelTest, StartingWithoutABackgroundDoesNotFault) {
    ASSERT_NE(openPage(0), nullptr);
    // The frame after the removal lets the instance pointer become null; the second of frames
    // after enterGame then runs the start sequence without a background.
    GameMenuBack::instance->removeFromParent();
    frames(1);
    ASSERT_EQ(GameMenuBack::instance, nullptr);
    page_->enterGame();
    seconds(1.0f);
}

TEST_F(MenuPageLevelTest, ATouchThatDoesNotMoveFeedsOnlyTheTouchPulse) {
    ASSERT_NE(openPage(0), nullptr);
    seconds(3.0f);  // the ripple has settled
    // Both multipliers are static, so they are set to 1 to give the pulse a known base: 1 + 2333.3
    // * 0.000666 is about 2.554.
    GameMenuBack::EffectWave::timeMultiple = 1.0f;
    GameMenuBack::EffectWave::offsetMultiple = 1.0f;
    touchBegin(0, {360.0f, 640.0f});
    EXPECT_NEAR(GameMenuBack::EffectWave::timeMultiple, 1.0f + 2333.3f * 0.000666f, 1e-4f);
    touchEnd(0, {360.0f, 640.0f});
    EXPECT_FALSE(page_->isScheduled(&MenuPageLevel::touchSpeedListenStep));
}

TEST_F(MenuPageLevelTest, ScreenshotShowsTheLevelCard) {
    LevelData::getInstance()->getLevelData(1001)->fastTime.setValue(6543);
    tap({360.0f, 708.0f});  // the selected card
    seconds(1.0f);
    const brisk::Image frame = draw();
    keep(frame, "level-page");
    // The white card stands at the screen centre raised by 96 points.
    const std::uint32_t panelEdge = at(frame, 200, 640 + 96 + 370);
    EXPECT_GT(static_cast<int>(panelEdge >> 24), 200);
    EXPECT_GT(static_cast<int>((panelEdge >> 16) & 0xff), 200);
}

}  // namespace
