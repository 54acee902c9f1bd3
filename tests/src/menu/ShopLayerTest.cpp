/*
 * Drives the shop list in the store tab of a home scene, and the separate shop window, by taps,
 * drags and stepped frames. openStore() builds the scene and opens the tab, after which the tests
 * reach the list through the global ShopLayer::instance. Player numbers and the shop table are
 * shared singletons, so a test that needs its own values sets them before it opens the store. The
 * video test also steers a test host and follows one free item from the button press to the saved
 * data.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/InfoShop.h"
#include "data/ShopPool.h"
#include "data/UserPropertyData.h"
#include "engine/render/ColorLayer.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageShop.h"
#include "menu/ShopLayer.h"
#include "menu/ShopWindow.h"
#include "platform/SdkAds.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/ItemButtonLabel.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"

namespace {

using Row = ShopLayer::ItemView;

class ShopLayerTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        UserPropertyData::getInstance()->firstPlay = false;
    }
    // The store tab of a home scene, slid in.
    void openStore() {
        scene_ = GameMenuScene::create();
        // An ASSERT_ that fails returns from this helper only, not from the calling test. shop()
        // dereferences the instance without a check, so it is usable only after the last assertion
        // here has held.
        ASSERT_NE(scene_, nullptr);
        run(scene_);
        seconds(0.5f);
        tap({120.0f, 60.0f});
        seconds(0.5f);
        ASSERT_NE(ShopLayer::instance, nullptr);
    }
    ShopLayer& shop() const { return *ShopLayer::instance; }
    Row* rowOf(int itemType) const {
        for (Row* row : shop().rows()) {
            if (row->record()->type == InfoShop::kRewardedVideoRow && row->record()->itemType == itemType) return row;
        }
        return nullptr;
    }
    // Searches the whole subtree of the row. A later match replaces an earlier one, so with
    // several buttons the last in walk order is returned, and null if there is none.
    static ItemButtonLightScale* buttonOf(Row* row) {
        ItemButtonLightScale* found = nullptr;
        walk(row, [&found](brisk::Node* node) {
            if (auto* button = dynamic_cast<ItemButtonLightScale*>(node)) found = button;
        });
        return found;
    }
    static void walk(brisk::Node* node, const std::function<void(brisk::Node*)>& visit) {
        visit(node);
        for (brisk::Node* child : node->children()) walk(child, visit);
    }
    static std::string text(const std::string& key) { return TextController::getInstance()->getTextByTag(key); }
    // Taps the middle of the button, turned from its own coordinates into world ones, so the test
    // follows the button wherever its row has been laid out.
    void tapButton(ItemButtonLightScale* button) {
        ASSERT_NE(button, nullptr);
        tap(button->nodeToWorldSpace(brisk::Vec2(button->contentSize().width * 0.5f, button->contentSize().height * 0.5f)));
    }
    GameMenuScene* scene_ = nullptr;
};

TEST_F(ShopLayerTest, RowsFollowTheTableWithTheirHeightsAndAShortListScrollsToItsNegativeBound) {
    openStore();
    ASSERT_EQ(shop().rows().size(), 5u);
    Row* title = shop().rows()[0];
    EXPECT_EQ(title->record()->type, 0);
    float total = 0.0f;
    for (Row* row : shop().rows()) {
        // Rows hang down from zero: each rests at minus the sum of the heights above it, so the
        // title is at 0 and the next row at minus the title's height.
        EXPECT_FLOAT_EQ(row->restY(), -total);
        if (row->record()->type != 0) {
            EXPECT_FLOAT_EQ(row->rowHeight(), Row::kFreeRowHeight);
        }
        total += row->rowHeight();
    }
    EXPECT_GT(title->rowHeight(), 24.0f);
    // The rows have 1280 - 256 = 1024 points before scrolling starts to be needed. Five short rows
    // fill less, which makes the largest scroll negative instead of zero.
    EXPECT_FLOAT_EQ(shop().maxScroll(), total - 1280.0f + 256.0f);
    ASSERT_LT(shop().maxScroll(), 0.0f);
    // Any drag ends at the (negative) largest scroll.
    touchBegin(0, {360.0f, 700.0f});
    frames(1);
    touchMove(0, {360.0f, 690.0f});
    EXPECT_FLOAT_EQ(shop().scroll(), shop().maxScroll());
    touchEnd(0, {360.0f, 690.0f});
}

TEST_F(ShopLayerTest, FreeRowsLockOnlyHeartsAndShieldsWhenTheDaysAllowanceIsGone) {
    struct Case {
        int heart, shield;  // allowances left
    };
    // Each case empties one allowance and leaves the other, so a row locked by the wrong counter
    // would show up. Balls and keys have to stay open in both.
    for (const Case c : {Case{0, 3}, Case{2, 0}}) {
        UserPropertyData::getInstance()->freeHeart.setValue(c.heart);
        UserPropertyData::getInstance()->freeShield.setValue(c.shield);
        openStore();
        const std::pair<int, int> limited[] = {{InfoShop::kHeart, c.heart}, {InfoShop::kShield, c.shield}};
        for (const auto& [type, left] : limited) {
            ItemButtonLightScale* button = buttonOf(rowOf(type));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->isLocked(), left <= 0) << type;
            EXPECT_EQ(button->getLabel()->string(), text(left <= 0 ? "video_tomorrow" : "s_t_free")) << type;
            // The badge with the allowance only while some is left.
            bool badge = false;
            walk(button, [&badge, left = left](brisk::Node* node) {
                auto* label = dynamic_cast<SmartLabel*>(node);
                if (label != nullptr && label->string() == std::to_string(left) && left > 0) badge = true;
            });
            EXPECT_EQ(badge, left > 0) << type;
        }
        for (int type : {InfoShop::kBall, InfoShop::kKey}) {
            ItemButtonLightScale* button = buttonOf(rowOf(type));
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->isLocked()) << type;
        }
        brisk::Stage::shared().replaceScene(brisk::Scene::create());
        frames(2);
    }
}

TEST_F(ShopLayerTest, RowsOutsideTheWindowHideAndTheTopBarKeepsTouchesFromTheList) {
    std::string table = "{\"InfoShop\": [";
    for (int i = 0; i < 20; ++i) {
        table += std::string(i ? "," : "") + "{\"id\": " + std::to_string(i + 1) +
                 ", \"type\": 1, \"title\": \"t\", \"text\": \"row " + std::to_string(i) +
                 "\", \"icon\": \"shop_ball\", \"itemType\": 0, \"itemNumber\": 1}";
    }
    ShopPool::getInstance()->loadFromText(table + "]}", ShopPool::kPoolName);
    openStore();
    EXPECT_FLOAT_EQ(shop().maxScroll(), 20 * 128.0f - 1280.0f + 256.0f);
    for (Row* row : shop().rows()) {
        const float y = row->positionY();
        // Both ends of the window belong to it: y from -1184 to 192. With the list at scroll 0,
        // row 9 at -1152 shows and row 10 at -1280 is hidden.
        EXPECT_EQ(row->isVisible(), y >= 96.0f - 1280.0f && y <= 192.0f) << y;
    }
    EXPECT_FALSE(shop().rows().back()->isVisible());
    // 5000 is cut to the limit of 2560 - 1280 + 256 = 1536. That lifts the last row from -19 * 128
    // = -2432 to -896, inside the window, and the first row to 1536, above it.
    shop().moveUnitsY(5000.0f);
    EXPECT_FLOAT_EQ(shop().scroll(), shop().maxScroll());
    EXPECT_TRUE(shop().rows().back()->isVisible());
    EXPECT_FALSE(shop().rows().front()->isVisible());

    // A drag on the top bar (its space y -81 or more) leaves the list where it is.
    const float before = shop().scroll();
    touchBegin(0, {360.0f, 1280.0f - 40.0f});
    frames(1);
    // The drag goes down, away from the limit the list stands at, so a list that did receive the
    // touch would have room to move.
    touchMove(0, {360.0f, 1280.0f - 400.0f});
    frames(1);
    touchEnd(0, {360.0f, 1280.0f - 400.0f});
    seconds(0.5f);
    EXPECT_FLOAT_EQ(shop().scroll(), before);
}

TEST_F(ShopLayerTest, TheTopBarShowsTheShieldsOrAHashWhenUnlimited) {
    UserPropertyData::getInstance()->shield.setValue(-1);
    openStore();
    EXPECT_EQ(shop().topBar()->countLabel()->string(), "#");
    UserPropertyData::getInstance()->shield.setValue(7);
    shop().topBar()->refreashNumbers();
    EXPECT_EQ(shop().topBar()->countLabel()->string(), "7");
    EXPECT_FLOAT_EQ(shop().topBar()->positionY(), 1280.0f);
}

TEST_F(ShopLayerTest, AnAwardedShieldVideoGrantsAndSavesAndACancelledOneChangesNothing) {
    startHost();
    UserPropertyData* player = UserPropertyData::getInstance();
    player->shield.setValue(2);
    player->freeShield.setValue(5);
    openStore();
    ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));

    hostSet("video.reward", "false");
    tapButton(buttonOf(rowOf(InfoShop::kShield)));
    EXPECT_TRUE(shop().blocker()->isEnabled());  // the list is deaf while the video runs
    // The listenFreeStep schedule lasts as long as the shop waits for the video's outcome, so its
    // end is the signal that the result has been handled.
    ASSERT_TRUE(framesUntil([this] { return !shop().isScheduled(&ShopLayer::listenFreeStep); }));
    EXPECT_FALSE(shop().blocker()->isEnabled());
    EXPECT_EQ(player->shield.getValue(), 2);
    EXPECT_EQ(player->freeShield.getValue(), 5);

    hostSet("video.reward", "true");
    // Readiness is awaited again before the second press, since without a ready video a press
    // would only bring up the notice.
    ASSERT_TRUE(framesUntil([] { return SdkAds::getInstance()->isVideoReady(); }));
    tapButton(buttonOf(rowOf(InfoShop::kShield)));
    ASSERT_TRUE(framesUntil([this] { return !shop().isScheduled(&ShopLayer::listenFreeStep); }));
    EXPECT_EQ(player->shield.getValue(), 3);
    EXPECT_EQ(player->freeShield.getValue(), 4);
    EXPECT_EQ(shop().topBar()->countLabel()->string(), "3");
    EXPECT_EQ(shop().pendingRecord(), nullptr);
    // Analytics run on their own threads: wait for the two presses to reach the host.
    ASSERT_TRUE(framesUntil([] {
        std::size_t presses = 0;
        for (const auto& call : brisk::hosttest::callsOf("StatisticsManager", "logEvent")) {
            if (call.args.find("\"ads_video_press\"") != std::string::npos &&
                call.args.find("Shop_FreeShleld") != std::string::npos) {
                ++presses;
            }
        }
        // Two, because the press is logged for the cancelled video as well as the awarded one.
        return presses == 2;
    }));
    // Saved at once.
    rapidjson::Document saved;
    // Reads the stored data back instead of asking the player object, so a grant that stayed in
    // memory fails here.
    ASSERT_TRUE(GameIOTools::getInstance()->readSavingData(UserPropertyData::kName, saved));
    const std::string stored = testsupport::compactJson(saved);
    EXPECT_NE(stored.find("\"shield\":3"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"freeShield\":4"), std::string::npos) << stored;
}

TEST_F(ShopLayerTest, NoVideoReadyShowsTheNetworkNoticeAndANullRecordGrantsNothing) {
    const NoVideoReady noVideo;
    openStore();
    brisk::Scene* running = brisk::Stage::shared().runningScene();
    const std::size_t before = running->childCount();
    shop().doFree(nullptr);
    EXPECT_EQ(running->childCount(), before + 1);  // the notice
    EXPECT_FALSE(shop().isScheduled(&ShopLayer::listenFreeStep));
    EXPECT_EQ(shop().pendingRecord(), nullptr);
    shop().doFree(rowOf(InfoShop::kHeart)->record());
    EXPECT_FALSE(shop().isScheduled(&ShopLayer::listenFreeStep));
    EXPECT_FALSE(shop().blocker()->isEnabled());
}

TEST_F(ShopLayerTest, LeavingTheStoreSlidesTheShopOutAndRemovesThePage) {
    openStore();
    MenuPage* store = scene_->currentPage();
    ASSERT_NE(dynamic_cast<MenuPageShop*>(store), nullptr);
    tap({600.0f, 60.0f});
    frames(1);
    // The page stays in the scene while it slides out. The pointer is not used after the next
    // wait, as the page may be gone by then.
    EXPECT_EQ(store->parent(), scene_);
    seconds(0.5f);
    EXPECT_EQ(ShopLayer::instance, nullptr);
}

TEST_F(ShopLayerTest, TheWindowClosesByItsBarWhichKeepsTouchesFromBelow) {
    brisk::Scene* scene = brisk::Scene::create();
    bool reachedBelow = false;
    brisk::Retained<brisk::TouchListener> below(brisk::TouchListener::create());
    // The assignment is also the return value, so this listener claims any touch that gets to it.
    below->onBegan = [&reachedBelow](brisk::Touch*, brisk::Event*) { return reachedBelow = true; };
    run(scene);
    router().addListener(below.get(), 1);
    ShopWindow* window = ShopWindow::create();
    ASSERT_NE(window, nullptr);
    scene->addChild(window);
    seconds(0.5f);
    EXPECT_EQ(window->backdrop()->opacity(), ShopWindow::kBackdropOpacity);
    EXPECT_FLOAT_EQ(window->bottomBar()->positionY(), 0.0f);
    tap({40.0f, 130.0f});  // on the bar, away from the close button
    EXPECT_FALSE(reachedBelow);
    tap({360.0f, 64.0f});  // the close button
    // Closing slides first and removes afterwards: the window is still attached 0.3 s after the
    // tap and gone at 0.5 s.
    EXPECT_EQ(window->parent(), scene);
    seconds(0.3f);
    EXPECT_EQ(window->parent(), scene);
    seconds(0.2f);
    EXPECT_EQ(scene->childCount(), 0u);
    // The callback refers to a local variable, so it must leave the router before the test
    // returns.
    router().removeListener(below.get());
}

TEST_F(ShopLayerTest, ScreenshotShowsTheStore) {
    openStore();
    const brisk::Image frame = draw();
    keep(frame, "home-store-tab");
    // A row board stands over the water below the top bar; the store tab is selected.
    EXPECT_TRUE(scene_->bottomBar()->button(GameMenuScene::BottomBar::kStore)->isSelected());
    // Two pixels of the same frame are compared, so the check does not depend on exact artwork
    // colours.
    const std::uint32_t board = at(frame, 100, 1280 - 80 - 150), water = at(frame, 700, 300);
    EXPECT_NE(board, water);
}

}  // namespace
