#pragma once

namespace brisk {
class Scene;
}

// A small demonstration scene: the physics sample level stepped and drawn as plain shapes under a
// title. The application opens it until the title scene exists. Autoreleased; null when it cannot be built.
brisk::Scene* createDemoScene();
