#pragma once

#include <vector>

#include "core/ServiceInstance.h"

class FrameResource;

namespace brisk {
class ImageFrame;
}

// The process-wide store of what the gameplay views share. For now it holds the selected ball skin's
// entries, which InfoBallSkin::loadSkinCache fills and the ball view reads; the cache does not retain
// them (the frame animations belong to the kit's animation cache, the frames to the engine's catalog).
class GamePlayCache {
public:
    // Created on first use; lives to the end of the process or destroyInstance.
    static GamePlayCache* getInstance();
    static void destroyInstance();

    GamePlayCache(const GamePlayCache&) = delete;
    GamePlayCache& operator=(const GamePlayCache&) = delete;

    FrameResource* skinFly = nullptr;     // played in a loop while the ball flies
    FrameResource* skinFinish = nullptr;  // played when the ball reaches the goal
    FrameResource* skinBoom = nullptr;    // played when the ball dies
    // The death burst's frames in order; a frame the catalog does not hold is null at its place.
    std::vector<brisk::ImageFrame*> skinBoomFrames;

private:
    GamePlayCache() = default;
    static ServiceInstance<GamePlayCache, AtExit::Destroy> _instance;
};
