#include <gtest/gtest.h>

#include <string>

#include "data/UserPropertyData.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageOption.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"

namespace {

// The two switches sit at (516, 92) on boards 668 x 192 centred at (360, 320) and (360, 448).
const brisk::Vec2 kSoundSwitch(360.0f - 334.0f + 516.0f, 320.0f - 96.0f + 92.0f);
// Taking half the board size off each centre and adding the switch offset gives (542, 316) for
// sound and (542, 444) for music.
const brisk::Vec2 kMusicSwitch(360.0f - 334.0f + 516.0f, 448.0f - 96.0f + 92.0f);

class MenuPageOptionTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        startHost();
        UserPropertyData::getInstance()->firstPlay = false;
        scene_ = GameMenuScene::create();
        run(scene_);
        seconds(0.5f);
        openOptions();
    }
    void openOptions() {
        // Taps the options tab and waits for the page change. The tests also call this to come
        // back after leaving the page.
        tap({600.0f, 60.0f});
        seconds(0.5f);
        ASSERT_NE(dynamic_cast<MenuPageOption*>(scene_->currentPage()), nullptr);
    }
    // The caption of the switch button nearest to `point`.
    std::string switchText(brisk::Vec2 point) const {
        std::string found;
        walk(scene_->currentPage(), [&](brisk::Node* node) {
            auto* button = dynamic_cast<ItemButtonLightScale*>(node);
            if (button == nullptr) return;
            const brisk::Vec2 centre =
                button->nodeToWorldSpace(brisk::Vec2(button->contentSize().width * 0.5f, button->contentSize().height * 0.5f));
            // A button matches when its centre lies within 2 points of the target on both axes.
            // With no match the result stays empty, so a moved switch shows up as a wrong caption.
            if (std::abs(centre.x - point.x) < 2.0f && std::abs(centre.y - point.y) < 2.0f) found = button->getLabel()->string();
        });
        return found;
    }
    static void walk(brisk::Node* node, const std::function<void(brisk::Node*)>& visit) {
        // Visits a node before its children, depth first, so buttons at any depth below the page
        // are reached.
        visit(node);
        for (brisk::Node* child : node->children()) walk(child, visit);
    }
    static std::string text(const std::string& key) { return TextController::getInstance()->getTextByTag(key); }
    static std::vector<std::string> volumes(const std::string& className) {
        std::vector<std::string> values;
        // Keeps the order of the calls, so back() is the latest volume set and size() shows
        // whether a class was called at all.
        for (const auto& call : brisk::hosttest::callsOf(className, "setGlobalVolume")) values.push_back(call.args);
        return values;
    }
    GameMenuScene* scene_ = nullptr;
};

TEST_F(MenuPageOptionTest, SwitchesStartOnAndEachSetsOnlyItsOwnVolume) {
    EXPECT_EQ(switchText(kSoundSwitch), text("switch_on"));
    EXPECT_EQ(switchText(kMusicSwitch), text("switch_on"));
    // The music count is taken before the sound taps and compared after them; an unchanged count
    // proves that the sound switch left music alone. The second half does the same the other way
    // round.
    const std::size_t music = volumes("AudioMusic").size();

    tap(kSoundSwitch);
    EXPECT_FALSE(MenuPageOption::soundOn);
    EXPECT_EQ(switchText(kSoundSwitch), text("switch_off"));
    ASSERT_FALSE(volumes("AudioEffect").empty());
    EXPECT_EQ(volumes("AudioEffect").back(), "[0.0]");
    tap(kSoundSwitch);
    EXPECT_EQ(volumes("AudioEffect").back(), "[1.0]");
    EXPECT_EQ(switchText(kSoundSwitch), text("switch_on"));
    EXPECT_EQ(volumes("AudioMusic").size(), music);

    const std::size_t effects = volumes("AudioEffect").size();
    tap(kMusicSwitch);
    EXPECT_FALSE(MenuPageOption::musicOn);
    EXPECT_EQ(switchText(kMusicSwitch), text("switch_off"));
    EXPECT_EQ(volumes("AudioMusic").back(), "[0.0]");
    EXPECT_EQ(volumes("AudioEffect").size(), effects);
}

TEST_F(MenuPageOptionTest, LeavingAndComingBackKeepsTheSwitchesOfThisRun) {
    // Music is switched off and sound is left alone, so the reopened page must show two different
    // captions and cannot pass by resetting both.
    tap(kMusicSwitch);
    tap({360.0f, 60.0f});  // the level tab
    seconds(0.5f);
    openOptions();
    EXPECT_EQ(switchText(kMusicSwitch), text("switch_off"));
    EXPECT_EQ(switchText(kSoundSwitch), text("switch_on"));
}

TEST_F(MenuPageOptionTest, TheContactButtonOpensAMailToTheContactAddress) {
    tap({360.0f, 208.0f});
    const auto mails = brisk::hosttest::callsOf("SystemTool", "openEmail");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].args, std::string("[\"") + MenuPageOption::kContactAddress + "\"]");
}

TEST_F(MenuPageOptionTest, ScreenshotShowsTheOptionsPage) {
    tap(kSoundSwitch);
    const brisk::Image frame = draw();
    keep(frame, "home-options-tab");
    // The first board spans x 26 to 694 and y 224 to 416, so (60, 320) is on it, while y 700 is
    // above the second board's top edge at 544.
    const std::uint32_t board = at(frame, 60, 320), water = at(frame, 60, 700);
    EXPECT_NE(board, water);
}

}  // namespace
