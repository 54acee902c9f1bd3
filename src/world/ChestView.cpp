/*
 * Turns a chest record into a moving sprite and handles its touch by the ball. `init` takes
 * position, path and id from the record, while the light is optional and comes from the shared
 * cache. On contact the chest is hidden and unlinked at once and the scene is asked for the
 * overlay; the node itself goes later, through a scheduled call.
 */
#include "world/ChestView.h"

#include "core/AudioEffect.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "level/ResourceChest.h"
#include "ui/LightSprite.h"
#include "world/ChestSceneLink.h"
#include "world/GamePlayCache.h"

ChestView* ChestView::create(ResourceChest* chest) { return brisk::createInitialised<ChestView>(chest); }

ChestView::ChestView() : MovingSensorView(kChest, kBodyRadius, /*keepsBodyAngle*/ false) {}

bool ChestView::init(ResourceChest* chest) {
    if (chest == nullptr) return false;
    // Without its picture the chest is an empty sprite: unseen, it still opens.
    brisk::ImageFrame* frame = brisk::FrameCatalog::shared().frame(kFrameName);
    if (frame == nullptr) {
        BRISK_LOG_WARN("ChestView: chest \"%s\" has no picture (%s); built unseen", chest->name.c_str(), kFrameName);
    }
    if (!(frame != nullptr ? initWithFrame(frame) : brisk::Sprite::init())) return false;
    setPosition(chest->position);
    setScale(0.25f);
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (cache->frameCheckPointLight) {
        if (LightSprite* light = LightSprite::create(cache->frameCheckPointLight.get())) {
            // Children are placed in the chest's own unscaled space, so half the content size is
            // its centre.
            light->setPosition(contentSize().width * 0.5f, contentSize().height * 0.5f);
            light->setScale(4.0f);  // the chest is drawn at a quarter: the light shows at its own size
            addChild(light, -1);
            // 120 degrees a second, repeated without end: a full turn takes three seconds.
            light->runAction(brisk::RepeatForever::create(brisk::Tween::rotateBy(1.0f, 120.0f)));
        }
    }
    startPath(chest->motionOn, chest->motions, chest->motionTimeFix);
    _chestId = chest->id;
    return true;
}

void ChestView::onBodyContack(PhysicsLinkValue* other) {
    if (other == nullptr || other->getValueType() != kBall) return;
    setVisible(false);
    unlinkBody();
    // Removal is left to the scheduler, because the code below still reads this node's position
    // and parent.
    schedule(&ChestView::boomDelay);
    if (AudioEffect* sound = AudioEffect::getEffectByName(kSound)) sound->playEffect();
    ChestSceneLink* scene = ChestSceneLink::running();
    if (scene == nullptr) {
        BRISK_LOG_WARN("ChestView: chest %d touched with no gameplay scene running; not opened", _chestId);
        return;
    }
    scene->pauseGameChest();
    // The parent's shift is added: a chest at (300, 2000) in a world at (-100, -1500) is seen at
    // (200, 500).
    const brisk::Vec2 seenAt = position() + (parent() != nullptr ? parent()->position() : brisk::Vec2());
    // A level never stays paused behind an overlay that is not there.
    if (!scene->openChestOverlay(_chestId, seenAt)) scene->resumeGameChest();
}

void ChestView::boomDelay(float) {
    unschedule(&ChestView::boomDelay);
    removeFromParent(true);
}
