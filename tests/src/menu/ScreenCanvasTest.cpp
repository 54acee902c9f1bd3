/*
 * Checks that a screen canvas shows a node's children through its own sprite, and that the menu
 * background and the level carousel set their canvases up with the size, pixel format and shader
 * state they need. The first test runs a scene and reads pixels from drawn frames; the second only
 * compares properties, so it runs no scene.
 */
#include <gtest/gtest.h>

#include "core/GLProgramStateFree.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/Sprite.h"
#include "menu/GameMenuBack.h"
#include "menu/MenuPageSelectLevel.h"
#include "menu/ScreenCanvas.h"
#include "tests/src/menu/MenuWorld.h"

namespace {

// A node that draws its children only through its screen canvas, as the menu's canvas users do.
class CanvasOwner : public brisk::Node {
public:
    CanvasOwner() : screen(720.0f, 1280.0f, brisk::PixelFormat::RGBA8888, nullptr) {}
    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override {
        screen.drawChildrenOf(*this, renderer, parentTransform, parentFlags);
    }
    ScreenCanvas screen;
};

class ScreenCanvasTest : public menutest::MenuWorld {};

TEST_F(ScreenCanvasTest, TheChildrenShowThroughTheSpriteInTheOwnersPlaceAndNotWhenHidden) {
    brisk::Scene* scene = brisk::Scene::create();
    auto* owner = new CanvasOwner();
    owner->autorelease();
    ASSERT_NE(owner->screen.canvas(), nullptr);
    // A red square at (100, 100)-(200, 200) of the canvas; the owner stands 300 points to the right.
    owner->addChild(brisk::ColorLayer::create(brisk::Rgba8(255, 0, 0, 255), 100.0f, 100.0f));
    owner->children().front()->setPosition(100.0f, 100.0f);
    owner->setPosition(300.0f, 0.0f);
    scene->addChild(owner);
    run(scene);

    brisk::Image frame = draw();
    // The square covers x 100 to 200 in the canvas; the owner's 300 moves that to 400 to 500 on
    // screen, so (450, 150) is its middle. The value 0xff0000ff is opaque red whichever end the
    // channels are read from.
    EXPECT_EQ(at(frame, 450, 150), 0xff0000ffu);
    EXPECT_NE(at(frame, 150, 150), 0xff0000ffu);  // not where the square stands in the canvas itself
    owner->setVisible(false);
    frame = draw();
    EXPECT_NE(at(frame, 450, 150), 0xff0000ffu);
}

TEST_F(ScreenCanvasTest, TheBackgroundAndTheCarouselTakeTheirSizeFormatAndProgram) {
    // Neither node joins a scene, so these references are what keeps both alive while the table
    // below holds raw pointers into them.
    brisk::Retained<GameMenuBack> back(GameMenuBack::create());
    brisk::Retained<MenuPageSelectLevel> carousel(MenuPageSelectLevel::create());
    ASSERT_TRUE(back && carousel);
    struct Case {
        const char* who;
        brisk::RenderCanvas* canvas;
        float width;
        brisk::PixelFormat format;
        brisk::ShaderState* state;
    };
    const Case cases[] = {
        {"background", back->canvas(), 720.0f + GameMenuBack::kCanvasMargin, brisk::PixelFormat::RGBA4444,
         back->wave().programState()},
        {"carousel", carousel->canvas(), 720.0f, brisk::PixelFormat::RGBA8888, carousel->wave().plainState()},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.canvas, nullptr) << c.who;
        EXPECT_FLOAT_EQ(c.canvas->texture()->contentSize().width, c.width) << c.who;
        EXPECT_FLOAT_EQ(c.canvas->texture()->contentSize().height, 1280.0f) << c.who;
        EXPECT_EQ(c.canvas->pixelFormat(), c.format) << c.who;
        EXPECT_EQ(c.canvas->sprite()->position(), brisk::Vec2(360.0f, 640.0f)) << c.who;
        // Checked first because two null pointers would compare equal in the next line.
        ASSERT_NE(c.state, nullptr) << c.who;
        EXPECT_EQ(c.canvas->sprite()->shaderState(), c.state) << c.who;
    }
}

}  // namespace
