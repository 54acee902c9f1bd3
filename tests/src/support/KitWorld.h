#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/OffscreenRenderView.h"
#include "platform/SystemManager.h"
#include "tests/src/support/GameSceneTest.h"
#include "tests/src/support/KitStage.h"
#include "tests/src/support/TestAtlas.h"

namespace kittest {

// The kit's test world: the game's test world (testsupport::GameScene) with no game data loaded, on a
// package with a TrueType font and a few label styles and texts, read by a fresh text controller; the
// stage draws on the 256 x 256 test view when `drawn()` says so, else steps the 720 x 1280 canvas.
//
// Styles: "caption" (white text, black outline 2, a grey shadow), "plain" (red text, no outline or
// shadow), "broken" (a font file that does not exist). Texts: "play" -> "Play", "shop" -> "Shop".
class KitWorld : public ::testing::Test {
protected:
    static constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    void SetUp() override {
        testsupport::GameSceneOptions options;
        options.drawn = drawn();
        options.gameData = false;
        if (drawn()) options.canvas = {KitStage::kDrawnSize, KitStage::kDrawnSize};
        if (javaHost()) options.startHost = testsupport::startTestHost;
        game_ = std::make_unique<testsupport::GameScene>(std::move(options));
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        std::filesystem::create_directories(package().file("fonts"));
        std::filesystem::copy_file(kFontSource, package().file("fonts/almonte.ttf"));
        language_ = "Text/" + SystemManager::getInstance()->getLanguage() + "/";
        package().write(language_ + "config.json", R"({
            "caption": {"fontFile": "almonte.ttf", "fontSize": 24,
                        "colorText": {"r": 255, "g": 255, "b": 255, "a": 255},
                        "colorOutline": {"r": 0, "g": 0, "b": 0, "a": 255}, "outlineSize": 2,
                        "shadow": {"r": 100, "g": 100, "b": 100, "a": 255, "w": 2, "h": -2, "radius": 0}},
            "plain": {"fontFile": "almonte.ttf", "fontSize": 20,
                      "colorText": {"r": 255, "g": 0, "b": 0, "a": 255}},
            "broken": {"fontFile": "no-such-font.ttf", "fontSize": 20}
        })");
        writeText("play", "Play");
        writeText("shop", "Shop");
    }
    void TearDown() override { game_.reset(); }

    // Whether the stage draws (pixel tests) or only steps and routes touches.
    virtual bool drawn() const { return false; }
    // The JVM with the stand-in host started before the stage, for the tests of the device's answers.
    virtual bool javaHost() const { return false; }

    void writeText(const std::string& tag, const std::string& text) {
        package().write(language_ + tag, std::string(1, '\0') + text + std::string(1, '\0') + "\n");
    }

    // An atlas "<name>.png" / "<name>.plist" in the package with one w x h frame per colour, side by
    // side, named "<name>_<i>.png", registered in the frame catalog.
    void addAtlas(const std::string& name, int w, int h, const std::vector<std::uint32_t>& colours) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < colours.size(); ++i) names.push_back(name + "_" + std::to_string(i) + ".png");
        ASSERT_TRUE(testsupport::addTestAtlas(package(), name, names, w, h, colours));
    }

    testsupport::GameScene& game() { return *game_; }
    KitStage& stage() { return game_->kit(); }
    brisk::Scene* scene() { return game_->scene(); }
    testsupport::TempFolder& package() { return game_->package_; }
    testsupport::TempFolder& writable() { return game_->writable_; }

    std::string language_;

private:
    std::unique_ptr<testsupport::GameScene> game_;
};

}  // namespace kittest
