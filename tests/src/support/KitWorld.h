#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/KitStage.h"
#include "platform/SystemManager.h"
#include "ui/TextController.h"

namespace kittest {

// The kit's test world: package and writable folders for the file layer, the offscreen GL context, a
// fresh text controller over a package with a TrueType font and a few label styles, and a stage.
//
// Styles: "caption" (white text, black outline 2, a grey shadow), "plain" (red text, no outline or
// shadow), "broken" (a font file that does not exist). Texts: "play" -> "Play", "shop" -> "Shop".
class KitWorld : public testsupport::GameDataRoot {
protected:
    static constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    void SetUp() override {
        GameDataRoot::SetUp();
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        std::filesystem::create_directories(package_.file("fonts"));
        std::filesystem::copy_file(kFontSource, package_.file("fonts/almonte.ttf"));
        language_ = "Text/" + SystemManager::getInstance()->getLanguage() + "/";
        package_.write(language_ + "config.json", R"({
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
        stage_ = std::make_unique<KitStage>(drawn());
    }
    void TearDown() override {
        stage_.reset();
        testsupport::resetAll();
        GameDataRoot::TearDown();
    }

    // Whether the stage draws (pixel tests) or only steps and routes touches.
    virtual bool drawn() const { return false; }

    void writeText(const std::string& tag, const std::string& text) {
        package_.write(language_ + tag, std::string(1, '\0') + text + std::string(1, '\0') + "\n");
    }

    // An atlas "<name>.png" / "<name>.plist" in the package with one w x h frame per colour, side by
    // side, named "<name>_<i>.png", registered in the frame catalog.
    void addAtlas(const std::string& name, int w, int h, const std::vector<std::uint32_t>& colours) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * colours.size() * static_cast<std::size_t>(h));
        std::string body;
        const int width = w * static_cast<int>(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * width + static_cast<int>(i) * w + x)] = colours[i];
            }
            body += "<key>" + name + "_" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                    std::to_string(static_cast<int>(i) * w) + ",0},{" + std::to_string(w) + "," + std::to_string(h) +
                    "}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{" +
                    std::to_string(w) + "," + std::to_string(h) + "}</string></dict>";
        }
        brisk::testing::writeAtlasPng(package_, name + ".png", width, h, pixels);
        package_.write(name + ".plist", brisk::testing::atlasPlist(body, 2, name + ".png"));
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(package_.file(name + ".plist")));
    }

    KitStage& stage() { return *stage_; }
    brisk::Scene* scene() { return stage_->scene(); }

    std::unique_ptr<KitStage> stage_;
    std::string language_;
};

}  // namespace kittest
