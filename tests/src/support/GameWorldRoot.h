#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Animate/FrameResource.h"
#include "core/AudioEffect.h"
#include "data/BallSkinPool.h"
#include "data/UserPropertyData.h"
#include "engine/base/Random.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/KitStage.h"
#include "tests/src/support/ServiceReset.h"
#include "world/GamePlayCache.h"

namespace testsupport {

// The gameplay world's test ground: fresh writable and package folders in front of the generated sample
// package (so the real atlases, animations, tables and levels are found), the offscreen GL context, a
// stage (drawn when `drawn()` says so), the random engine seeded, and every service reset (resetAll)
// before and after each test.
class GameWorldRoot : public ::testing::Test, public GameDataFolders {
protected:
    void SetUp() override {
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        std::vector<std::string> paths = brisk::Files::shared().searchPaths();
        paths.push_back(std::string(PACKAGE_DIR) + "/");
        brisk::Files::shared().setSearchPaths(paths);
        remakeFileLayer();
        resetWorldCaches();
        brisk::Random::seed(17);
        stage_ = std::make_unique<kittest::KitStage>(drawn());
    }
    void TearDown() override {
        stage_.reset();
        resetAll();
    }

    // Every process-wide service as a fresh process has it (the file layer is made again on our folders).
    static void resetWorldCaches() {
        resetAll();
        remakeFileLayer();
    }

    virtual bool drawn() const { return false; }

    // An atlas in the test package: one w x h frame of one colour per name, registered in the catalog.
    void addFrames(const std::string& atlas, const std::vector<std::string>& names, int w, int h, std::uint32_t colour) {
        const int width = w * static_cast<int>(names.size());
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * h), colour);
        std::string body;
        for (std::size_t i = 0; i < names.size(); ++i) {
            body += "<key>" + names[i] + "</key><dict><key>frame</key><string>{{" + std::to_string(static_cast<int>(i) * w) +
                    ",0},{" + std::to_string(w) + "," + std::to_string(h) + "}}</string><key>offset</key><string>{0,0}" +
                    "</string><key>sourceSize</key><string>{" + std::to_string(w) + "," + std::to_string(h) +
                    "}</string></dict>";
        }
        std::filesystem::create_directories(std::filesystem::path(package_.file(atlas)).parent_path());
        brisk::testing::writeAtlasPng(package_, atlas + ".png", width, h, pixels);
        package_.write(atlas + ".plist", brisk::testing::atlasPlist(body, 2, std::filesystem::path(atlas).filename().string() + ".png"));
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(package_.file(atlas + ".plist")));
    }

    kittest::KitStage& stage() { return *stage_; }
    brisk::Scene* scene() { return stage_->scene(); }

    std::unique_ptr<kittest::KitStage> stage_;
};

}  // namespace testsupport
