/*
 * Sizes a new scene from the stage's visible size once, in init, so the resolution should be set
 * beforehand.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Stage.h"

namespace brisk {

Scene* Scene::create() { return createInitialised<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setContentSize(Stage::shared().visibleSize());
    return true;
}

}  // namespace brisk
