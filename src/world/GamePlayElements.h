#pragma once

#include "engine/math/Color.h"

class GamePlayView;
class PhysicsLinkValue;
class ResourceLevel;
class ResourceSkill;

namespace brisk {
class Node;
}

// The one place where the gameplay view meets the level's element kinds beyond buckets and the ball:
// monsters, foods, chests, winds, checkpoints and skills are built here, and the wind zones' shared
// state is reached from here. A kind whose view is not built yet is skipped with one log line per level.
class GamePlayElements {
public:
    // Adds the views of the level's monsters, foods, unopened chests, winds and checkpoints to `view`.
    // These are built once per gameplay view; a restart keeps them as they are.
    static void addLevelElements(GamePlayView* view, ResourceLevel* level);
    // Declares the bounds of a level element's subtree (see brisk::Node::setSubtreeBounds), so that a
    // frame skips the elements far from the camera whole: what the element's subtree draws now, its
    // content rectangle and a reach around its origin wide enough for the pictures its animations,
    // lights and effects add later. Every element the view holds gets them when it is added.
    static void declareSubtreeBounds(brisk::Node* element);
    // One skill view for the record, or null (not added anywhere).
    static brisk::Node* createSkill(ResourceSkill* skill);
    // The type of the skill a link belongs to; -1 when the link is not a skill's.
    static int skillTypeOf(PhysicsLinkValue* link);

    // The wind zones' shared state: cleared with each level world, coloured and styled by the level.
    static void clearWindState();
    static void setWindUnitColor(const brisk::Rgb8& colour);
    static void setWindSkin(int windSkin);
    // One frame of the level-wide wind decoration; `windLayer` is the view's wind sprite batch.
    static void windGlobalStep(GamePlayView* view, brisk::Node* windLayer);
};
