#pragma once

#include <vector>

class FrameResource;
namespace brisk {
class ImageFrame;
}  // namespace brisk

// The selected ball skin's entries that a level plays, pointed at a skin by InfoBallSkin::loadSkinCache
// (owned by the kit's animation cache and the engine's frame catalog). The gameplay world's preload
// cache holds them (GamePlayCache derives from this). The game data sits below the world, so the cache
// enters its way to them here when the library is loaded; `held()` then gives the cache of the moment.
struct BallSkinEntries {
    using Holder = BallSkinEntries* (*)();

    // The entries of the holder, made on first use; null while no holder has entered.
    static BallSkinEntries* held();
    static void enterHolder(Holder holder);

    FrameResource* skinFly = nullptr;     // played in a loop while the ball flies
    FrameResource* skinFinish = nullptr;  // played when the ball reaches the goal
    FrameResource* skinBoom = nullptr;    // played when the ball dies
    // The death burst's frames in order; a frame the catalog does not hold is null at its place.
    std::vector<brisk::ImageFrame*> skinBoomFrames;
};
