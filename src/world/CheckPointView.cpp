/*
 * Builds a checkpoint from its level record and reacts when the ball touches it. The contact moves
 * the level's restart point, reports the checkpoint's progress, leaves a fade animation in the
 * parent and plays a sound. The node itself goes later, through the scheduled boomDelay.
 */
#include "world/CheckPointView.h"

#include "Animate/FrameAnimation.h"
#include "core/AudioEffect.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "level/ResourceCheckPoint.h"
#include "ui/LightSprite.h"
#include "world/GamePlayCache.h"
#include "world/LevelView.h"

CheckPointView* CheckPointView::create(ResourceCheckPoint* checkPoint) {
    if (checkPoint == nullptr) return nullptr;
    return brisk::createInitialised<CheckPointView>(checkPoint);
}

CheckPointView::CheckPointView() : SensorView(kCheckPoint, kBodyRadius, /*keepsBodyAngle*/ true) {}

bool CheckPointView::init(ResourceCheckPoint* checkPoint) {
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (checkPoint == nullptr) return false;
    // Without its picture the checkpoint is an empty sprite: unseen, it still moves the restart point.
    if (!cache->frameCheckPoint) {
        BRISK_LOG_WARN("CheckPointView: checkpoint \"%s\" has no picture (checkpoint/main.png); built unseen",
                       checkPoint->name.c_str());
    }
    if (!ShiningSprite::init(cache->frameCheckPoint.get())) return false;
    _checkPointId = checkPoint->progress;
    if (cache->frameCheckPointLight) {
        if (LightSprite* light = LightSprite::create(cache->frameCheckPointLight.get())) {
            light->setPosition(contentSize().width * 0.5f, contentSize().height * 0.5f);
            addChild(light, -1);
            // 120 degrees a second, so a full turn takes 3 s.
            light->runAction(brisk::RepeatForever::create(brisk::Tween::rotateBy(1.0f, 120.0f)));
        }
    }
    startShining(6.0f);
    // The record's position serves both as the place of the sensor and as the restart point handed
    // to the level on contact.
    _restartPoint = checkPoint->position;
    setPosition(_restartPoint);
    return true;
}

void CheckPointView::onBodyContack(PhysicsLinkValue* other) {
    // Contacts with anything but the ball leave the checkpoint in place.
    if (other == nullptr || other->getValueType() != kBall) return;
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (LevelView::instance != nullptr) LevelView::instance->updateCheckPoint(_restartPoint);
    LevelView::eventsOf(this).onCheckPoint(_checkPointId);
    if (parent() != nullptr && cache->animCheckPointFade) {
        if (FrameAnimation* fade = FrameAnimation::create(cache->animCheckPointFade.get())) {
            fade->setPosition(position());
            // Added to the parent and not to this node, which is about to be removed and would
            // take the animation with it.
            parent()->addChild(fade, 5);
            fade->playAnimationOnce(0.0f);
        }
    }
    // Removed after the physics step: the body cannot go while the world reports contacts.
    schedule(&CheckPointView::boomDelay);
    if (cache->soundCheckPoint) cache->soundCheckPoint->playEffect();
}

void CheckPointView::boomDelay(float) {
    // Makes the callback run once. It comes before the removal, which may free this node, so
    // nothing may touch members after that.
    unschedule(&CheckPointView::boomDelay);
    removeFromParent(true);
}
