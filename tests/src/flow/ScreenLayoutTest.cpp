// Every screen a player meets, drawn from the shipped package and read as a player reads it: texts on
// the screen and on their boards, apart from each other and from pictures, large enough and standing
// out from what is behind them (ScreenLayoutCheck). Each screen is saved in the screenshot folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameIOTools.h"
#include "data/LevelData.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "engine/render/TextLabel.h"
#include "level/ResourceBucket.h"
#include "level/ResourceLevel.h"
#include "engine/platform/Settings.h"
#include "flow/GameDebugScene.h"
#include "flow/GameFrontScene.h"
#include "flow/GamePlayPauseDead.h"
#include "flow/GamePlayResult.h"
#include "menu/ChestLayer.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageLevel.h"
#include "menu/MenuPageSelectLevel.h"
#include "tests/src/flow/FlowSceneRoot.h"
#include "tests/src/support/ScreenLayoutCheck.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"

namespace {

using brisk::Vec2;
using flowtest::FlowSceneRoot;

// Puts each fault on an indented line of its own. The text starts with a line break, so it can
// follow a heading directly, and it is empty when there are no faults.
std::string listed(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) text += "\n  " + fault;
    return text;
}

// Run in every language the package ships: each text must fit in the longest of them.
class ScreenLayoutTest : public FlowSceneRoot, public ::testing::WithParamInterface<const char*> {
protected:
    // Asks the base fixture for a game that draws. SetUp must still check that a context was
    // really obtained.
    bool drawn() const override { return true; }

    // The base comes first because it provides game(). A skip here also keeps the test's body from
    // running, so no test meets check_ while it is still empty. The language is set before a test
    // creates its scenes, so their texts are laid out in it.
    void SetUp() override {
        FlowSceneRoot::SetUp();
        if (!game().canDraw()) GTEST_SKIP() << "no GL context";
        TextController::getInstance()->setLanguageTag(GetParam());
        game().kit().setDrawingEveryFrame(false);  // only the checked frames are drawn
        check_ = std::make_unique<testsupport::ScreenLayoutCheck>(game());
    }
    // Checks the running scene as `screen`; faults are reported with the screen's name.
    void expectLegible(const std::string& screen) {
        // The language is part of the name, as in layout-deu-pause, so the pictures of one
        // language do not replace those of the other.
        const std::vector<std::string> faults = check_->check("layout-" + std::string(GetParam()) + "-" + screen);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults on " << screen << ":" << listed(faults);
    }

    // The home scene on the levels tab, the carousel standing on entry `index` of the level list.
    GameMenuScene* openHome(int index = 0) {
        returningPlayer();
        // These tests go straight to the menu without passing the title, so the sheets its
        // pictures come from are loaded here first.
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-0");
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-1");
        // The carousel chooses its entry while the scene is being created. The last played index
        // has to be set, and the remembered selection dropped, before that, or an earlier openHome
        // could decide where it stands.
        LevelData::getInstance()->lastPlay = index;
        MenuPageSelectLevel::forgetSelection();
        GameMenuScene* home = GameMenuScene::create();
        EXPECT_NE(home, nullptr);
        if (home == nullptr) return nullptr;
        brisk::Stage::shared().replaceScene(home);
        settle();
        return home;
    }
    void tapTab(int tab) {
        // The three tabs divide the 720-wide screen into strips of 240. Tab 0 is tapped at x 120,
        // tab 1 at 360 and tab 2 at 600.
        tap({120.0f + 240.0f * static_cast<float>(tab), 60.0f});
        settle();
    }

    std::unique_ptr<testsupport::ScreenLayoutCheck> check_;
};

TEST_P(ScreenLayoutTest, TitleWithAndWithoutTheConsent) {
    // The setting is written before each scene is created: 0 leaves the consent unanswered, 1
    // leaves the plain title.
    brisk::Settings::shared().setInt(GameFrontScene::kConsentKey, 0);
    brisk::Stage::shared().replaceScene(GameFrontScene::create());
    settle(0.5f);
    expectLegible("consent");

    brisk::Settings::shared().setInt(GameFrontScene::kConsentKey, 1);
    brisk::Stage::shared().replaceScene(GameFrontScene::create());
    settle(0.5f);
    expectLegible("title");
}

TEST_P(ScreenLayoutTest, HudLevelStartPauseAndShieldOffer) {
    returningPlayer(3);
    GamePlayScene* scene = openLevel(normalLevel(1001), false);
    ASSERT_NE(scene, nullptr);
    settle(1.0f);
    expectLegible("level-start");

    // A new scene takes the place of the one above, so the pointer is replaced along with it and
    // the HUD is checked in a running play.
    scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    expectLegible("hud");

    scene->pauseGame();
    settle();
    expectLegible("pause");

    offerAShield(scene);
    expectLegible("shield-offer");
}

TEST_P(ScreenLayoutTest, DeathPage) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    dieTwicePastACheckpoint(scene);
    // Makes sure the death page really opened. Otherwise whatever screen was showing would be
    // checked under its name.
    ASSERT_NE(pageIn<GamePlayPauseDead>(scene), nullptr);
    settle();
    expectLegible("death");
}

TEST_P(ScreenLayoutTest, ResultPagesOfAFailedLevelAndWithoutBalls) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    // Calls the failure directly, so no deaths have to be played out first. The 2.2 s let the
    // result page finish arriving.
    scene->failGameView();
    settle(2.2f);
    expectLegible("result-fail");

    // A restart with no balls opens the page that refuses the play, in the scene that has just
    // shown the failure.
    returningPlayer(0);
    player().ball_recovery_ms = SaveClock::toStored32(SaveClock::nowMilliseconds());
    scene->reloadCurrentGame(true);
    settle(1.0f);
    expectLegible("result-poor");
}

TEST_P(ScreenLayoutTest, ResultPagesOfAClearedLevel) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    // The result page is built from this static record. Filling in a started play with progress
    // 100 by hand gives the cleared variant without reaching the goal.
    GamePlayScene::gameResult.played = true;
    GamePlayScene::gameResult.progress = 100;
    scene->pushGameResult();
    settle(2.2f);
    expectLegible("result-clear");

    GamePlayResult* result = pageIn<GamePlayResult>(scene);
    ASSERT_NE(result, nullptr);
    // Swaps only the lower part of the page already showing, so the first-clear variant needs no
    // second play.
    result->viewBottomFirst();
    settle();
    expectLegible("result-first-clear");
}

TEST_P(ScreenLayoutTest, SkinPicker) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    scene->openSkinSwitch();
    settle();
    expectLegible("skin-picker");
}

TEST_P(ScreenLayoutTest, Chest) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    // Follows the order of a chest met in play: the level is paused first, and then the overlay,
    // already given its id, is put on the page layer.
    scene->pauseGameChest();
    ChestLayer* chest = ChestLayer::create();
    ASSERT_NE(chest, nullptr);
    chest->setChestID(7);
    scene->getPauseUI()->addChild(chest);
    chest->setChsetPoint(Vec2(100.0f, 200.0f));
    settle(1.5f);
    expectLegible("chest");
}

TEST_P(ScreenLayoutTest, CarouselCards) {
    ASSERT_NE(openHome(0), nullptr);
    expectLegible("carousel");
    // Entry 4 is expected to be a skin level. If the order of the level list changes, this index
    // has to follow it, or the name no longer matches the card.
    ASSERT_NE(openHome(4), nullptr);
    expectLegible("carousel-skin-level");
    // The card after the real levels is the last entry, so its index is taken from the list's size
    // and keeps working when levels are added.
    ASSERT_NE(openHome(static_cast<int>(MenuPageSelectLevel::SelecterUnit::infoIdsList.size()) - 1), nullptr);
    expectLegible("carousel-coming-soon");
}

TEST_P(ScreenLayoutTest, LevelPage) {
    GameMenuScene* home = openHome(0);
    ASSERT_NE(home, nullptr);
    // The page is built directly for entry 0 with a starting point of its own, instead of by
    // tapping a card, and is placed over the menu at the depth for details.
    MenuPageLevel* page = MenuPageLevel::create(0, Vec2(250.0f, 708.0f));
    ASSERT_NE(page, nullptr);
    home->addChild(page, GameMenuScene::kDetailZ);
    settle(1.0f);
    expectLegible("level-page");
}

TEST_P(ScreenLayoutTest, StoreAndOptionsTabs) {
    ASSERT_NE(openHome(0), nullptr);
    tapTab(GameMenuScene::BottomBar::kStore);
    expectLegible("store");
    tapTab(GameMenuScene::BottomBar::kOption);
    expectLegible("options");

    // The day's free hearts and shields are used up: their rows say to come back tomorrow.
    player().freeHeart.setValue(0);
    player().freeShield.setValue(0);
    ASSERT_NE(openHome(0), nullptr);
    // The home scene was created again and opens on the levels tab, so the store has to be tapped
    // once more.
    tapTab(GameMenuScene::BottomBar::kStore);
    expectLegible("store-tomorrow");
}

// A tab's label says whether its tab is the open one: the tabs not open show one colour, whether or not
// they were ever open, and the open one another.
TEST_P(ScreenLayoutTest, TabLabelsTellTheOpenTabFromTheOthers) {
    GameMenuScene* home = openHome(0);
    ASSERT_NE(home, nullptr);
    using Bar = GameMenuScene::BottomBar;
    // The order matters. At first neither closed tab has ever been open; with the store open, the
    // levels tab has been open and the options tab has not, so the comparison would catch a label
    // that keeps its old colour.
    for (int open : {Bar::kLevel, Bar::kStore, Bar::kOption}) {
        // The levels tab is already open on a fresh home scene, so it is not tapped.
        if (open != Bar::kLevel) tapTab(open);
        // Returns the three colour parts as a vector, which the test macros can compare and print.
        // The transparency is left out.
        const auto colourOf = [home](int tab) {
            const brisk::RgbaF colour = home->bottomBar()->button(tab)->label()->getBaseTextColor();
            return std::vector<float>{colour.r, colour.g, colour.b};
        };
        std::vector<std::vector<float>> closed;
        // Runs over all three tabs, which relies on their constants being consecutive with the
        // store first and the options last. That leaves exactly two closed ones for the comparison
        // below.
        for (int tab = Bar::kStore; tab <= Bar::kOption; ++tab)
            if (tab != open) closed.push_back(colourOf(tab));
        EXPECT_EQ(closed[0], closed[1]) << "the closed tabs' labels, tab " << open << " open";
        EXPECT_NE(closed[0], colourOf(open)) << "tab " << open << " open";
    }
}

TEST_P(ScreenLayoutTest, DeveloperLevelList) {
    brisk::Stage::shared().replaceScene(GameDebugScene::create());
    settle(0.5f);
    expectLegible("debug-list");
}

// A level's backdrop fills the screen wherever its camera goes: the ball may fly anywhere within the
// level's borders and the camera follows it there. The view climbs from the lowest place to the highest
// above the start bucket, and stands at the box's sides low, halfway and high.
class LevelBackdropTest : public FlowSceneRoot {
protected:
    bool drawn() const override { return true; }
};

// Moves the view by hand to 15 places in each level: nine up the climb and six at the sides. At
// each it looks for the longest run of rows where the clear colour shows, and only the worst place
// is reported.
TEST_F(LevelBackdropTest, EveryLevelsBackdropFillsTheScreenAtEveryCameraPlace) {
    if (!game().canDraw()) GTEST_SKIP() << "no GL context";
    game().kit().setDrawingEveryFrame(false);
    testsupport::ScreenLayoutCheck check(game());
    returningPlayer();
    std::vector<InfoLevel*> levels;
    // Both pools are read, so normal and skin levels are covered and a new level joins the test
    // without a change here.
    for (unsigned i = 0; i < LevelPool::getInstance()->unitCount(); ++i) levels.push_back(LevelPool::getInstance()->findRecordByIndex(i));
    for (unsigned i = 0; i < LevelSPool::getInstance()->unitCount(); ++i) levels.push_back(LevelSPool::getInstance()->findRecordByIndex(i));
    // Keeps the test from passing on an empty or half-loaded level list.
    ASSERT_GE(levels.size(), 9u);
    constexpr int kClimbSteps = 8;
    for (InfoLevel* info : levels) {
        GamePlayScene* scene = openLevel(info);
        ASSERT_NE(scene, nullptr);
        settle(0.5f);
        GamePlayView* view = scene->getPlayView();
        ASSERT_NE(view, nullptr);
        view->pause();  // the camera stays where it is put
        const ResourceLevel* level = view->getLevel();
        // The view moves against the camera: to look at x 300 it stands at -300. The borders are
        // therefore negated, and the level's right border gives the view's leftmost position.
        const float left = static_cast<float>(-level->borderR), right = static_cast<float>(-level->borderL);
        const float low = static_cast<float>(-level->borderB), high = static_cast<float>(-level->borderT);
        std::vector<brisk::Vec2> places;
        // The steps include both ends, so eight of them give nine heights: step 0 is the lowest
        // place, step 4 halfway and step 8 the highest. The x stays where the start bucket put the
        // view.
        for (int step = 0; step <= kClimbSteps; ++step)
            places.emplace_back(view->position().x, low + (high - low) * static_cast<float>(step) / kClimbSteps);
        // Two sides at three heights add six more places, the box's four corners among them.
        for (float x : {left, right})
            for (float y : {low, 0.5f * (low + high), high}) places.emplace_back(x, y);
        testsupport::ScreenLayoutCheck::ClearRun worst;
        brisk::Vec2 worstPlace;
        for (const brisk::Vec2& place : places) {
            view->setPosition(place.x, place.y);
            const testsupport::ScreenLayoutCheck::ClearRun run = check.longestClearRun();
            // Only a longer run replaces the worst one, so of several equal places the first is
            // reported.
            if (run.rows > worst.rows) {
                worst = run;
                worstPlace = place;
            }
        }
        // Runs shorter than kClearBand are tolerated; one of exactly that length already fails.
        // The message names the place, column and height needed to find the gap.
        EXPECT_LT(worst.rows, testsupport::ScreenLayoutCheck::kClearBand)
            << info->name << ": the view at (" << worstPlace.x << ", " << worstPlace.y << ") shows " << worst.rows
            << " rows of the clear colour in column " << worst.column << " from y " << worst.bottom;
        if (worst.rows >= testsupport::ScreenLayoutCheck::kClearBand) {
            // The loop left the view at its last place, so it is moved back to the worst one
            // before the picture is taken.
            view->setPosition(worstPlace.x, worstPlace.y);
            game().screenshot("backdrop-" + info->name);
        }
    }
}

// A level's guide sentences are read while the ball rests in a bucket: seen from every bucket's camera,
// each lies wholly on the screen or wholly off it, in every shipped language.
TEST_F(LevelBackdropTest, EveryGuideLiesWhollyOnOrOffTheScreenFromEveryBucket) {
    // Works on the labels' bounds instead of drawn pixels, so unlike the test above it does not
    // skip without a GL context.
    returningPlayer();
    std::vector<InfoLevel*> levels;
    for (unsigned i = 0; i < LevelPool::getInstance()->unitCount(); ++i) levels.push_back(LevelPool::getInstance()->findRecordByIndex(i));
    for (unsigned i = 0; i < LevelSPool::getInstance()->unitCount(); ++i) levels.push_back(LevelSPool::getInstance()->findRecordByIndex(i));
    // The design screen, 720 by 1280, in the same coordinates that the converted corners below
    // use.
    const brisk::Rect screen(0.0f, 0.0f, 720.0f, 1280.0f);
    for (const char* language : {"eng", "deu"}) {
        // Set before the levels are opened, so that their guides are created in this language and
        // have its text widths.
        TextController::getInstance()->setLanguageTag(language);
        for (InfoLevel* info : levels) {
            GamePlayScene* scene = openLevel(info);
            ASSERT_NE(scene, nullptr);
            GamePlayView* view = scene->getPlayView();
            ASSERT_NE(view, nullptr);
            // Paused so that the camera's own movement does not change the position set for each
            // bucket.
            view->pause();
            for (const ResourceBucket* bucket : view->getLevel()->buckets) {
                // With cameraFollow the camera is an offset from the bucket, otherwise a place in
                // the level. A bucket at (300, 900) with camera (-300, -400) looks at (0, 500), so
                // the view goes to (0, -500); without it the view goes to (300, 400).
                const brisk::Vec2 camera = bucket->cameraFollow ? (bucket->position + bucket->camera) * -1.0f : bucket->camera * -1.0f;
                view->setPosition(camera.x, camera.y);
                for (brisk::Node* child : view->children()) {
                    // Guides are text labels placed directly in the view. Other children give null
                    // and are passed over.
                    auto* guide = dynamic_cast<brisk::TextLabel*>(child);
                    if (guide == nullptr) continue;
                    // Measures the glyphs themselves, not the label's content box, so empty
                    // margins do not count as text crossing an edge.
                    const brisk::Rect glyphs = guide->glyphBounds();
                    // Two opposite corners are enough as long as guides are not rotated. They have
                    // to be converted again for every bucket, because the view has moved.
                    const brisk::Vec2 low = guide->nodeToWorldSpace(glyphs.origin);
                    const brisk::Vec2 high = guide->nodeToWorldSpace({glyphs.origin.x + glyphs.size.width, glyphs.origin.y + glyphs.size.height});
                    const brisk::Rect ink(low.x, low.y, high.x - low.x, high.y - low.y);
                    // Touching an edge counts as on when the glyphs lie inside, and as off when
                    // they lie outside. A guide spanning x 700 to 760 is neither and fails; one
                    // starting at 720 is off.
                    const bool on = ink.origin.x >= 0.0f && ink.origin.y >= 0.0f && high.x <= screen.size.width && high.y <= screen.size.height;
                    const bool off = high.x <= 0.0f || high.y <= 0.0f || low.x >= screen.size.width || low.y >= screen.size.height;
                    EXPECT_TRUE(on || off) << language << " " << info->name << ": \"" << guide->string() << "\" seen from the bucket "
                                           << bucket->name << " spans x " << low.x << ".." << high.x << ", y " << low.y << ".." << high.y;
                }
            }
        }
    }
}

// Runs each ScreenLayoutTest once per language. The tag becomes the end of the test's name, so a
// failure shows its language and one language can be run alone by filter. The names must stay
// unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Languages, ScreenLayoutTest, ::testing::Values("eng", "deu"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
