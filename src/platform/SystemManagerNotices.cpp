// The two on-screen notices of the device services: the network problem and the cancelled video.
#include "platform/SystemManager.h"

#include "engine/actions/Delay.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

using namespace brisk;

namespace {

constexpr int kNoticeZOrder = 999;
constexpr std::uint8_t kShadeOpacity = 192;
constexpr float kFadeSeconds = 0.4f;
constexpr float kFlipSeconds = 0.4f;
constexpr float kShownSeconds = 2.4f;
constexpr const char* kBannerFrame = "ui/global/icon_net.png";
constexpr const char* kTextStyle = "ui_btn_result_4";
const Size kBannerSize{666.0f, 128.0f};
const Rect kBannerCapInsets{18.0f, 18.0f, 18.0f, 18.0f};
const Vec2 kIconPosition{64.0f, 64.0f};
const Vec2 kTextPosition{128.0f, 64.0f};

// Builds the notice over the running scene. A part that cannot be made (a missing frame or text style)
// is left out, with a log line; without a running scene there is no notice at all.
void showNotice(const char* iconFrame, const char* textKey) {
    Stage& stage = Stage::shared();
    Scene* scene = stage.runningScene();
    if (scene == nullptr) {
        BRISK_LOG_WARN("SystemManager: no running scene for the notice \"%s\"", textKey);
        return;
    }
    const Size visible = stage.visibleSize();
    ColorLayer* shade = ColorLayer::create(Rgba8(0, 0, 0, 0), visible.width, visible.height);
    if (shade == nullptr) {
        BRISK_LOG_WARN("SystemManager: notice \"%s\" could not be made", textKey);
        return;
    }
    scene->addChild(shade, kNoticeZOrder);

    TouchListener* blocker = TouchListener::createBlocking();
    if (blocker != nullptr) {
        stage.inputRouter().addListener(blocker, shade);
    }

    ShiningS9Sprite* banner = ShiningS9Sprite::create(kBannerFrame, kBannerSize, kBannerCapInsets);
    if (banner != nullptr) {
        banner->setPosition(visible.width / 2, visible.height / 2);
        shade->addChild(banner);
        if (ShiningSprite* icon = ShiningSprite::create(iconFrame)) {
            icon->setPosition(kIconPosition);
            banner->addChild(icon);
        } else {
            BRISK_LOG_WARN("SystemManager: notice icon %s could not be made", iconFrame);
        }
        if (SmartLabel* text = SmartLabel::create(kTextStyle, textKey)) {
            text->setAnchorPoint({0.0f, 0.5f});
            text->setPosition(kTextPosition);
            banner->addChild(text);
        } else {
            BRISK_LOG_WARN("SystemManager: notice text \"%s\" could not be made", textKey);
        }
        banner->setVisible(false);
        banner->setRotation3D({90.0f, 0.0f, 0.0f});  // edge-on until it flips in
    } else {
        BRISK_LOG_WARN("SystemManager: notice banner %s could not be made", kBannerFrame);
    }

    // The banner lives while the shade does (the shade holds it) and these steps are the shade's own
    // actions, which end with it; the step that takes the blocker away keeps it alive until then.
    shade->runAction(Sequence::create({
        Tween::fadeTo(kFadeSeconds, kShadeOpacity),
        Instant::call([banner] {
            if (banner == nullptr) return;
            banner->setVisible(true);
            banner->runAction(Ease::sineOut(Tween::rotateTo(kFlipSeconds, Vec3{0.0f, 0.0f, 0.0f})));
        }),
        Delay::create(kShownSeconds),
        Instant::call([blocker = Retained<TouchListener>(blocker)] {
            if (blocker) Stage::shared().inputRouter().removeListener(blocker.get());
        }),
        Instant::call([banner] {
            if (banner == nullptr) return;
            banner->setVisible(true);
            banner->runAction(Sequence::create({Ease::sineIn(Tween::rotateTo(kFlipSeconds, Vec3{-90.0f, 0.0f, 0.0f})),
                                                Instant::removeSelf()}));
        }),
        Tween::fadeTo(kFadeSeconds, 0),
        Instant::removeSelf(),
    }));
}

}  // namespace

void SystemManager::pushInternetTip() {
    if (isInternetOn())
        showNotice("ui/global/net_weak.png", "ads_fail_weak");
    else
        showNotice("ui/global/net_die.png", "ads_fail_off");
}

void SystemManager::pushVideoCancelTip() { showNotice("ui/gameplay/free_shield.png", "ads_fail_cancel"); }
