// The network-problem and video-cancel notices, run frame by frame with a fixed step on a stage that
// draws through the GL renderer, with the device's network answered by the stand-in host.
#include "platform/SystemManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/FrameCatalog.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/KitWorld.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

namespace {

using brisk::testing::rgba;

// The colours differ from one another and from white, because the screenshot test tells banner,
// icons and backdrop apart by exact colour.
constexpr std::uint32_t kBannerColour = rgba(40, 60, 160);
constexpr std::uint32_t kWeakColour = rgba(0, 200, 0);
constexpr std::uint32_t kOffColour = rgba(220, 0, 0);
constexpr std::uint32_t kCancelColour = rgba(230, 200, 0);
constexpr int kIconSize = 48;

class SystemManagerNoticesTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    bool javaHost() const override { return true; }

    // The base set-up runs first because stage() and scene() are used straight after it. Fitting
    // 720 x 1280 whole into 256 x 256 gives a scale of 256 / 1280 = 0.2, so the canvas covers 144
    // x 256 pixels of the frame.
    void SetUp() override {
        KitWorld::SetUp();
        // The game's canvas shown whole in the 256 x 256 test frame.
        stage().stage().setDesignResolution({720.0f, 1280.0f}, brisk::ResolutionPolicy::ShowAll);
        // White makes the shade measurable: what is left of the 255 after darkening gives its
        // opacity. Order -1 keeps the backdrop under the notices.
        backdrop_ = brisk::ColorLayer::create(brisk::Rgba8(255, 255, 255, 255), 720.0f, 1280.0f);
        scene()->addChild(backdrop_, -1);
        // The listener stands for the game under a notice. It claims each touch it gets by
        // returning true, and counts it, so an unchanged count means that something above
        // swallowed the touch.
        below_ = brisk::TouchListener::create();
        below_->onBegan = [this](brisk::Touch*, brisk::Event*) {
            ++touchesBelow_;
            return true;
        };
        stage().router().addListener(below_, backdrop_);
    }
    // The network answer goes back to off, so that a test which turned it on does not hand that
    // state to the next one.
    void TearDown() override {
        setNetwork(false);
        KitWorld::TearDown();
    }

    // The notices' pictures and texts, as the game's atlases and text store hold them.
    void addNoticeArt() {
        // The atlas is one row, 54 + 4 * 48 = 246 pixels wide and 48 high. The banner takes
        // columns 0 to 53, the three icons start at 54, 102 and 150, and the last 48 columns stay
        // transparent.
        std::string body;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(54 + 4 * kIconSize) * kIconSize, 0);
        const int width = 54 + 4 * kIconSize;
        auto fill = [&](int x0, int w, std::uint32_t colour) {
            for (int y = 0; y < kIconSize; ++y)
                for (int x = x0; x < x0 + w; ++x) pixels[static_cast<std::size_t>(y * width + x)] = colour;
        };
        // The offset is zero and the source size equals the frame size, so each picture counts as
        // untrimmed and is placed by its full rectangle.
        auto entry = [&](const std::string& name, int x, int w, int h) {
            body += "<key>" + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) + ",0},{" +
                    std::to_string(w) + "," + std::to_string(h) + "}}</string><key>offset</key><string>{0,0}</string>"
                    "<key>sourceSize</key><string>{" + std::to_string(w) + "," + std::to_string(h) + "}</string></dict>";
        };
        fill(0, 54, kBannerColour);
        // The height is capped at the atlas height: 54 is more than 48, so the frame is 54 x 48
        // and does not reach below the picture.
        entry("ui/global/icon_net.png", 0, 54, 54 > kIconSize ? kIconSize : 54);
        const std::pair<const char*, std::uint32_t> icons[] = {{"ui/global/net_weak.png", kWeakColour},
                                                               {"ui/global/net_die.png", kOffColour},
                                                               {"ui/gameplay/free_shield.png", kCancelColour}};
        int x = 54;
        for (const auto& icon : icons) {
            fill(x, kIconSize, icon.second);
            entry(icon.first, x, kIconSize, kIconSize);
            x += kIconSize;
        }
        brisk::testing::writeAtlasPng(package(), "notices.png", width, kIconSize, pixels);
        package().write("notices.plist", brisk::testing::atlasPlist(body, 2, "notices.png"));
        // ASSERT_TRUE needs a function that returns void, and a failure here leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(package().file("notices.plist")));

        package().write(language_ + "config.json", R"({"ui_btn_result_4": {"fontFile": "almonte.ttf", "fontSize": 40,
            "colorText": {"r": 255, "g": 255, "b": 255, "a": 255}}})");
        writeText("ads_fail_weak", "Weak network");
        writeText("ads_fail_off", "No network");
        writeText("ads_fail_cancel", "Video cancelled");
        // Dropped after the files are written, so that an instance made earlier with other texts
        // is not used for the notices.
        TextController::destoryInstance();
    }

    static void setNetwork(bool on) { brisk::hosttest::hostSet("network", on ? "true" : "false"); }

    // The notices in the scene: its children above the backdrop.
    std::vector<brisk::Node*> shades() {
        // Whatever is not the backdrop counts as a notice, so a test that adds another node to the
        // scene would upset the counts. The order is that of the scene's children, which lets a
        // test tell an older notice from a newer one.
        std::vector<brisk::Node*> found;
        for (brisk::Node* child : scene()->children())
            if (child != backdrop_) found.push_back(child);
        return found;
    }
    // Relies on the banner being the shade's first child; a shade without children, or with
    // another type in front, gives null.
    static ShiningS9Sprite* bannerOf(brisk::Node* shade) {
        return shade->children().empty() ? nullptr : dynamic_cast<ShiningS9Sprite*>(shade->children().front());
    }
    // Returns the first direct child of the wanted type, or null. Deeper descendants are not
    // searched.
    template <typename T>
    static T* partOf(brisk::Node* banner) {
        for (brisk::Node* child : banner->children())
            if (T* part = dynamic_cast<T*>(child)) return part;
        return nullptr;
    }

    // A tap at the middle of the screen; true when the scene below received it.
    bool tapReachesTheScene() {
        // The count is compared with its value before the tap, since it is not reset between taps.
        // The touch is also ended, so that id 1 is free for the next tap.
        const int before = touchesBelow_;
        stage().touchBegin(1, {360.0f, 900.0f});
        stage().touchEnd(1, {360.0f, 900.0f});
        return touchesBelow_ > before;
    }
    // Seconds of fixed frames.
    void run(float seconds) { stage().frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // The colour at a point of the design canvas in a drawn frame.
    static std::uint32_t colourAt(const brisk::Image& frame, brisk::Vec2 scenePoint) {
        // The casts drop the fraction, so sample points should lie well inside an area of one
        // colour: at a scale of 0.2 the 666 x 128 banner is only about 133 x 26 pixels.
        const brisk::Vec2 pixel = kittest::KitStage::toView(scenePoint);
        return frame.rgbaAt(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    }

    brisk::ColorLayer* backdrop_ = nullptr;
    brisk::TouchListener* below_ = nullptr;
    int touchesBelow_ = 0;
};

// The runs add up, so changing one shifts every later check. The shade darkens until 0.4 s, the
// banner then flips in and lies flat by 0.8 s, touches pass again from 2.8 s, and the notice is
// gone by 3.25 s.
TEST_F(SystemManagerNoticesTest, ANoticeDarkensFlipsInSwallowsTouchesAndGoesAway) {
    addNoticeArt();
    EXPECT_TRUE(tapReachesTheScene());
    SystemManager::getInstance()->pushVideoCancelTip();
    ASSERT_EQ(shades().size(), 1u);
    brisk::Node* shade = shades().front();
    ShiningS9Sprite* banner = bannerOf(shade);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(shade->localZOrder(), 999);
    EXPECT_EQ(shade->opacity(), 0);
    EXPECT_FALSE(banner->isVisible());
    // At 90 degrees about the x axis the banner is edge-on, the starting position of the flip.
    EXPECT_FLOAT_EQ(banner->rotation3D().x, 90.0f);
    EXPECT_EQ(banner->contentSize(), brisk::Size(666.0f, 128.0f));
    EXPECT_EQ(banner->position(), brisk::Vec2(360.0f, 640.0f));

    run(0.2f);
    // Half of the 0.4 s fade has passed, so the opacity is about half of 192; the tolerance of 2
    // allows for frame rounding.
    EXPECT_NEAR(shade->opacity(), 96, 2);
    EXPECT_FALSE(banner->isVisible());
    run(0.2f);
    EXPECT_EQ(shade->opacity(), 192);
    // Three frames are enough to catch the banner between edge-on and flat.
    run(0.05f);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_GT(banner->rotation3D().x, 0.0f);
    EXPECT_LT(banner->rotation3D().x, 90.0f);
    run(0.35f);
    EXPECT_FLOAT_EQ(banner->rotation3D().x, 0.0f);
    run(0.2f);  // 1.0 s
    EXPECT_FALSE(tapReachesTheScene()) << "swallowed while the notice is up";
    run(2.0f);  // 3.0 s
    EXPECT_TRUE(tapReachesTheScene()) << "touches reach the scene again from 2.8 s";
    EXPECT_LT(banner->rotation3D().x, 0.0f) << "flipping out the other way";
    EXPECT_LT(shade->opacity(), 192);
    // The notice removes itself during this run, so shade and banner may no longer be valid
    // afterwards and just the scene's child list is read.
    run(0.25f);  // 3.25 s
    EXPECT_TRUE(shades().empty());
}

// The cancel row keeps the network off, which shows that a cancel notice has its own icon and text
// and not those of the dead network. The cases share one scene, so each notice must be gone before
// the next is pushed.
TEST_F(SystemManagerNoticesTest, TheLookFollowsTheNetworkAndTheNotice) {
    addNoticeArt();
    const struct {
        bool network;
        bool cancel;
        const char* icon;
        const char* text;
    } cases[] = {{true, false, "ui/global/net_weak.png", "Weak network"},
                 {false, false, "ui/global/net_die.png", "No network"},
                 {false, true, "ui/gameplay/free_shield.png", "Video cancelled"}};
    for (const auto& c : cases) {
        setNetwork(c.network);
        if (c.cancel)
            SystemManager::getInstance()->pushVideoCancelTip();
        else
            SystemManager::getInstance()->pushInternetTip();
        ASSERT_EQ(shades().size(), 1u) << c.icon;
        ShiningS9Sprite* banner = bannerOf(shades().front());
        ASSERT_NE(banner, nullptr);
        ShiningSprite* icon = partOf<ShiningSprite>(banner);
        SmartLabel* text = partOf<SmartLabel>(banner);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(icon->frame(), brisk::FrameCatalog::shared().frame(c.icon)) << c.icon;
        // 64 is half the banner's height of 128, so icon and text share its middle line.
        EXPECT_EQ(icon->position(), brisk::Vec2(64.0f, 64.0f));
        EXPECT_EQ(text->string(), c.text);
        // Anchored at its left edge, the text starts at x = 128 whatever its length.
        EXPECT_EQ(text->anchorPoint(), brisk::Vec2(0.0f, 0.5f));
        EXPECT_EQ(text->position(), brisk::Vec2(128.0f, 64.0f));
        // 3.3 s is just past the 3.25 s by which a notice has left.
        run(3.3f);
        EXPECT_TRUE(shades().empty());
    }
}

// The three looks as drawn: a darkened screen, the banner across the middle, its icon at the left and
// its text beside it.
TEST_F(SystemManagerNoticesTest, ScreenshotsOfEachLook) {
    if (!stage().canDraw()) GTEST_SKIP() << "no offscreen GL context";
    addNoticeArt();
    const struct {
        bool network;
        bool cancel;
        std::uint32_t icon;
    } looks[] = {{true, false, kWeakColour}, {false, false, kOffColour}, {false, true, kCancelColour}};
    for (const auto& look : looks) {
        setNetwork(look.network);
        if (look.cancel)
            SystemManager::getInstance()->pushVideoCancelTip();
        else
            SystemManager::getInstance()->pushInternetTip();
        // At 1.0 s the fade and the flip in are over and the flip out has not begun, so the
        // picture is still.
        run(1.0f);
        const brisk::Image frame = stage().draw();
        // The top byte is red. White under a black shade of opacity 192 keeps 255 - 192 = 63.
        const std::uint32_t shaded = colourAt(frame, {360.0f, 1100.0f});
        EXPECT_NEAR(static_cast<int>(shaded >> 24), 63, 3) << "white under a shade of 192: " << brisk::testing::hex(shaded);
        // The banner is 666 wide around x = 360, so it spans 27 to 693; 680 is inside it and to
        // the right of the sampled text.
        EXPECT_EQ(colourAt(frame, {680.0f, 640.0f}), kBannerColour) << "banner near its right end";
        EXPECT_EQ(colourAt(frame, {360.0f - 333.0f + 64.0f, 640.0f}), look.icon) << "icon";
        // The text starts at 27 + 128 = 155. The grid steps by 5 canvas units, which is one frame
        // pixel at a scale of 0.2, and blended glyph edges count as text too.
        int textPixels = 0;
        for (float x = 160.0f; x < 500.0f; x += 5.0f) {
            for (float y = 630.0f; y <= 650.0f; y += 5.0f)
                if (colourAt(frame, {x, y}) != kBannerColour) ++textPixels;
        }
        EXPECT_GT(textPixels, 3) << "text drawn on the banner";
        // The banner's top edge is at 640 + 64 = 704, so 720 must look the same as a point far
        // from it.
        EXPECT_EQ(colourAt(frame, {360.0f, 720.0f}), colourAt(frame, {360.0f, 1100.0f})) << "above the banner: shade only";
        run(2.5f);
        const brisk::Image after = stage().draw();
        EXPECT_EQ(colourAt(after, {360.0f, 640.0f}), rgba(255, 255, 255)) << "gone";
    }
}

TEST_F(SystemManagerNoticesTest, TwoNoticesHalfASecondApartEachKeepTheirOwnTime) {
    addNoticeArt();
    SystemManager::getInstance()->pushVideoCancelTip();
    run(0.5f);
    SystemManager::getInstance()->pushVideoCancelTip();
    ASSERT_EQ(shades().size(), 2u);
    // Both notices have the same z order, so the one added last is at the back of the list.
    brisk::Node* later = shades().back();
    // The second notice is now 2.8 s old and still present; another 0.5 s takes it to 3.3 s as
    // well.
    run(2.8f);  // 3.3 s after the first
    ASSERT_EQ(shades().size(), 1u);
    EXPECT_EQ(shades().front(), later);
    run(0.5f);
    EXPECT_TRUE(shades().empty());
}

// Without the game's art (no frames, no label style) the notice still shades the screen and goes away,
// leaving out the parts that could not be made.
TEST_F(SystemManagerNoticesTest, MissingArtIsLeftOut) {
    package().write(language_ + "config.json", R"({"ui_btn_result_4": {"fontFile": "no-such-font.ttf"}})");
    TextController::destoryInstance();
    SystemManager::getInstance()->pushInternetTip();
    ASSERT_EQ(shades().size(), 1u);
    // A missing banner and a banner without a label are both accepted, so the label is checked
    // just when there is a banner.
    if (ShiningS9Sprite* banner = bannerOf(shades().front())) {
        EXPECT_EQ(partOf<SmartLabel>(banner), nullptr);
    }
    run(1.0f);
    EXPECT_FALSE(tapReachesTheScene());
    run(2.3f);
    EXPECT_TRUE(shades().empty());
    EXPECT_TRUE(tapReachesTheScene());
}

// With the shared stage reset there is no scene to hold a notice. The test passes if the push
// returns without crashing.
TEST_F(SystemManagerNoticesTest, NoRunningSceneNoNotice) {
    brisk::Stage::resetShared();
    SystemManager::getInstance()->pushVideoCancelTip();
    SUCCEED();
}

}  // namespace
