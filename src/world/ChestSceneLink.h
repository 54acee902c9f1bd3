#pragma once

#include "engine/math/Vec2.h"

// What a chest asks of the running gameplay scene: pause the level for the chest and open the chest
// overlay. The gameplay scene is the link and enters itself as `live` for its life (LiveInstance), so
// the world knows the scene only through this seam. `running()` answers the live link, or null when no
// gameplay scene runs, in which case a touched chest only disappears.
class ChestSceneLink {
public:
    virtual ~ChestSceneLink() = default;

    static ChestSceneLink* live;
    static ChestSceneLink* running();
    // Tests stand in a scene (null: back to the real one).
    static void setRunningForTesting(ChestSceneLink* link);

    // Pauses music, world, camera and the scene's timer and blocks touches.
    virtual void pauseGameChest() = 0;
    // Opens the overlay for the chest `chestId`, its picture starting at `point` of the overlay's space.
    // False when no overlay could be shown: the caller then resumes play.
    virtual bool openChestOverlay(int chestId, const brisk::Vec2& point) = 0;
    virtual void resumeGameChest() = 0;
};
