#pragma once

#include <array>
#include <map>
#include <vector>

#include "core/ServiceInstance.h"
#include "data/BallSkinEntries.h"
#include "engine/base/Counted.h"
#include "engine/math/Vec2.h"
#include "world/BucketKinds.h"

class AudioEffect;
class FrameAnimation;
class FrameResource;
class InfoLevel;

namespace brisk {
class ImageFrame;
class Node;
class Texture;
class TextureRequest;
}  // namespace brisk

// The process-wide store of what the gameplay views share: the frames, frame animations and sounds
// looked up once before play (`preload`), the shared looping animations that monster and food sprites
// copy their pictures from, the wind frames of the current level, the target of collected food, the
// continue flag of the result page. What the views report goes to their level world's listener
// (GamePlayEvents), not through here.
//
// Slots the package does not fill stay null: every user checks. The cache holds its own reference to
// each frame, animation resource, sound and texture it keeps, so clearing the engine's caches never
// leaves a slot dangling. The selected skin's entries come from BallSkinEntries. GL thread.
class GamePlayCache : public BallSkinEntries {
public:
    static constexpr int kRotationSteps = 16;
    static constexpr int kTimerDigits = 10;
    static constexpr int kWindFrames = 8;

    template <typename T>
    using Slot = brisk::Retained<T>;
    using FrameSlot = Slot<brisk::ImageFrame>;
    using AnimSlot = Slot<FrameResource>;
    using SoundSlot = Slot<AudioEffect>;

    // Created on first use; lives to the end of the process or destroyInstance.
    static GamePlayCache* getInstance();
    static void destroyInstance();

    GamePlayCache(const GamePlayCache&) = delete;
    GamePlayCache& operator=(const GamePlayCache&) = delete;

    // Loads the gameplay atlases, then takes every frame, animation and sound below by name. Calling it
    // again looks the same names up again.
    void preload();
    // Asks ahead, while the screen fades towards a level, for what `preload` and the level's preparation
    // read: the pictures of the gameplay sheets, of the preloaded animations and of the selected skin's
    // and the water normal map (decoded on the worker threads, held until the next `preload` has taken
    // them), the sheets' frame lists (FrameListsAhead) and, for a level, its document
    // (ResourceUnit::loadJsonAhead) and then its scene sheet (LevelView::scenePathOf). Drops what an
    // earlier call asked for.
    void preloadAhead(const InfoLevel* level);
    // The level's view has loaded its scene sheet: drops the scene sheet's request and the frame lists
    // read ahead for the start.
    void levelBuilt();
    // Fills the wind frames with "wind/<style>/<n>.png" from the frame catalog.
    void loadWindRes(int style);
    // The one looping animation of the resource, made in the holder node on first request; null without
    // a holder or when no animation can be made of the resource.
    FrameAnimation* createAnimationCopy(FrameResource* resource);
    // Drops every shared animation, makes `holder` (hidden, emptied) the new holder and makes the shared
    // food animation in it. The holder and the copies are retained here until the next call, so a copy
    // never outlives its holder and no pointer into a gone scene remains.
    void clearAnimationCopy(brisk::Node* holder);
    void release() {}
    // Every asset slot back to null (the skin slots included) and the shared animations dropped.
    void clearAssets();

    // Collected food flies as a copy into this node, to this point.
    brisk::Node* collectionNode = nullptr;
    brisk::Vec2 collectionPoint;

    static bool continueNextLevel;

    FrameAnimation* foodAnimation() const { return foodAnimation_.get(); }
    brisk::Node* animationHolder() const { return holder_.get(); }
    std::size_t animationCopyCount() const { return copies_.size(); }

    Slot<brisk::Texture> deathBoomTexture;  // atlas "Texture/BallDeadBoom"

    std::array<std::array<FrameSlot, kRotationSteps>, BucketKinds::kFrameSets> bucketFrames;  // "bucket/<set>/<step>.png"
    std::array<FrameSlot, BucketKinds::kFrameSets> bucketFlagFrames;                             // "bucket/flag/<set>.png"
    std::array<FrameSlot, kRotationSteps> bucketGoldFrames;                               // all "bucket/gold.png"
    std::array<FrameSlot, kRotationSteps> bucketLightFrames;                              // "bucket/light/<n>.png"
    std::array<FrameSlot, kTimerDigits> bucketTimerFrames;                                // "bucket/timer/<d>.png"
    std::array<FrameSlot, kWindFrames> windFrames;                                        // "wind/<style>/<n>.png"

    FrameSlot frameShield;          // "shield/shield.png"
    FrameSlot frameCheckPoint;      // "checkpoint/main.png"
    FrameSlot frameCheckPointLight; // "checkpoint/light.png"
    FrameSlot frameSkillShield;     // "skill/view/shield.png"

    AnimSlot animBucketBoom;      // "bucket_boom"
    AnimSlot animShieldAppear;    // "player_shield_appear"
    AnimSlot animShieldBreak;     // "player_shield_break"
    AnimSlot animBucketCatch;     // "player_bucket_catch"
    AnimSlot animBucketShoot;     // "player_bucket_shoot"
    AnimSlot animBucketRocket;    // "player_bucket_rocket"
    AnimSlot animCheckPointFade;  // "checkpoint_fade"
    AnimSlot animFood;            // "game_food_0"
    AnimSlot animFoodDie;         // "game_food_die"
    AnimSlot animClearPrepare;    // "clear_prepare"
    AnimSlot animClearShoot;      // "clear_shoot"
    AnimSlot animClearSpeed;      // "clear_speed"
    AnimSlot animClearTail;       // "clear_tail"

    SoundSlot soundBucketEnter;   // "bucket_enter"
    SoundSlot soundBucketShoot;   // "bucket_shoot"
    SoundSlot soundBucketBoom;    // "bucket_boom"
    SoundSlot soundBucketRotate;  // "bucket_rotate"
    SoundSlot soundShieldOn;      // "shield_on"
    SoundSlot soundShieldBreak;   // "shield_break"
    SoundSlot soundPlayerDie;     // "player_die"
    SoundSlot soundGoldPrepare;   // "gold_prepare"
    SoundSlot soundGoldShoot;     // "gold_shoot"
    SoundSlot soundCheckPoint;    // "checkpoint"
    SoundSlot soundCollect;       // "collect"
    SoundSlot soundNewRecord;     // "new_record"

    // Plays a sound slot when it is filled.
    static void play(const SoundSlot& sound);

private:
    GamePlayCache() = default;
    // Left to the process end: the frames, textures and sounds it holds belong to engine caches that may
    // already be gone while static objects are destroyed.
    static ServiceInstance<GamePlayCache> _instance;

    void dropAhead();

    std::vector<Slot<brisk::TextureRequest>> ahead_;
    Slot<brisk::TextureRequest> sceneAhead_;
    std::map<FrameResource*, Slot<FrameAnimation>> copies_;
    Slot<brisk::Node> holder_;
    Slot<FrameAnimation> foodAnimation_;
};
