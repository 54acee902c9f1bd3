/*
 * Builds a food from its record and plays out its collection. The contact handler hides and
 * unlinks the food, reports the item, then starts a burst in the world and a flying copy in the
 * collection node. Both effects are separate nodes, so they outlive the food, which a scheduled
 * call removes.
 */
#include "world/FoodView.h"

#include "Animate/FrameAnimation.h"
#include "core/AudioEffect.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "level/ResourceFood.h"
#include "world/GamePlayCache.h"
#include "world/LevelView.h"

FoodView* FoodView::create(ResourceFood* food) {
    if (food == nullptr) return nullptr;
    return brisk::createInitialised<FoodView>(food);
}

FoodView::FoodView() : MovingSensorView(kFood, kBodyRadius, /*keepsBodyAngle*/ false) {}

bool FoodView::init(ResourceFood* food) {
    if (food == nullptr) return false;
    // Every food shows the frame of the one shared animation, so all of them move in step.
    // Without it the food copies nothing: unseen, it is still collected.
    FrameAnimation* shared = GamePlayCache::getInstance()->foodAnimation();
    if (shared == nullptr) {
        BRISK_LOG_WARN("FoodView: food \"%s\" has no animation (game_food_0); built unseen", food->name.c_str());
    }
    if (!CopySprite::init(shared)) return false;
    setPosition(food->position);
    startPath(food->motionOn, food->motions, food->motionTimeFix);
    return true;
}

void FoodView::onBodyContack(PhysicsLinkValue* other) {
    if (other == nullptr || other->getValueType() != kBall) return;
    GamePlayCache* cache = GamePlayCache::getInstance();
    setVisible(false);
    unlinkBody();
    LevelView::eventsOf(this).onCollection(1);
    brisk::Node* world = parent();
    // The burst hangs on the food's parent, not on the hidden food, and can therefore use the
    // food's position unchanged.
    if (world != nullptr && cache->animFoodDie) {
        if (FrameAnimation* burst = FrameAnimation::create(cache->animFoodDie.get())) {
            burst->setPosition(position());
            world->addChild(burst, 5);
            burst->playAnimationOnce(0.0f);
        }
    }
    schedule(&FoodView::boomDelay);
    if (cache->soundCollect) cache->soundCollect->playEffect();
    // The flight needs both a target node and a picture to copy; without either, the item still
    // counts.
    if (cache->collectionNode != nullptr && cache->foodAnimation() != nullptr) {
        if (CopySprite* flying = CopySprite::create(cache->foodAnimation())) {
            const brisk::Vec2 from = position() + (world != nullptr ? world->position() : brisk::Vec2());
            flying->setPosition(from);
            cache->collectionNode->addChild(flying, 1);
            // The time grows with the distance, so near and far foods fly at the same average
            // speed: 800 points take half a second.
            const float seconds = (cache->collectionPoint - from).length() * kFlySecondsPerPoint;
            flying->runAction(brisk::Sequence::create(
                {brisk::Ease::sineIn(brisk::Tween::moveTo(seconds, cache->collectionPoint)),
                 brisk::Instant::removeSelf()}));
        }
    }
}

void FoodView::boomDelay(float) {
    // Unscheduled before the removal, so this runs once.
    unschedule(&FoodView::boomDelay);
    removeFromParent(true);
}
