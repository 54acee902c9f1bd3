/*
 * Sets up the physics world of a level and dresses it with a parallax background and short-lived
 * drifting clouds. manageSceneBack swaps the scene atlas, rebuilds the back layers and stores the
 * cloud settings; resetCloud must follow it to fill the two cloud layers and start their timers.
 * After that the timers add new waves, and the clouds fade and remove themselves. Moving the view
 * through setPosition shifts the back layers too, which gives the depth effect. The last atlas
 * path and the top cloud speed are static, so they outlive a single level.
 */
#include "world/LevelView.h"

#include <new>

#include "core/GameIOTools.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ShapeNode.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureStore.h"
#include "level/ResourceLevel.h"
#include "world/GamePlayElements.h"

LevelView* LevelView::instance = nullptr;
brisk::Vec2 LevelView::CloudSprite::maxSpeed = LevelView::CloudSprite::kStartSpeed;
std::string LevelView::lastScenePath_;

std::string LevelView::scenePathOf(int scene) { return "Texture/Scene/" + std::to_string(scene) + "/cache"; }

void LevelView::forgetLastLevel() {
    CloudSprite::maxSpeed = CloudSprite::kStartSpeed;
    lastScenePath_.clear();
}

namespace {

brisk::ParticleSystemSettings levelParticleSettings() {
    brisk::ParticleSystemSettings settings;
    settings.radius = LevelView::kParticleRadius;
    settings.dampingStrength = LevelView::kParticleDamping;
    return settings;
}

}  // namespace

LevelView::LevelView()
    : world_(std::make_unique<brisk::PhysicsWorld>(b2Vec2(0.0f, kGravityY), levelParticleSettings())),
      listener_(std::make_unique<PhysicsListener>()) {
    world_->particles().setDensity(kParticleDensity);
    world_->particles().setGravityScale(kParticleGravityScale);
    world_->setContactListener(listener_.get());
}

LevelView::~LevelView() {
    // The world goes first: its bodies still carry links into views that die after us.
    world_->setContactListener(nullptr);
    // Left to member destruction, listener_ would go before world_, being declared after it.
    // Detaching the listener and dropping the world here keeps the world from calling a listener
    // that is gone.
    world_.reset();
}

GamePlayEvents& LevelView::eventsOf(const brisk::Node* node) {
    // The walk starts at the node itself, so a level view passed in answers with its own events.
    for (; node != nullptr; node = node->parent()) {
        if (auto* level = dynamic_cast<const LevelView*>(node)) return level->events();
    }
    return GamePlayEvents::none();
}

bool LevelView::init() {
    if (!Node::init()) return false;
    GamePlayTimer::clearTimer();
    GamePlayElements::clearWindState();
    return true;
}

void LevelView::insertBackLayer(brisk::Node* node, float factor, int z) {
    if (node == nullptr) return;
    backLayers_.emplace_back(node, factor);
    addChild(node, z);
    // Places the layer for the view's present position, since setPosition moves layers only when
    // the view itself moves.
    node->setPosition(position() * factor);
}

void LevelView::setPosition(float x, float y) {
    Node::setPosition(x, y);
    // The layers are children of the view, so their offset adds to its own. With factor -0.84 and
    // the view at x = -1000, the layer stands at +840 and shows at -160, moving far less than the
    // level does.
    for (const BackLayer& layer : backLayers_) layer.node->setPosition(layer.factor * x, layer.factor * y);
}

void LevelView::manageSceneBack(ResourceLevel* level) {
    if (level == nullptr) return;
    GamePlayElements::setWindUnitColor(level->sceneColor);
    for (const BackLayer& layer : backLayers_) layer.node->removeFromParent();
    backLayers_.clear();
    // Both cloud layers were in backLayers_ and have just been removed, so the old pointers must
    // not be used again.
    cloudLayer0_ = cloudLayer1_ = nullptr;

    GameIOTools* io = GameIOTools::getInstance();
    const std::string scenePath = scenePathOf(level->scene);
    if (!lastScenePath_.empty()) {
        const std::string frames = io->getCorrectFilePath(lastScenePath_ + ".plist");
        // The frames are dropped even when the scene stays the same; loadFrameRes below brings
        // them back.
        if (!frames.empty()) brisk::FrameCatalog::shared().removeAtlas(frames);
        // The same scene again (a level played again, the next level on the same scene) keeps its
        // picture: taking it out of the store would only decode the same pixels again.
        for (const char* extension : {".pvr.ccz", ".png"}) {
            if (lastScenePath_ == scenePath) break;
            const std::string picture = io->getCorrectFilePath(lastScenePath_ + extension);
            if (!picture.empty()) brisk::TextureStore::shared().removeTextureForKey(picture);
        }
        lastScenePath_.clear();
    }

    cloudCount_ = level->cloud;
    cloudColor_ = level->cloudColor;
    // Has to be set before clouds are made, because a cloud picks its speed from this shared value
    // when it is constructed.
    CloudSprite::maxSpeed = level->cloudSpeed;

    lastScenePath_ = scenePath;
    io->loadFrameRes(lastScenePath_);

    for (int i = 0; i < 3; ++i) {
        const std::string name = "scene_back_" + std::to_string(i) + ".png";
        brisk::ImageFrame* frame = brisk::FrameCatalog::shared().frame(name);
        if (frame == nullptr || frame->texture() == nullptr) {
            BRISK_LOG_WARN("LevelView: scene %d has no %s; that background layer is left out", level->scene, name.c_str());
            continue;
        }
        brisk::SpriteBatch* batch = brisk::SpriteBatch::create(frame->texture(), 29);
        brisk::Sprite* sprite = brisk::Sprite::createWithFrame(frame);
        if (batch == nullptr || sprite == nullptr) continue;
        sprite->setColor(level->sceneColor);
        sprite->setAnchorPoint({0.5f, 0.0f});
        sprite->setScale(kBackScales[i]);
        // The anchor is scaled by the layer's on-screen rate, so that the sprite shows exactly at
        // sceneMoved when the view stands at minus sceneAncher. With factor -0.84 and an anchor x
        // of 1000, the sprite gets 160 and the layer's shift adds 840, together the 1000 that
        // cancels the view's -1000.
        const float along = 1.0f + kBackFactors[i];
        sprite->setPosition(along * level->sceneAncher.x + level->sceneMoved.x, along * level->sceneAncher.y + level->sceneMoved.y);
        batch->addChild(sprite);
        insertBackLayer(batch, kBackFactors[i], kBackZ[i]);
    }

    cloudFrames_.clear();
    // Cloud pictures are numbered from 0 and the first missing number ends the search, so a gap
    // hides the ones after it. With none found, resetCloud leaves the sky empty.
    for (int j = 0;; ++j) {
        brisk::ImageFrame* frame = brisk::FrameCatalog::shared().frame("scene_cloud_" + std::to_string(j) + ".png");
        if (frame == nullptr) break;
        cloudFrames_.push_back(frame);
    }

    // Factor 0 ties this layer to the level, just behind its objects. The second one lies in front
    // at z 20 and moves about 1.33 times as far as the view, so it seems nearer.
    cloudLayer0_ = brisk::Node::create();
    insertBackLayer(cloudLayer0_, 0.0f, -1);
    cloudLayer1_ = brisk::Node::create();
    insertBackLayer(cloudLayer1_, kCloudFactor1, 20);

    // The old timers stop here, and new clouds wait for resetCloud.
    unschedule(&LevelView::updateCloudStep0);
    unschedule(&LevelView::updateCloudStep1);
}

void LevelView::resetCloud() {
    unschedule(&LevelView::updateCloudStep0);
    unschedule(&LevelView::updateCloudStep1);
    if (cloudLayer0_ != nullptr) cloudLayer0_->removeAllChildren();
    if (cloudLayer1_ != nullptr) cloudLayer1_->removeAllChildren();
    if (cloudFrames_.empty() || cloudCount_ < 1 || cloudLayer0_ == nullptr || cloudLayer1_ == nullptr) return;
    // Three waves per layer fill the sky at once, each of 1 to cloudCount_ clouds. Each wave also
    // draws a new timer value, and the last one stands.
    for (int i = 0; i < 3; ++i) updateCloud0(true);
    for (int i = 0; i < 3; ++i) updateCloud1(true);
    schedule(&LevelView::updateCloudStep0);
    schedule(&LevelView::updateCloudStep1);
}

namespace {

void spawnClouds(brisk::Node* layer, const std::vector<brisk::ImageFrame*>& frames, int count, const brisk::Rgb8& colour,
                 bool initial, brisk::Vec2 viewPosition, float factor) {
    if (layer == nullptr || frames.empty() || count < 1) return;
    const int n = brisk::Random::integer(1, count);
    for (int i = 0; i < n; ++i) {
        brisk::ImageFrame* frame = frames[static_cast<std::size_t>(brisk::Random::integer(0, static_cast<int>(frames.size()) - 1))];
        LevelView::CloudSprite* cloud = LevelView::CloudSprite::create(frame, initial, true);
        if (cloud == nullptr) continue;
        layer->addChild(cloud);
        cloud->setColor(colour);
        const float a = static_cast<float>(brisk::Random::integer(-1440, 1440));
        const float b = static_cast<float>(brisk::Random::integer(-2560, 1706));
        // factor is the layer's on-screen rate, so taking off factor times the view's position
        // makes (a, b) a place relative to the view's parent, wherever the camera is. With factor
        // 1.333 and the view at x = -300, 400 is added, which the layer's shift of -400 cancels.
        cloud->setPosition(a - factor * viewPosition.x, b - factor * viewPosition.y);
    }
}

}  // namespace

void LevelView::updateCloud0(bool initial) {
    // The next wave comes 0.2 to 0.9 s from now.
    cloudTimer0_ = static_cast<float>(brisk::Random::integer(200, 900)) * 0.001f;
    spawnClouds(cloudLayer0_, cloudFrames_, cloudCount_, cloudColor_, initial, position(), 1.0f);
}

void LevelView::updateCloud1(bool initial) {
    cloudTimer1_ = static_cast<float>(brisk::Random::integer(100, 900)) * 0.001f;
    // The layer's own factor adds to the view's movement, hence 1 + kCloudFactor1.
    spawnClouds(cloudLayer1_, cloudFrames_, cloudCount_, cloudColor_, initial, position(), 1.0f + kCloudFactor1);
}

void LevelView::updateCloudStep0(float dt) {
    cloudTimer0_ -= dt;
    // A step starts at most one wave, however long dt is, because updateCloud0 sets the timer
    // afresh and drops what ran below zero.
    if (cloudTimer0_ < 0.0f) updateCloud0(false);
}

void LevelView::updateCloudStep1(float dt) {
    cloudTimer1_ -= dt;
    if (cloudTimer1_ < 0.0f) updateCloud1(false);
}

void LevelView::clearClouds() {
    unschedule(&LevelView::updateCloudStep0);
    unschedule(&LevelView::updateCloudStep1);
    if (cloudLayer0_ != nullptr) cloudLayer0_->removeAllChildren();
    if (cloudLayer1_ != nullptr) cloudLayer1_->removeAllChildren();
}

void LevelView::update(float dt) {
    // Advances the clock without stepping the physics world. GamePlayView::update replaces this
    // and does both, and must not call it as well, or time would pass twice in a frame.
    GamePlayTimer::updateTimer(dt);
}

void LevelView::drawEditorLines() {
    brisk::ShapeNode* lines = brisk::ShapeNode::create();
    if (lines == nullptr) return;
    const float far = 12700.0f;
    // Draws 255 lines each way, 100 points apart; the stronger blue and red axes through the
    // origin come after the loop.
    for (float v = -far; v <= far; v += 100.0f) {
        lines->drawSegment({-far, v}, {far, v}, 2.0f, {1.0f, 1.0f, 1.0f, 0.125f});
        lines->drawSegment({v, -far}, {v, far}, 2.0f, {1.0f, 1.0f, 1.0f, 0.125f});
    }
    lines->drawSegment({-far, 0.0f}, {far, 0.0f}, 2.0f, {0.0f, 0.0f, 1.0f, 0.5f});
    lines->drawSegment({0.0f, -far}, {0.0f, far}, 2.0f, {1.0f, 0.0f, 0.0f, 0.5f});
    addChild(lines, -1);
}

LevelView::CloudSprite* LevelView::CloudSprite::create(brisk::ImageFrame* frame, bool initial, bool scaled) {
    return brisk::createInitialised<CloudSprite>(frame, initial, scaled);
}

LevelView::CloudSprite::CloudSprite() {
    // Clouds share a direction and differ in speed, from standing still to maxSpeed: a roll of 500
    // on (-32, 0) gives (-16, 0) points per second.
    velocity_ = maxSpeed * (static_cast<float>(brisk::Random::integer(0, 1000)) * 0.001f);
}

bool LevelView::CloudSprite::init(brisk::ImageFrame* frame, bool initial, bool scaled) {
    if (frame == nullptr || !initWithFrame(frame)) return false;
    const float s = scaled ? 1.0f : 0.0f;
    velocity_ *= s;
    setFlippedX(brisk::Random::integer(0, 1) == 1);
    setFlippedY(brisk::Random::integer(0, 1) == 1);
    setScale(static_cast<float>(brisk::Random::integer(100, 250)) * 0.01f * s);
    scheduleUpdate();
    const float wait = static_cast<float>(brisk::Random::integer(1200, 3600)) * 0.001f;
    if (initial) {
        // Initial clouds are there at full opacity from the start, so a restarted level does not
        // open on an empty sky. They last 4.8 to 7.2 s: a wait of 1.2 to 3.6 s and then the fade.
        runAction(brisk::Sequence::create({brisk::Delay::create(wait), brisk::Tween::fadeTo(3.6f, 0),
                                           brisk::Instant::removeSelf()}));
    } else {
        // Later clouds start invisible and fade in, so they do not pop up in view; they last 6.6
        // to 9 s. Removing themselves at the end keeps the layer from filling up.
        setOpacity(0);
        runAction(brisk::Sequence::create({brisk::Tween::fadeTo(1.8f, 255), brisk::Delay::create(wait),
                                           brisk::Tween::fadeTo(3.6f, 0), brisk::Instant::removeSelf()}));
    }
    return true;
}

void LevelView::CloudSprite::update(float dt) {
    // Uses the dt it is handed, not GamePlayTimer::currentDT, so timeScale is not applied to the
    // drift here.
    setPosition(position() + velocity_ * dt);
}
