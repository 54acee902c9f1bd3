#pragma once

namespace brisk {
class Scene;
}

// The first scene the runner shows: the game's title scene once the game flow is built, until then a
// small demonstration scene. Autoreleased; null when it cannot be built.
brisk::Scene* createStartScene();
