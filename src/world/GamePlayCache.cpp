#include "world/GamePlayCache.h"

#include <string>

#include "Animate/FrameAnimation.h"
#include "Animate/FrameResource.h"
#include "core/AudioEffect.h"
#include "core/GameIOTools.h"
#include "data/BallSkinPool.h"
#include "data/InfoBallSkin.h"
#include "data/UserPropertyData.h"
#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

bool GamePlayCache::continueNextLevel = false;

namespace {

GamePlayCache::FrameSlot frameNamed(const std::string& name) {
    return GamePlayCache::FrameSlot(brisk::FrameCatalog::shared().frame(name));
}

GamePlayCache::AnimSlot animationNamed(const std::string& name) {
    return GamePlayCache::AnimSlot(FrameResource::getAnimationByName(name));
}

GamePlayCache::SoundSlot soundNamed(const std::string& name) {
    return GamePlayCache::SoundSlot(AudioEffect::getEffectByName(name));
}

// The skin records point the cache's skin entries at their skin (InfoBallSkin::loadSkinCache).
BallSkinEntries* skinEntriesOfTheCache() { return GamePlayCache::getInstance(); }
[[maybe_unused]] const bool g_skinEntriesEntered = (BallSkinEntries::enterHolder(&skinEntriesOfTheCache), true);

}  // namespace

ServiceInstance<GamePlayCache> GamePlayCache::_instance;

GamePlayCache* GamePlayCache::getInstance() {
    return _instance.get([] { return new GamePlayCache(); });
}

void GamePlayCache::destroyInstance() { _instance.destroy(); }

void GamePlayCache::preload() {
    GameIOTools* io = GameIOTools::getInstance();
    for (int i = 0; i < 8; ++i) io->loadFrameRes("Texture/GamePlay-" + std::to_string(i));
    io->loadFrameRes("Texture/GameUI-0");
    io->loadFrameRes("Texture/GameUI-1");
    deathBoomTexture.reset(io->loadFrameRes("Texture/BallDeadBoom"));

    for (int n = 0; n < kRotationSteps; ++n) bucketLightFrames[n] = frameNamed("bucket/light/" + std::to_string(n) + ".png");
    for (int set = 0; set < BucketKinds::kFrameSets; ++set) {
        const std::string prefix = "bucket/" + std::to_string(set) + "/";
        bucketFlagFrames[set] = frameNamed("bucket/flag/" + std::to_string(set) + ".png");
        for (int step = 0; step < kRotationSteps; ++step) bucketFrames[set][step] = frameNamed(prefix + std::to_string(step) + ".png");
    }
    for (int d = 0; d < kTimerDigits; ++d) bucketTimerFrames[d] = frameNamed("bucket/timer/" + std::to_string(d) + ".png");
    const FrameSlot gold = frameNamed("bucket/gold.png");
    for (FrameSlot& slot : bucketGoldFrames) slot = gold;

    animBucketBoom = animationNamed("bucket_boom");
    animBucketCatch = animationNamed("player_bucket_catch");
    animBucketShoot = animationNamed("player_bucket_shoot");
    animBucketRocket = animationNamed("player_bucket_rocket");

    frameCheckPoint = frameNamed("checkpoint/main.png");
    frameCheckPointLight = frameNamed("checkpoint/light.png");

    if (InfoBallSkin* skin = BallSkinPool::getInstance()->findRecord(UserPropertyData::getInstance()->selectedSkin)) {
        skin->loadSkinCache();
    }

    frameShield = frameNamed("shield/shield.png");
    animShieldAppear = animationNamed("player_shield_appear");
    animShieldBreak = animationNamed("player_shield_break");
    animFoodDie = animationNamed("game_food_die");
    animFood = animationNamed("game_food_0");
    animCheckPointFade = animationNamed("checkpoint_fade");
    animClearPrepare = animationNamed("clear_prepare");
    animClearShoot = animationNamed("clear_shoot");
    animClearSpeed = animationNamed("clear_speed");
    animClearTail = animationNamed("clear_tail");
    frameSkillShield = frameNamed("skill/view/shield.png");

    soundBucketEnter = soundNamed("bucket_enter");
    soundBucketShoot = soundNamed("bucket_shoot");
    soundBucketBoom = soundNamed("bucket_boom");
    soundBucketRotate = soundNamed("bucket_rotate");
    soundShieldOn = soundNamed("shield_on");
    soundShieldBreak = soundNamed("shield_break");
    soundPlayerDie = soundNamed("player_die");
    soundGoldPrepare = soundNamed("gold_prepare");
    soundGoldShoot = soundNamed("gold_shoot");
    soundCheckPoint = soundNamed("checkpoint");
    soundCollect = soundNamed("collect");
    soundNewRecord = soundNamed("new_record");
}

void GamePlayCache::loadWindRes(int style) {
    const std::string prefix = "wind/" + std::to_string(style) + "/";
    bool anyFrame = false;
    for (int n = 0; n < kWindFrames; ++n) {
        windFrames[n] = frameNamed(prefix + std::to_string(n) + ".png");
        anyFrame = anyFrame || windFrames[n];
    }
    if (!anyFrame) BRISK_LOG_WARN("GamePlayCache: wind skin %d has no frames (%s0.png ...); winds show nothing", style, prefix.c_str());
}

FrameAnimation* GamePlayCache::createAnimationCopy(FrameResource* resource) {
    if (!holder_ || resource == nullptr) return nullptr;
    auto found = copies_.find(resource);
    if (found != copies_.end()) return found->second.get();
    FrameAnimation* animation = FrameAnimation::create(resource);
    if (animation == nullptr) return nullptr;
    animation->playAnimationLoop(0.0f);
    holder_->addChild(animation);
    copies_[resource] = Slot<FrameAnimation>(animation);
    return animation;
}

void GamePlayCache::clearAnimationCopy(brisk::Node* holder) {
    copies_.clear();
    foodAnimation_.reset();
    brisk::Retained<brisk::Node> previous = std::move(holder_);
    holder_.reset(holder);
    if (holder != nullptr) {
        holder->setVisible(false);
        holder->removeAllChildren();
    }
    foodAnimation_.reset(createAnimationCopy(animFood.get()));
}

void GamePlayCache::clearAssets() {
    clearAnimationCopy(nullptr);
    deathBoomTexture.reset();
    for (auto& row : bucketFrames) for (FrameSlot& slot : row) slot.reset();
    for (auto* list : {&bucketFlagFrames}) for (FrameSlot& slot : *list) slot.reset();
    for (auto* list : {&bucketGoldFrames, &bucketLightFrames}) for (FrameSlot& slot : *list) slot.reset();
    for (FrameSlot& slot : bucketTimerFrames) slot.reset();
    for (FrameSlot& slot : windFrames) slot.reset();
    skinFly = skinFinish = skinBoom = nullptr;
    skinBoomFrames.clear();
    for (FrameSlot* slot : {&frameShield, &frameCheckPoint, &frameCheckPointLight, &frameSkillShield}) slot->reset();
    for (AnimSlot* slot : {&animBucketBoom, &animShieldAppear, &animShieldBreak, &animBucketCatch, &animBucketShoot,
                           &animBucketRocket, &animCheckPointFade, &animFood, &animFoodDie, &animClearPrepare,
                           &animClearShoot, &animClearSpeed, &animClearTail}) {
        slot->reset();
    }
    for (SoundSlot* slot : {&soundBucketEnter, &soundBucketShoot, &soundBucketBoom, &soundBucketRotate, &soundShieldOn,
                            &soundShieldBreak, &soundPlayerDie, &soundGoldPrepare, &soundGoldShoot, &soundCheckPoint,
                            &soundCollect, &soundNewRecord}) {
        slot->reset();
    }
}

void GamePlayCache::play(const SoundSlot& sound) {
    if (sound) sound->playEffect();
}
