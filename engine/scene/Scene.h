#pragma once

#include "engine/scene/Node.h"

namespace brisk {

// The root of a tree that the stage runs: a node covering the visible size (the design size, or with
// the fixed-width policy the design width by the visible height), centred anchor, placed by its
// lower-left corner at the origin.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    Scene() = default;
};

}  // namespace brisk
