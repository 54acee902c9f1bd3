#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/OffscreenRenderView.h"
#include "tests/src/support/GameSceneTest.h"
#include "tests/src/support/KitStage.h"
#include "tests/src/support/TestAtlas.h"

namespace testsupport {

// The gameplay world's test ground: the game's test world (GameScene) with no game data loaded, its
// own package folder in front of the generated sample package (so the real atlases, animations, tables
// and levels are found), the random engine seeded, and a stage that draws on the 256 x 256 test view
// when `drawn()` says so, else steps the 720 x 1280 canvas.
class GameWorldRoot : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSeed = 17;

    void SetUp() override {
        GameSceneOptions options;
        options.drawn = drawn();
        options.shippedPackage = true;
        options.gameData = false;
        options.seed = kSeed;
        if (drawn()) options.canvas = {kittest::KitStage::kDrawnSize, kittest::KitStage::kDrawnSize};
        game_ = std::make_unique<GameScene>(std::move(options));
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
    }
    void TearDown() override { game_.reset(); }

    virtual bool drawn() const { return false; }

    // An atlas in the test package: one w x h frame of one colour per name, registered in the catalog.
    void addFrames(const std::string& atlas, const std::vector<std::string>& names, int w, int h, std::uint32_t colour) {
        ASSERT_TRUE(addTestAtlas(package(), atlas, names, w, h, {colour}));
    }

    GameScene& game() { return *game_; }
    kittest::KitStage& stage() { return game_->kit(); }
    brisk::Scene* scene() { return game_->scene(); }
    TempFolder& package() { return game_->package_; }

private:
    std::unique_ptr<GameScene> game_;
};

}  // namespace testsupport
