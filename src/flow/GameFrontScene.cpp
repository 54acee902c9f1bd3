/*
 * Builds the title screen as five stacked layers, lets the device's tilt shift them against each
 * other, and turns one touch into the start of the game. init() sets ready last; from then on
 * acceleration samples flow through didAccelerate() to updatePosition(), while onTouchBegan()
 * waits for a ticked box. An accepted touch stores the consent, disables the touch listener and
 * leads to goStart(), after a fade if the black layer can be made. goStart() empties the scene
 * before it loads the next one, so it also nulls the members that point at children.
 */
#include "flow/GameFrontScene.h"

#include "core/AudioMusic.h"
#include "core/GameIOTools.h"
#include "data/InfoLevelList.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/UserPropertyData.h"
#include "engine/base/KeepAlive.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/input/AccelerationListener.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/platform/Settings.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageButton.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "flow/MenuOpener.h"
#include "platform/SdkStatistics.h"
#include "ui/SmartLabel.h"
#include "world/GamePlayCache.h"

using namespace brisk;

namespace {

// Screen distance for one unit of acceleration: an x of 0.5 gives 72, before the layer's factor is
// applied.
constexpr float kTiltScale = 144.0f;
// One factor per layer, back to front. An averaged tilt of 72 moves the layers by 72, 48, 12, -24
// and -48, so the front ones go against the back ones and the picture gains depth. A missing entry
// would count as 0 and freeze its layer.
constexpr float kLayerFactors[GameFrontScene::kLayers] = {1.0f, 0.666667f, 0.166667f, -0.333333f, -0.666667f};

// Returns null when the frame is not found, and the layer then stays without that picture. The
// position is relative to the layer, so it holds while the tilt moves the layer.
Sprite* addFrame(Node* layer, const char* frame, const Vec2& position, float scale) {
    Sprite* sprite = Sprite::createWithFrameName(frame);
    if (sprite == nullptr) return nullptr;
    sprite->setPosition(position);
    sprite->setScale(scale);
    layer->addChild(sprite);
    return sprite;
}

}  // namespace

GameFrontScene* GameFrontScene::create() { return createInitialised<GameFrontScene>(); }

bool GameFrontScene::init() {
    if (!Scene::init()) return false;
    Stage& stage = Stage::shared();
    const Size visible = stage.visibleSize();
    const float width = visible.width;
    const float height = visible.height;

    // The sheets are loaded before the layers are filled, since addFrame() looks its pictures up
    // by frame name alone.
    GameIOTools::getInstance()->loadFrameRes("Texture/FrontScreen-0");
    GameIOTools::getInstance()->loadFrameRes("Texture/FrontScreen-1");
    AudioMusic::rebuildInstance("home");
    if (AudioMusic* music = AudioMusic::getInstance()) music->playMusic(true);

    root = Node::create();
    // Layer coordinates therefore count from the screen's centre: a y of 208 - height / 2 lies 208
    // above the bottom edge, which is -432 for a height of 1280.
    root->setPosition(width / 2, height / 2);
    addChild(root);
    for (int i = 0; i < kLayers; ++i) {
        layers[static_cast<std::size_t>(i)] = Node::create();
        root->addChild(layers[static_cast<std::size_t>(i)], i);
    }
    addFrame(layers[0], "start_bg.png", Vec2(), 2.0f);
    addFrame(layers[1], "start_orv.png", Vec2(-144, 420), 0.666667f);
    addFrame(layers[2], "start_logo.png", Vec2(0, 128), 1.0f);
    addFrame(layers[3], "start_orv.png", Vec2(192, -144), 1.0f);
    Node* interface = layers[4];

    stage.inputRouter().setAccelerometerEnabled(true);
    accelerationListener =
        AccelerationListener::create([this](const Acceleration& sample, Event* event) { didAccelerate(sample, event); });
    if (accelerationListener != nullptr) stage.inputRouter().addListener(accelerationListener, this);

    startLabel = SmartLabel::create("front_begin", "front_begin");
    if (startLabel != nullptr) {
        startLabel->setPosition(0, 208 - height / 2);
        interface->addChild(startLabel, 2);
        // One blink takes 1.4 seconds: 0.6 to fade out, 0.4 to come back and 0.4 at full strength.
        startLabel->runAction(RepeatForever::create(
            Sequence::create({Tween::fadeTo(0.6f, 0), Tween::fadeTo(0.4f, 255), Delay::create(0.4f)})));
    }

    touchListener = TouchListener::create();
    if (touchListener != nullptr) {
        touchListener->setSwallowTouches(true);
        touchListener->onBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        stage.inputRouter().addListener(touchListener, this);
    }

    if (Sprite* logo = Sprite::createWithFile("Texture/LOGO.pvr.ccz")) {
        logo->setPosition(width / 2, 0.6f * height);
        logo->setOpacity(0);
        interface->addChild(logo, 30);
    }

    privacyButton = ImageButton::create("Texture/loading_privacy.png");
    if (privacyButton != nullptr) {
        privacyButton->setPosition(15, 280 - height / 2);
        privacyButton->setAction([] { SdkStatistics::getInstance()->jumpToPrivacy(); });
        interface->addChild(privacyButton);
    }
    Node* boxHolder = Node::create();
    boxHolder->setPosition(-180, 280 - height / 2);
    interface->addChild(boxHolder);
    checkBox = ImageButton::create("Texture/loading_kuang.png");
    if (checkBox != nullptr) {
        boxHolder->addChild(checkBox);
        tick = Sprite::createWithFile("Texture/loading_gou.png");
        if (tick != nullptr) {
            tick->setPosition(19, 17);
            // As a child the tick is hidden along with the box, but its own visible flag stays
            // true. onTouchBegan() reads that flag, so a player whose consent is already stored
            // can start with no box on the screen.
            checkBox->addChild(tick);
        }
        checkBox->setAction([this] { toggleConsent(); });
    }

    const bool consented = Settings::shared().getInt(kConsentKey, 0) != 0;
    if (privacyButton != nullptr) privacyButton->setVisible(!consented);
    if (checkBox != nullptr) checkBox->setVisible(!consented);
    // Opens onTouchBegan(), which turns touches away until the whole scene stands.
    ready = true;
    return true;
}

// Undoes what init() switched on outside the scene: the accelerometer and both listeners, whose
// callbacks hold this. The pointers are nulled after the removal, so a second call removes nothing
// twice.
void GameFrontScene::onExit() {
    InputRouter& router = Stage::shared().inputRouter();
    router.setAccelerometerEnabled(false);
    if (accelerationListener != nullptr) router.removeListener(accelerationListener);
    accelerationListener = nullptr;
    if (touchListener != nullptr) router.removeListener(touchListener);
    touchListener = nullptr;
    Scene::onExit();
}

// Changes only what is on the screen; the setting is written by the touch that starts the game.
// The start label follows the tick, so it is hidden while onTouchBegan() refuses to start.
void GameFrontScene::toggleConsent() {
    if (tick == nullptr) return;
    tick->setVisible(!tick->isVisible());
    if (startLabel != nullptr) startLabel->setVisible(tick->isVisible());
}

bool GameFrontScene::onTouchBegan(Touch*, Event*) {
    if (!ready) return false;
    if (tick != nullptr && !tick->isVisible()) return false;
    Settings& settings = Settings::shared();
    // Written on each accepted start, even when it is already 1. A failed write is only logged,
    // and the start goes on.
    settings.setInt(kConsentKey, 1);
    if (!settings.flush()) BRISK_LOG_WARN("GameFrontScene: the consent could not be written");
    // The fade lasts 0.4 seconds, and a second touch in that time would start another fade and run
    // goStart() twice.
    if (touchListener != nullptr) touchListener->setEnabled(false);
    const Size visible = Stage::shared().visibleSize();
    if (ColorLayer* black = ColorLayer::create(Rgba8::black(), visible.width, visible.height)) {
        black->setOpacity(0);
        addChild(black, 10);
        // What the start loads next is read while the screen goes black.
        GamePlayCache::getInstance()->preloadAhead(UserPropertyData::getInstance()->firstPlay ? firstLevel() : nullptr);
        if (UserPropertyData::getInstance()->firstPlay) GamePlayScene::prepareAhead();
        // The second tween runs from 255 to 255 and so holds full black for 0.01 seconds before
        // goStart() clears the scene.
        black->runAction(Sequence::create(
            {Tween::fadeTo(0.39f, 255), Tween::fadeTo(0.01f, 255), Instant::call([this] { goStart(); })}));
    } else {
        goStart();
    }
    return false;
}

void GameFrontScene::didAccelerate(const Acceleration& acceleration, Event*) {
    updatePosition(Vec2(static_cast<float>(acceleration.x) * kTiltScale, static_cast<float>(acceleration.y) * kTiltScale));
}

// Smooths the tilt with the mean of the last eight samples, kept in a ring where the newest
// replaces the oldest. The ring starts as zeros, so a first sample of 72 moves the average by only
// 9, and a steady tilt needs eight samples to reach its full shift. Each layer's position is set
// outright, so an offset must be given to the layer's children.
void GameFrontScene::updatePosition(const Vec2& tilt) {
    tiltSamples[nextSample] = tilt;
    nextSample = (nextSample + 1) % kTiltSamples;
    Vec2 sum;
    for (const Vec2& sample : tiltSamples) sum = sum + sample;
    const Vec2 average = sum * (1.0f / kTiltSamples);
    for (int i = 0; i < kLayers; ++i) {
        if (Node* layer = layers[static_cast<std::size_t>(i)]) layer->setPosition(average * kLayerFactors[i]);
    }
}

InfoLevel* GameFrontScene::firstLevel() {
    auto* entry = static_cast<InfoLevelList*>(LevelListPool::getInstance()->findUnitByIndex(0));
    return entry != nullptr ? entry->level : nullptr;
}

void GameFrontScene::goStart() {
    // The start runs from the fade's last step, which removing the children ends: hold the scene.
    const KeepAlive keep(this);
    UserPropertyData::getInstance()->facebookLogDayCount();
    // Releases the nodes that the members below point at, so those are cleared before anything
    // else runs.
    removeAllChildren(true);
    root = nullptr;
    layers.fill(nullptr);
    startLabel = nullptr;
    tick = nullptr;
    privacyButton = nullptr;
    checkBox = nullptr;
    // Only switched off here; onExit() still needs the pointer to take the listener out of the
    // router.
    if (accelerationListener != nullptr) accelerationListener->setEnabled(false);

    // The sprites must be gone for their frames to count as unused, and the frames must go before
    // the textures they refer to. preload() comes last, when the title's pictures have made room.
    FrameCatalog::shared().removeUnusedFrames();
    TextureStore::shared().removeUnusedTextures();
    GamePlayCache::getInstance()->preload();

    if (UserPropertyData::getInstance()->firstPlay) {
        LevelData::getInstance()->lastPlay = 0;
        InfoLevel* level = firstLevel();
        if (GamePlayScene* scene = GamePlayScene::create()) {
            if (!GamePlayCache::continueNextLevel) Stage::shared().replaceScene(scene);
            scene->prepareGame(level, true);
        }
        return;
    }
    if (Scene* menu = MenuOpener::menus().createHomeScene()) Stage::shared().replaceScene(menu);
}
