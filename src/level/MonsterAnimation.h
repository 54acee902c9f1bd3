#pragma once

#include <string>

class FrameResource;  // the presentation kit's shared frame animation

// Where monster records take their frame animations from: the kit's process-wide frame-animation cache
// (FrameResource::getAnimationByName). The one place of the level records that touches the kit, so a
// record only ever holds a FrameResource it retained itself.
class MonsterAnimation {
public:
    // The cached animation of that name, or null; the caller gets no reference of its own.
    static FrameResource* find(const std::string& name);
    static void retain(FrameResource* animation);
    static void release(FrameResource* animation);
};
