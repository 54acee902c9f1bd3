/*
 * Fills and empties the shared slots that gameplay views read, and keeps one running animation per
 * resource for sprites to copy. A level start passes through it in steps: `preloadAhead` requests
 * pictures and documents early, `preload` loads the sheets and looks every name up, and
 * `levelBuilt` drops what was read ahead for the scene sheet. The shared animations follow their
 * own cycle, since `clearAnimationCopy` sets the holder node that `createAnimationCopy` needs.
 * `clearAssets` undoes all of it.
 */
#include "world/GamePlayCache.h"

#include <string>

#include "Animate/FrameAnimation.h"
#include "Animate/FrameResource.h"
#include "core/AudioEffect.h"
#include "core/FrameListsAhead.h"
#include "core/GLProgramStateFree.h"
#include "core/GameIOTools.h"
#include "data/BallSkinPool.h"
#include "data/InfoBallSkin.h"
#include "data/InfoLevel.h"
#include "data/UserPropertyData.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRequest.h"
#include "engine/scene/Node.h"
#include "level/ResourceLevel.h"
#include "level/ResourceUnit.h"
#include "world/GamePlayView.h"
#include "world/LevelView.h"

bool GamePlayCache::continueNextLevel = false;

namespace {

// The gameplay sheets, loaded first in this order; the death-burst sheet comes last.
constexpr const char* kSheets[] = {"Texture/GamePlay-0", "Texture/GamePlay-1", "Texture/GamePlay-2", "Texture/GamePlay-3",
                                   "Texture/GamePlay-4", "Texture/GamePlay-5", "Texture/GamePlay-6", "Texture/GamePlay-7",
                                   "Texture/GameUI-0",   "Texture/GameUI-1"};
constexpr const char* kDeathBoomSheet = "Texture/BallDeadBoom";

// Ties a resource name to the slot it fills through a member pointer, so one loop can serve a
// whole table. An entry added to a table is picked up by both `preload` and `preloadAhead`, but
// `clearAssets` lists its slots by hand and needs the new one too.
struct AnimationName {
    const char* name;
    GamePlayCache::AnimSlot GamePlayCache::*slot;
};
// The animations taken before the checkpoint frames, and those taken after the skin.
constexpr AnimationName kBucketAnimations[] = {{"bucket_boom", &GamePlayCache::animBucketBoom},
                                               {"player_bucket_catch", &GamePlayCache::animBucketCatch},
                                               {"player_bucket_shoot", &GamePlayCache::animBucketShoot},
                                               {"player_bucket_rocket", &GamePlayCache::animBucketRocket}};
constexpr AnimationName kPlayAnimations[] = {{"player_shield_appear", &GamePlayCache::animShieldAppear},
                                             {"player_shield_break", &GamePlayCache::animShieldBreak},
                                             {"game_food_die", &GamePlayCache::animFoodDie},
                                             {"game_food_0", &GamePlayCache::animFood},
                                             {"checkpoint_fade", &GamePlayCache::animCheckPointFade},
                                             {"clear_prepare", &GamePlayCache::animClearPrepare},
                                             {"clear_shoot", &GamePlayCache::animClearShoot},
                                             {"clear_speed", &GamePlayCache::animClearSpeed},
                                             {"clear_tail", &GamePlayCache::animClearTail}};

// The slot takes its own reference; a name the catalog does not know leaves it null.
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
// Runs during static initialisation: the comma expression calls `enterHolder` for its effect and
// yields true just to have a value to store. The function is handed over, not an instance.
[[maybe_unused]] const bool g_skinEntriesEntered = (BallSkinEntries::enterHolder(&skinEntriesOfTheCache), true);

}  // namespace

ServiceInstance<GamePlayCache> GamePlayCache::_instance;

GamePlayCache* GamePlayCache::getInstance() {
    // The constructor is private; the lambda may call it because it is written inside a member
    // function.
    return _instance.get([] { return new GamePlayCache(); });
}

void GamePlayCache::destroyInstance() { _instance.destroy(); }

void GamePlayCache::preload() {
    GameIOTools* io = GameIOTools::getInstance();
    // The sheets come before every lookup below, because the frames are found by name in the
    // catalog.
    for (const char* sheet : kSheets) io->loadFrameRes(sheet);
    // The one sheet whose texture the cache holds itself; the results of the loop above are not
    // kept.
    deathBoomTexture.reset(io->loadFrameRes(kDeathBoomSheet));

    for (int n = 0; n < kRotationSteps; ++n) bucketLightFrames[n] = frameNamed("bucket/light/" + std::to_string(n) + ".png");
    for (int set = 0; set < BucketKinds::kFrameSets; ++set) {
        const std::string prefix = "bucket/" + std::to_string(set) + "/";
        bucketFlagFrames[set] = frameNamed("bucket/flag/" + std::to_string(set) + ".png");
        for (int step = 0; step < kRotationSteps; ++step) bucketFrames[set][step] = frameNamed(prefix + std::to_string(step) + ".png");
    }
    for (int d = 0; d < kTimerDigits; ++d) bucketTimerFrames[d] = frameNamed("bucket/timer/" + std::to_string(d) + ".png");
    // One lookup serves all sixteen steps, so the gold bucket can be indexed by rotation step like
    // the other buckets although its picture is the same.
    const FrameSlot gold = frameNamed("bucket/gold.png");
    for (FrameSlot& slot : bucketGoldFrames) slot = gold;

    for (const AnimationName& animation : kBucketAnimations) this->*animation.slot = animationNamed(animation.name);

    frameCheckPoint = frameNamed("checkpoint/main.png");
    frameCheckPointLight = frameNamed("checkpoint/light.png");

    // With no record for the selected skin, the skin entries keep whatever they held before.
    if (InfoBallSkin* skin = BallSkinPool::getInstance()->findRecord(UserPropertyData::getInstance()->selectedSkin)) {
        skin->loadSkinCache();
    }

    frameShield = frameNamed("shield/shield.png");
    for (const AnimationName& animation : kPlayAnimations) this->*animation.slot = animationNamed(animation.name);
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
    // Whatever was asked for ahead is in the store now, held by the frames and animations above.
    ahead_.clear();
}

void GamePlayCache::preloadAhead(const InfoLevel* level) {
    // Requests of an earlier call go first, so repeated calls do not pile up pictures for levels
    // that were not entered.
    dropAhead();
    // The document first: the workers take jobs in order, and the scene sheet waits for it.
    if (level != nullptr) ResourceUnit::loadJsonAhead(ResourceLevel::resourceType, level->name);
    GameIOTools* io = GameIOTools::getInstance();
    // A null request means there is nothing to hold, so it is not stored.
    const auto keep = [this](Slot<brisk::TextureRequest> request) {
        if (request) ahead_.push_back(std::move(request));
    };
    for (const char* sheet : kSheets) keep(io->requestFrameRes(sheet));
    keep(io->requestFrameRes(kDeathBoomSheet));
    for (const AnimationName& animation : kBucketAnimations) FrameResource::requestPictures(animation.name, ahead_);
    // Only the pictures of the skin's three animations are requested here; the skin entries
    // themselves change in `preload`.
    if (const InfoBallSkin* skin = BallSkinPool::getInstance()->findRecord(UserPropertyData::getInstance()->selectedSkin)) {
        for (const std::string& name : {skin->getAnimNameFly(), skin->getAnimNameFinish(), skin->getAnimNameBoom()})
            FrameResource::requestPictures(name, ahead_);
    }
    for (const AnimationName& animation : kPlayAnimations) FrameResource::requestPictures(animation.name, ahead_);
    // The camera node's effects bind it as the gameplay scene is set up.
    keep(GLProgramStateFree::requestWaterNormalMap());
    if (level == nullptr) return;
    // The scene sheet is named in the level document: it is asked for at the frame queue's next run,
    // which waits for the document if the workers are still on it, so it is asked for in the same frame
    // in every run. A start that took the document already (or another level's read) leaves nothing.
    brisk::FrameQueue::shared().post([name = level->name] {
        // The job owns a copy of the name and fetches the cache when it runs, so it depends
        // neither on the level record nor on a kept `this`. Without a document nothing is
        // requested.
        if (const rapidjson::Document* document = ResourceUnit::jsonAhead(ResourceLevel::resourceType, name)) {
            const std::string sheet = LevelView::scenePathOf(ResourceLevel::sceneOf(*document));
            getInstance()->sceneAhead_ = GameIOTools::getInstance()->requestFrameRes(sheet);
            GamePlayView::prepareGuideGlyphs(ResourceLevel::guideTextsOf(*document));
        }
    });
}

void GamePlayCache::levelBuilt() {
    // The scene sheet was the last sheet of the start: its frame lists read ahead are done with.
    sceneAhead_.reset();
    FrameListsAhead::dropAll();
}

void GamePlayCache::dropAhead() {
    ahead_.clear();
    // What `levelBuilt` lets go of is the rest of what was read ahead, so it is reused here.
    levelBuilt();
}

void GamePlayCache::loadWindRes(int style) {
    const std::string prefix = "wind/" + std::to_string(style) + "/";
    bool anyFrame = false;
    for (int n = 0; n < kWindFrames; ++n) {
        // Each slot is overwritten even when the lookup fails, so no frame of the previous style
        // stays behind. Style 1 reads "wind/1/0.png" to "wind/1/7.png".
        windFrames[n] = frameNamed(prefix + std::to_string(n) + ".png");
        anyFrame = anyFrame || windFrames[n];
    }
    // Warns only when all eight frames are missing; a partly filled style passes without a
    // message.
    if (!anyFrame) BRISK_LOG_WARN("GamePlayCache: wind skin %d has no frames (%s0.png ...); winds show nothing", style, prefix.c_str());
}

FrameAnimation* GamePlayCache::createAnimationCopy(FrameResource* resource) {
    if (!holder_ || resource == nullptr) return nullptr;
    auto found = copies_.find(resource);
    // A second request for the same resource returns the running animation, which keeps all its
    // copies in step. The pointer is borrowed: the cache drops its reference at the next
    // `clearAnimationCopy`.
    if (found != copies_.end()) return found->second.get();
    FrameAnimation* animation = FrameAnimation::create(resource);
    // A failure is not remembered, so a later request tries again.
    if (animation == nullptr) return nullptr;
    animation->playAnimationLoop(0.0f);
    holder_->addChild(animation);
    copies_[resource] = Slot<FrameAnimation>(animation);
    return animation;
}

void GamePlayCache::clearAnimationCopy(brisk::Node* holder) {
    copies_.clear();
    // This is a second reference to an animation in `copies_`, so both must go for it to be
    // released.
    foodAnimation_.reset();
    // The old holder is kept until the end of the method, so passing the current holder again
    // cannot free it halfway.
    brisk::Retained<brisk::Node> previous = std::move(holder_);
    holder_.reset(holder);
    if (holder != nullptr) {
        holder->setVisible(false);
        // A holder used before may still contain old animations; emptying it leaves only those
        // made from here on.
        holder->removeAllChildren();
    }
    // Null when there is no holder or `animFood` is not filled yet. `preload` therefore has to run
    // before this method; otherwise foods have no picture to copy until the next call.
    foodAnimation_.reset(createAnimationCopy(animFood.get()));
}

void GamePlayCache::clearAssets() {
    dropAhead();
    // The running animations go before the resources they were made from. A null holder also makes
    // `createAnimationCopy` return null until a new one is set.
    clearAnimationCopy(nullptr);
    deathBoomTexture.reset();
    for (auto& row : bucketFrames) for (FrameSlot& slot : row) slot.reset();
    for (auto* list : {&bucketFlagFrames}) for (FrameSlot& slot : *list) slot.reset();
    for (auto* list : {&bucketGoldFrames, &bucketLightFrames}) for (FrameSlot& slot : *list) slot.reset();
    for (FrameSlot& slot : bucketTimerFrames) slot.reset();
    // `preload` does not refill these; after a clear, winds need `loadWindRes` again.
    for (FrameSlot& slot : windFrames) slot.reset();
    // These entries belong to the `BallSkinEntries` base and are filled through the skin record,
    // not by the lookups in `preload`.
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

// Callers can pass a slot without checking it: an unfilled one is silent.
void GamePlayCache::play(const SoundSlot& sound) {
    if (sound) sound->playEffect();
}
