#include <gtest/gtest.h>

#include <algorithm>

#include "menu/GameMenuScene.h"
#include "menu/ShopLayer.h"
#include "menu/ShopWindow.h"
#include "menu/SlidingBar.h"
#include "tests/src/menu/MenuWorld.h"

namespace {

class SlidingBarTest : public menutest::MenuWorld {};

// Every bar slides between its two places along the screen's middle; the bottom bars go quiet while
// away, the shop's top bar keeps claiming its touches and stays drawn.
TEST_F(SlidingBarTest, EachBarSlidesBetweenItsPlacesAndGoesQuietOnlyWhenItShould) {
    struct Case {
        const char* name;
        SlidingBar* (*make)();
        float shownY, hiddenY;
        bool quietAway;
    };
    const Case cases[] = {
        {"home tab bar", [] { return static_cast<SlidingBar*>(GameMenuScene::BottomBar::create()); }, 0.0f, -160.0f, true},
        {"shop top bar", [] { return static_cast<SlidingBar*>(ShopLayer::TopBar::create()); }, 1280.0f, 1386.0f, false},
        {"shop window bar", [] { return static_cast<SlidingBar*>(ShopWindow::BottomBar::create()); }, 0.0f, -160.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brisk::Scene* scene = brisk::Scene::create();
        SlidingBar* bar = c.make();
        ASSERT_NE(bar, nullptr);
        scene->addChild(bar);
        run(scene);
        EXPECT_EQ(bar->position(), brisk::Vec2(360.0f, c.hiddenY));  // starts away, listening
        ASSERT_NE(bar->listener(), nullptr);
        EXPECT_TRUE(bar->listener()->isEnabled());

        bar->hideDown();
        EXPECT_EQ(bar->listener()->isEnabled(), !c.quietAway);  // from the start of the slide
        seconds(0.5f);
        EXPECT_EQ(bar->isVisible(), !c.quietAway);
        bar->showUp();
        EXPECT_TRUE(bar->listener()->isEnabled());
        EXPECT_TRUE(bar->isVisible());
        seconds(0.2f);
        EXPECT_GT(bar->positionY(), std::min(c.shownY, c.hiddenY));  // on its way, eased
        EXPECT_LT(bar->positionY(), std::max(c.shownY, c.hiddenY));
        seconds(0.25f);
        EXPECT_EQ(bar->position(), brisk::Vec2(360.0f, c.shownY));

        const brisk::Retained<SlidingBar> kept(bar);
        scene->removeChild(bar, true);
        EXPECT_EQ(kept->listener(), nullptr);  // off the router with the bar
    }
}

}  // namespace
